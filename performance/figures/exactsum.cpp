#include "exactsum.h"

#include "connection.h"
#include "dialect.h"
#include "figuredesign.h"
#include "figureperiod.h"
#include "partsreader.h"
#include "sumstop.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <atomic>

namespace {
// In the order of the design's columns, which is also the order in which sumPart reads the
// results.
std::vector<Dialect::SummedAmount> summedAmounts(const FigureDesign& design)
{
    std::vector<Dialect::SummedAmount> amounts;
    for (const AmountColumn& column : design.columns())
        amounts.push_back({QLatin1String(column.name), column.nullCountsZero});
    return amounts;
}

// The first and last row position of the table, when it has rows.
std::optional<std::pair<qint64, qint64>> rowPositions(Connection& connection, const QString& table,
                                                      const ExactSum::StatementStarted& started)
{
    const Dialect& dialect = connection.dialect();
    const QString statement = dialect.rowRangeStatement(table);
    if (started)
        started(statement);
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // An empty table can answer with a row of Nulls. That and a failed statement both give
    // nothing, and partsOf then leaves the period whole.
    if (!query.exec(statement) || !query.next() || query.value(0).isNull()
        || query.value(1).isNull())
        return std::nullopt;
    return std::pair{query.value(0).toLongLong(), query.value(1).toLongLong()};
}

// Whether the engine's own row positions are what the range conditions
// name: not when a column of the table takes the name.
bool rowPositionsNamed(Connection& connection, const QString& table)
{
    QStringList columns;
    const QSqlRecord record = connection.database().record(table);
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    return connection.dialect().engineRowIdColumn(connection.database(), table, columns) == QLatin1String("rowid");
}
}  // namespace

// The design, the period and the stop are kept by reference and must outlive this object.
ExactSum::ExactSum(const FigureDesign& design, const FigurePeriod& period, SumStop& stop, Settings settings)
    : m_design(design), m_period(period), m_stop(stop), m_settings(std::move(settings))
{
}

