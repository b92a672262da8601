/*
 * Adds a period's amounts row by row from one date-ordered statement, read in blocks over a
 * streaming connection. run() builds the statement and gives the block reader callbacks that
 * execute it under the stop, pass each block to add(), and clear the sums when reading starts
 * over. The total and the rows found with a Null live in members, so they carry over from block to
 * block. nullAmounts() turns those rows into a failure once reading has ended. Nothing clears the
 * sums on entry to run(), so one object serves one run.
 */
#include "streamedsum.h"

#include "connection.h"
#include "dialect.h"
#include "figuredesign.h"
#include "figureperiod.h"
#include "odbcblockreader.h"
#include "sqlfailure.h"
#include "streamingconnection.h"
#include "sumstop.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// The stop flag is looked at before each block, so this also bounds how many rows are still added
// after a stop is asked for.
constexpr int BlockRows = 2048;
// The dates a message names, at most; the rest are counted.
constexpr std::size_t NamedDates = 5;
}  // namespace

// All three arguments are kept as references and must outlive this object.
StreamedSum::StreamedSum(const FigureDesign& design, SumStop& stop, const StatementStarted& statementStarted)
    : m_design(design), m_stop(stop), m_statementStarted(statementStarted)
{
}

Outcome StreamedSum::run(Connection& connection, const FigurePeriod& period)
{
    const Dialect& dialect = connection.dialect();
    QStringList columns;
    // add() relies on this order: the amounts as the design lists them, then the date. For the
    // salary figure that is salary at 0, overtime at 1 and the date at 2.
    for (const AmountColumn& column : m_design.columns())
        columns << dialect.exactNumberColumn(dialect.quoted(QLatin1String(column.name)));
    // The date names a row whose amount is missing.
    columns << dialect.quoted(QLatin1String(m_design.dateColumn));
    const QString statement = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                  .arg(columns.join(QLatin1String(", ")), dialect.quoted(QLatin1String(m_design.table)),
                                       m_design.dateCondition(dialect), dialect.quoted(QLatin1String(m_design.dateColumn)));
    // Bound by position: the lower date must come first, as the condition compares with >= before
    // <=.
    const QVariantList binds = FigureDesign::dateBinds(period.lower, period.upper);
    const OdbcBlockReader::Execute execute = [&](QSqlQuery& query) {
        if (!query.prepare(statement))
            return Outcome(sqlFailure(query.lastError()));
        for (const QVariant& bound : binds)
            query.addBindValue(bound);
        if (m_statementStarted)
            m_statementStarted(statement);
        if (m_stop.execute(query, dialect.capabilities().cancelsRunningStatements))
            return Outcome();
        // execute() also returns false for a stop, before or during the query, so the stop is
        // checked before the query's error is taken as the reason.
        if (m_stop.requested())
            return Outcome(DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The sum was stopped.")});
        return Outcome(sqlFailure(query.lastError()));
    };
    OdbcBlockReader::Options options;
    const QString dateColumn = QLatin1String(m_design.dateColumn);
    // The kind the reader proposes is ignored: whatever is not the date column is read as an
    // amount.
    options.kindOf = [&dateColumn](const QString& name, ColumnKind) {
        return name.compare(dateColumn, Qt::CaseInsensitive) == 0 ? ColumnKind::Date : ColumnKind::Amount;
    };
    options.utf8 = dialect.readPlan().textsAsUtf8;
    options.numbersAndDatesAsText = dialect.readPlan().columnsHoldAnyValue;
    options.blockRows = BlockRows;
    options.stop = m_stop.flag();
    const OdbcBlockReader::BlockDone addBlock = [this](OdbcBlockReader::Stores& block) {
        // add() starts at row 0 of each block, so the stores are emptied afterwards, lest rows be
        // counted twice.
        const Outcome added = add(block);
        for (ColumnStore& column : block)
            column.truncate(0);
        return added;
    };

    // A connection of its own that streams the rows, so that the driver
    // never holds the whole period's rows at once.
    StreamingConnection streaming(connection.database().connectionName(), dialect.readPlan().streamingOptions);
    if (const Outcome opened = streaming.opened(); !opened.ok())
        return opened;
    // Read again from the start with wider buffers: every row counts once.
    const Outcome read = OdbcBlockReader::stream(streaming.database(), execute, options, addBlock, [this] {
        m_total = Amount();
        m_nullColumn = nullptr;
        m_nullDates.clear();
    });
    // add() succeeds despite a Null, so the failure is made here. It also replaces a different
    // read error, while a read that already reports an invalid Null keeps its own message.
    if (m_nullColumn && (read.ok() || read.error().number != ErrorNumber::InvalidUseOfNull))
        return nullAmounts();
    return read;
}

// "Invalid use of Null: ..." says which figure is not available and which
// rows hold no amount, by their dates.
DataError StreamedSum::nullAmounts() const
{
    QStringList dates;
    for (std::size_t at = 0; at < m_nullDates.size() && at < NamedDates; ++at)
        dates << (m_nullDates[at].isValid() ? m_nullDates[at].toString(QStringLiteral("MM/dd/yyyy")) : QStringLiteral("no date"));
    // With 7 rows, five dates are named and the list ends in "and 2 more".
    if (m_nullDates.size() > NamedDates)
        dates << QStringLiteral("%1 more").arg(m_nullDates.size() - NamedDates);
    QString listed = dates.join(QLatin1String(", "));
    if (dates.size() > 1)
        listed.replace(listed.lastIndexOf(QLatin1String(", ")), 2, QLatin1String(" and "));
    const QString table = QLatin1String(m_design.table);
    const QString rows = m_nullDates.size() == 1
                             ? QStringLiteral("the %1 row dated %2").arg(table, listed)
                             : QStringLiteral("%1 %2 rows dated %3").arg(QString::number(m_nullDates.size()), table, listed);
    return DataError{ErrorNumber::InvalidUseOfNull,
                     QStringLiteral("Invalid use of Null: %1 is not available: %2 is missing in %3")
                         .arg(QLatin1String(m_design.label), QLatin1String(m_nullColumn), rows)};
}

Outcome StreamedSum::add(const std::vector<ColumnStore>& block)
{
    const std::span<const AmountColumn> columns = m_design.columns();
    const std::size_t rows = block.empty() ? 0 : block.front().size();
    const ColumnStore& dates = block[columns.size()];
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t column = 0; column < columns.size(); ++column) {
            const ColumnStore& amounts = block[column];
            if (amounts.isNull(row)) {
                if (columns[column].nullCountsZero)
                    continue;
                if (!m_nullColumn)
                    m_nullColumn = columns[column].name;
                // A row without a date is kept as an invalid QDate, which nullAmounts() words as
                // "no date".
                m_nullDates.push_back(dates.isNull(row) ? QDate() : QDate::fromJulianDay(dates.number(row)));
                // Leaving the row here lists it once, even if a later amount is Null too.
                break;
            }
            // After a Null only the rows holding one are looked for.
            if (m_nullColumn)
                continue;
            const Result<Amount> sum = m_total.plus(Amount::fromUnits(amounts.number(row)));
            if (!sum.ok())
                return sum.error();
            // Assigned only after the addition succeeded, so an overflow leaves the last good
            // total for total() to return.
            m_total = sum.value();
        }
    }
    return {};
}
