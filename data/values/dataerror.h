#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>
#include <variant>

// A failure of the data layer: the number and the description that the
// error box shows. The layer never shows anything itself.
struct DataError {
    qint64 number = 0;
    QString description;

    friend bool operator==(const DataError&, const DataError&) = default;
};

// The numbers the layer reports for its own failures. Driver failures carry
// the driver's native number instead, or DatabaseFailure when it has none.
namespace ErrorNumber {
constexpr qint64 InvalidArgument = 5;
constexpr qint64 Overflow = 6;
constexpr qint64 TypeMismatch = 13;
constexpr qint64 InvalidUseOfNull = 94;
constexpr qint64 BadFilter = 3001;
constexpr qint64 NotOpen = 3704;
constexpr qint64 NoCurrentRecord = 3021;
constexpr qint64 UnknownColumn = 3265;
constexpr qint64 NotUpdatable = 3251;
constexpr qint64 RowChangedByOtherUser = 3640;
constexpr qint64 RowNotDistinct = 3219;  // a keyless table holds the row twice
constexpr qint64 DatabaseFailure = 3146;
}  // namespace ErrorNumber

// Success or a DataError, for operations without a value.
class [[nodiscard]] Outcome {
public:
    Outcome() = default;
    Outcome(DataError error) : m_failed(true), m_error(std::move(error)) {}

    bool ok() const { return !m_failed; }
    const DataError& error() const { return m_error; }

private:
    bool m_failed = false;
    DataError m_error;
};

// A value or a DataError.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_content(std::move(value)) {}
    Result(DataError error) : m_content(std::move(error)) {}

    bool ok() const { return m_content.index() == 0; }
    const T& value() const { return std::get<0>(m_content); }
    T& value() { return std::get<0>(m_content); }
    const DataError& error() const { return std::get<1>(m_content); }
    Outcome outcome() const { return ok() ? Outcome() : Outcome(error()); }

private:
    std::variant<T, DataError> m_content;
};