std::optional<Amount> ExactSum::run(Connection& connection)
{
    const std::vector<Part> parts = partsOf(connection);
    if (parts.size() == 1)
        return sumPart(connection.database(), connection.dialect(), parts.front());
    std::vector<std::optional<Amount>> totals(parts.size());
    std::atomic<bool> partFailed{false};
    const PartsReader::ReadPart sumOne = [&](std::size_t part, QSqlDatabase& database) {
        if (!m_stop.requested())
            totals[part] = sumPart(database, connection.dialect(), parts[part]);
        if (!totals[part]) {
            partFailed = true;
            return Outcome(DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The part was not summed.")});
        }
        return Outcome();
    };
    const Result<PartsReader::Moment> moment =
        PartsReader(PartsReader::Source::of(connection), m_settings.threads).read(parts.size(), sumOne);
    if (m_stop.requested() || partFailed)
        return std::nullopt;
    if (moment.ok() && moment.value() == PartsReader::Moment::One)
        return added(totals);
    // Another connection committed while the parts were summed, so they may
    // hold the table as of different moments, or no connection of the
    // parts' own could open (the figure's own is open all the same): one
    // statement sums one moment.
    return sumPart(connection.database(), connection.dialect(),
                   {m_design.dateCondition(connection.dialect()), FigureDesign::dateBinds(m_period.lower, m_period.upper)});
}

std::vector<ExactSum::Part> ExactSum::partsOf(Connection& connection) const
{
    const Dialect& dialect = connection.dialect();
    const QString condition = m_design.dateCondition(dialect);
    const QVariantList binds = FigureDesign::dateBinds(m_period.lower, m_period.upper);
    const std::vector<Part> whole{{condition, binds}};
    if (dialect.readPlan().changeCounterStatement.isEmpty())
        return whole;
    const QString table = QLatin1String(m_design.table);
    const std::optional<std::pair<qint64, qint64>> positions = rowPositions(connection, table, m_settings.statementStarted);
    if (!positions)
        return whole;
    // Parts of at most rowsPerPart row positions, and as many as there are
    // threads where each is still worth a connection of its own.
    const qint64 span = positions->second - positions->first + 1;
    const qint64 perPart = std::max<qint64>(m_settings.rowsPerPart, 1);
    const qint64 worthAConnection = std::max<qint64>(dialect.readPlan().rowPositionsPerStream, 1);
    const qint64 parts = std::max((span + perPart - 1) / perPart, std::min<qint64>(m_settings.threads, span / worthAConnection));
    if (parts < 2 || !rowPositionsNamed(connection, table))
        return whole;
    const QString select = QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(dialect.quoted(table), condition);
    started(select);
    const Result<bool> indexed = dialect.findsThroughIndex(connection.database(), select, binds);
    if (!indexed.ok())
        return whole;
    return indexed.value() ? subPeriodParts(connection, parts)
                           : rowRangeParts(connection, positions->first, positions->second, parts);
}

// Ranges of about equal numbers of row positions, each with the period's
// condition; the first and the last stay open, for rows stored meanwhile.
std::vector<ExactSum::Part> ExactSum::rowRangeParts(Connection& connection, qint64 first, qint64 last,
                                                    qint64 count) const
{
    const Dialect& dialect = connection.dialect();
    const QString condition = m_design.dateCondition(dialect);
    const QVariantList binds = FigureDesign::dateBinds(m_period.lower, m_period.upper);
    const qint64 span = last - first + 1;
    std::vector<Part> parts;
    for (qint64 i = 0; i < count; ++i) {
        // Each range starts right after the end of the one before, so no row is missed or added
        // twice. Positions 1 to 10 in 3 parts become up to 3, 4 to 6, and from 7 on.
        const std::optional<qint64> from = i == 0 ? std::nullopt : std::optional(first + span * i / count);
        const std::optional<qint64> to = i == count - 1 ? std::nullopt : std::optional(first + span * (i + 1) / count - 1);
        parts.push_back({condition + QStringLiteral(" AND ") + dialect.rowRangeCondition(from, to), binds});
    }
    return parts;
}

// Sub-periods of about equal length, one day at least each: the index
// finds each one's rows by itself. As many as the share of the table's rows
// that the period holds asks for, told by the table's first and last date
// (each found at an end of the index).
std::vector<ExactSum::Part> ExactSum::subPeriodParts(Connection& connection, qint64 parts) const
{
    const Dialect& dialect = connection.dialect();
    const QString condition = m_design.dateCondition(dialect);
    const qint64 days = m_period.lower.daysTo(m_period.upper) + 1;
    const QString date = dialect.quoted(QLatin1String(m_design.dateColumn));
    const QString table = dialect.quoted(QLatin1String(m_design.table));
    const QString ends = QStringLiteral("SELECT (SELECT min(%1) FROM %2), (SELECT max(%1) FROM %2)").arg(date, table);
    started(ends);
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // If the two dates cannot be read, the number of parts asked for stands.
    if (query.exec(ends) && query.next()) {
        const QDate first = query.value(0).toDate();
        const QDate last = query.value(1).toDate();
        if (first.isValid() && last.isValid() && first <= last) {
            // The days that the period and the table's dates have in common, 0 when they do not
            // meet.
            const qint64 held = std::max<qint64>(
                std::min(last, m_period.upper).toJulianDay() - std::max(first, m_period.lower).toJulianDay() + 1, 0);
            const qint64 tableDays = first.daysTo(last) + 1;
            // Rounded up: 20 parts for a table of 1,000 days, of which the period holds 100,
            // become (2,000 + 999) / 1,000 = 2.
            parts = (parts * held + tableDays - 1) / tableDays;
        }
    }
    // At least one part, even when the period holds none of the table's days, and no more than
    // there are days, so that no sub-period ends before it starts.
    const qint64 count = std::clamp<qint64>(parts, 1, days);
    std::vector<Part> subPeriods;
    for (qint64 i = 0; i < count; ++i) {
        // Both ends are included, so a sub-period ends the day before the next begins: 30 days in
        // 4 parts cover days 0 to 6, 7 to 14, 15 to 21 and 22 to 29.
        const QDate from = m_period.lower.addDays(days * i / count);
        const QDate to = m_period.lower.addDays(days * (i + 1) / count - 1);
        subPeriods.push_back({condition, FigureDesign::dateBinds(from, to)});
    }
    return subPeriods;
}

// The parts' totals added; nothing when a sum does not fit.
std::optional<Amount> ExactSum::added(const std::vector<std::optional<Amount>>& totals)
{
    Amount total;
    for (const std::optional<Amount>& part : totals) {
        if (!part)
            return std::nullopt;
        const Result<Amount> sum = total.plus(*part);
        if (!sum.ok())
            return std::nullopt;
        total = sum.value();
    }
    return total;
}

std::optional<Amount> ExactSum::sumPart(QSqlDatabase& database, const Dialect& dialect, const Part& part)
{
    const std::vector<Dialect::SummedAmount> amounts = summedAmounts(m_design);
    const QString statement =
        dialect.exactSumStatement(QLatin1String(m_design.table), amounts, part.condition);
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return std::nullopt;
    for (const QVariant& bound : part.binds)
        query.addBindValue(bound);
    started(statement);
    if (!m_stop.execute(query, dialect.capabilities().cancelsRunningStatements) || !query.next())
        return std::nullopt;
    Amount total;
    for (int i = 0; i < int(amounts.size()); ++i) {
        if (query.value(2 * i).toInt() != 1)
            return std::nullopt;
        const QVariant units = query.value(2 * i + 1);
        if (units.isNull())
            continue;
        bool whole = false;
        const qint64 number = units.toString().toLongLong(&whole);
        if (!whole)
            return std::nullopt;
        const Result<Amount> sum = total.plus(Amount::fromUnits(number));
        if (!sum.ok())
            return std::nullopt;
        total = sum.value();
    }
    return total;
}

void ExactSum::started(const QString& statement) const
{
    if (m_settings.statementStarted)
        m_settings.statementStarted(statement);
}
