#include "performancefigures.h"

#include "connection.h"
#include "dialect.h"
#include "fieldvalue.h"
#include "odbcblockreader.h"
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
    static constexpr int BlockRows = 2048;

    FigureSummer(const FigureDesign& design, const std::function<void()>& whileSumming)
        : m_design(design), m_whileSumming(whileSumming)
    {
    }

    // Adds every row of the period; stops at the first failure, keeping what
    // was added before it.
    Outcome run(Connection& connection, const FigurePeriod& period)
    {
        const QString beforeNext = statementOf(m_design, connection.dialect(), SpanEnd::BeforeNext);
        const QString upToLast = statementOf(m_design, connection.dialect(), SpanEnd::UpToLast);
        const qint64 periodDays = period.lower.daysTo(period.upper) + 1;
        qint64 spanDays = std::min(FirstSpanDays, periodDays);
        QElapsedTimer clock;
        for (QDate first = period.lower; first <= period.upper;) {
            const QDate next = first.addDays(spanDays);
            const bool last = next > period.upper;
            clock.start();
            if (const Outcome added = addSpan(last ? upToLast : beforeNext, connection, first, last ? period.upper : next);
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
    // The span's rows through the block reader, every amount column read
    // exactly as an amount.
    Outcome addSpan(const QString& statement, Connection& connection, const QDate& from, const QDate& to)
    {
        const OdbcBlockReader::Execute execute = [&](QSqlQuery& query) {
            if (!query.prepare(statement))
                return Outcome(sqlFailure(query.lastError()));
            query.addBindValue(ValueConversion::toParameter(FieldValue::date(from)));
            query.addBindValue(ValueConversion::toParameter(FieldValue::date(to)));
            return query.exec() ? Outcome() : Outcome(sqlFailure(query.lastError()));
        };
        OdbcBlockReader::Options options;
        options.kindOf = [](const QString&, ColumnKind) { return ColumnKind::Amount; };
        options.utf8 = connection.dialect().textsAsUtf8();
        options.blockRows = BlockRows;
        const Amount spanStart = m_total;
        const OdbcBlockReader::BlockDone addBlock = [this](OdbcBlockReader::Stores& block) {
            const Outcome added = add(block);
            m_rowsSinceEvents += block.empty() ? 0 : int(block.front().size());
            for (ColumnStore& column : block)
                column.truncate(0);
            if (m_rowsSinceEvents >= PerformanceFigures::RowsBetweenEvents && m_whileSumming) {
                m_rowsSinceEvents = 0;
                m_whileSumming();
            }
            return added;
        };
        // Read again from the start with wider buffers: the span counts once.
        return OdbcBlockReader::stream(connection.database(), execute, options, addBlock,
                                       [this, spanStart] { m_total = spanStart; });
    }

    Outcome add(const OdbcBlockReader::Stores& block)
    {
        const std::span<const AmountColumn> columns = m_design.columns();
        const std::size_t rows = block.empty() ? 0 : block.front().size();
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::size_t column = 0; column < columns.size(); ++column) {
                const ColumnStore& amounts = block[column];
                if (amounts.isNull(row)) {
                    if (columns[column].nullCountsZero)
                        continue;
                    return nullAmount();
                }
                const Result<Amount> sum = m_total.plus(Amount::fromUnits(amounts.number(row)));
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
