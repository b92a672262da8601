#include "performancefigures.h"

#include "connection.h"
#include "dialect.h"
#include "fieldvalue.h"
#include "odbcblockcursor.h"
#include "sqlfailure.h"
#include "valueconversion.h"
#include "valuerules.h"

#include <QSqlError>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <span>

namespace {
struct AmountColumn {
    const char* name;
    bool nullCountsZero;
};

// Each figure: the table, the date column the period selects by, and the
// amounts that every row in the period adds, in the order they are added.
struct FigureDesign {
    const char* table;
    const char* dateColumn;
    std::array<AmountColumn, 2> amounts;
    int amountCount;

    std::span<const AmountColumn> columns() const { return std::span(amounts).first(std::size_t(amountCount)); }
};

constexpr FigureDesign Designs[] = {
    {"customer", "order_date", {{{"price", false}}}, 1},
    // The employee screen shows a Null overtime as an empty box and its net
    // salary counts it as nothing; so does the salary figure.
    {"emp", "date", {{{"salary", false}, {"overtime", true}}}, 2},
    {"monthly_expend", "date", {{{"tot_monthly_expend", false}}}, 1},
};

const FigureDesign& designOf(PerformanceFigure figure)
{
    return Designs[int(figure)];
}

DataError nullAmount()
{
    return DataError{ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null")};
}

DataError notAnAmount(QByteArrayView text)
{
    return DataError{ErrorNumber::TypeMismatch,
                     QStringLiteral("Type mismatch: \"%1\" is not a decimal number")
                         .arg(QString::fromLatin1(text.data(), text.size()))};
}

// The plain form engines print most amounts in, "-1234.5" (at most 15
// whole digits and 4 decimals), read straight into units; any other text
// (an exponent, more decimals, blanks, no number at all) goes to the
// amount's own reader, which reads these the same.
std::optional<Amount> plainAmount(QByteArrayView text)
{
    constexpr qsizetype MaxWholeDigits = 15;
    qsizetype at = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (negative)
        ++at;
    qint64 units = 0;
    const qsizetype wholeStart = at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        units = units * 10 + (text[at] - '0');
    const qsizetype wholeDigits = at - wholeStart;
    if (wholeDigits == 0 || wholeDigits > MaxWholeDigits)
        return std::nullopt;
    int decimals = 0;
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++decimals) {
            if (decimals == Amount::Decimals)
                return std::nullopt;
            units = units * 10 + (text[at] - '0');
        }
    }
    if (at != text.size())
        return std::nullopt;
    for (; decimals < Amount::Decimals; ++decimals)
        units *= 10;
    return Amount::fromUnits(negative ? -units : units);
}

Result<Amount> amountOfCell(const OdbcBlockCursor& cursor, int row, int column)
{
    switch (cursor.cell(row, column)) {
    case OdbcBlockCursor::Cell::Null:
        return nullAmount();
    case OdbcBlockCursor::Cell::TooLong:
        return notAnAmount(cursor.text(row, column));
    case OdbcBlockCursor::Cell::Value:
        break;
    }
    const QByteArrayView text = cursor.text(row, column);
    if (const std::optional<Amount> plain = plainAmount(text))
        return *plain;
    const QByteArrayView trimmed = text.trimmed();
    char16_t wide[OdbcBlockCursor::CellBytes];
    for (qsizetype i = 0; i < trimmed.size(); ++i)
        wide[i] = char16_t(static_cast<unsigned char>(trimmed[i]));
    return Amount::fromDecimalText(QStringView(wide, trimmed.size()));
}

// How a span's rows are bounded above: before the next span's first day, or
// up to and including the period's last day.
enum class SpanEnd { BeforeNext, UpToLast };

QString statementOf(const FigureDesign& design, const Dialect& dialect, SpanEnd end)
{
    QStringList columns;
    for (const AmountColumn& column : design.columns())
        columns << dialect.quoted(QLatin1String(column.name));
    const QString date = dialect.quoted(QLatin1String(design.dateColumn));
    const QString parameter = dialect.parameter(ColumnKind::Date);
    return QStringLiteral("select %1 from %2 where %3 >= %4 and %3 %5 %4")
        .arg(columns.join(QLatin1String(", ")), dialect.quoted(QLatin1String(design.table)), date, parameter,
             end == SpanEnd::UpToLast ? QLatin1String("<=") : QLatin1String("<"));
}

// Sums a figure span by span: both engines' drivers build a statement's whole
// result before handing out its first row, and nothing runs meanwhile. Spans
// short enough to take about SpanMilliseconds keep the screen alive between
// them; a span's length follows the time the last one took, so that a table
// whose date column has no index, where every span costs a whole scan,
// soon takes the rest of the period in one.
class FigureSummer {
public:
    static constexpr qint64 SpanMilliseconds = 25;
    static constexpr qint64 FirstSpanDays = 31;
    static constexpr qint64 GrowthLimit = 8;

