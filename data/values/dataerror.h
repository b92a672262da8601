#pragma once

#include "errornumbers.h"

#include <QString>
#include <QtGlobal>

#include <utility>
#include <variant>

// A failure of the data layer: the number (errornumbers.h) and the
// description that the error box shows. The layer never shows anything itself.
// A failure that is known to have stored nothing may carry a first line in
// words for the operator, which the box shows above the number.
struct DataError {
    DataError() = default;
    DataError(qint64 errorNumber, QString text, QString firstLine = {})
        : number(errorNumber), description(std::move(text)), headline(std::move(firstLine))
    {
    }

    qint64 number = 0;
    QString description;
    QString headline;

    friend bool operator==(const DataError&, const DataError&) = default;
};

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