    FigureSummer(const FigureDesign& design, const std::function<void()>& whileSumming)
        : m_design(design), m_whileSumming(whileSumming)
    {
    }

    // Adds every row of the period; stops at the first failure, keeping what
    // was added before it.
    Outcome run(Connection& connection, const FigurePeriod& period)
    {
        QSqlQuery beforeNext(connection.database());
        QSqlQuery upToLast(connection.database());
        for (auto [query, end] : {std::pair(&beforeNext, SpanEnd::BeforeNext), std::pair(&upToLast, SpanEnd::UpToLast)}) {
            query->setForwardOnly(true);
            if (!query->prepare(statementOf(m_design, connection.dialect(), end)))
                return sqlFailure(query->lastError());
        }
        const qint64 periodDays = period.lower.daysTo(period.upper) + 1;
        qint64 spanDays = std::min(FirstSpanDays, periodDays);
        QElapsedTimer clock;
        for (QDate first = period.lower; first <= period.upper;) {
            const QDate next = first.addDays(spanDays);
            const bool last = next > period.upper;
            clock.start();
            if (const Outcome added = addSpan(last ? upToLast : beforeNext, first, last ? period.upper : next);
                !added.ok())
                return added;
            if (m_whileSumming)
                m_whileSumming();
            const qint64 took = std::max<qint64>(clock.elapsed(), 1);
            spanDays = std::clamp(spanDays * SpanMilliseconds / took, std::max<qint64>(spanDays / GrowthLimit, 1),
                                  std::min(spanDays * GrowthLimit, periodDays));
            first = next;
        }
        return {};
    }

    Amount total() const { return m_total; }

private:
    Outcome addSpan(QSqlQuery& query, const QDate& from, const QDate& to)
    {
        query.bindValue(0, ValueConversion::toParameter(FieldValue::date(from)));
        query.bindValue(1, ValueConversion::toParameter(FieldValue::date(to)));
        if (!query.exec())
            return sqlFailure(query.lastError());
        OdbcBlockCursor cursor(query);
        if (const Outcome opened = cursor.open(); !opened.ok())
            return opened;
        for (;;) {
            const Result<int> rows = cursor.fetch();
            if (!rows.ok())
                return rows.error();
            if (rows.value() == 0)
                return {};
            if (const Outcome added = addBlock(cursor, rows.value()); !added.ok())
                return added;
            m_rowsSinceEvents += rows.value();
            if (m_rowsSinceEvents >= PerformanceFigures::RowsBetweenEvents && m_whileSumming) {
                m_rowsSinceEvents = 0;
                m_whileSumming();
            }
        }
    }

    Outcome addBlock(const OdbcBlockCursor& cursor, int rows)
    {
        const std::span<const AmountColumn> columns = m_design.columns();
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < int(columns.size()); ++column) {
                if (columns[std::size_t(column)].nullCountsZero
                    && cursor.cell(row, column) == OdbcBlockCursor::Cell::Null)
                    continue;
                const Result<Amount> amount = amountOfCell(cursor, row, column);
                if (!amount.ok())
                    return amount.error();
                const Result<Amount> sum = m_total.plus(amount.value());
                if (!sum.ok())
                    return sum.error();
                m_total = sum.value();
            }
        }
        return {};
    }

    const FigureDesign& m_design;
    const std::function<void()>& m_whileSumming;
    Amount m_total;
    int m_rowsSinceEvents = 0;
};
}  // namespace

FigurePeriod FigurePeriod::test(const QString& firstText, const QString& secondText)
{
    FigurePeriod period;
    const std::optional<QDate> first = DateFromText(firstText);
    const std::optional<QDate> second = DateFromText(secondText);
    if (!first || !second)
        return period;
    period.lower = std::min(*first, *second);
    period.upper = std::max(*first, *second);
    period.verdict = period.lower.daysTo(period.upper) < ShortestDistanceDays ? Verdict::TooShort : Verdict::Valid;
    return period;
}

FigureTotal PerformanceFigures::sum(PerformanceFigure figure, const FigurePeriod& period,
                                    const ConnectionSettings& settings, const std::function<void()>& whileSumming)
{
    Connection connection;
    if (const Outcome opened = connection.open(settings); !opened.ok())
        return FigureTotal{Amount(), opened.error()};
    FigureSummer summer(designOf(figure), whileSumming);
    const Outcome summed = summer.run(connection, period);
    FigureTotal result{summer.total(), std::nullopt};
    if (!summed.ok())
        result.failure = summed.error();
    return result;
}

Result<Amount> PerformanceFigures::profit(Amount income, Amount salary, Amount expenditure)
{
    const Result<Amount> costs = salary.plus(expenditure);
    if (!costs.ok())
        return costs.error();
    return income.minus(costs.value());
}
