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
constexpr int BlockRows = 2048;

DataError nullAmount()
{
    return DataError{ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null")};
}

}  // namespace

StreamedSum::StreamedSum(const FigureDesign& design, SumStop& stop, const StatementStarted& statementStarted)
    : m_design(design), m_stop(stop), m_statementStarted(statementStarted)
{
}

Outcome StreamedSum::run(Connection& connection, const FigurePeriod& period)
{
    const Dialect& dialect = connection.dialect();
    QStringList columns;
    for (const AmountColumn& column : m_design.columns())
        columns << dialect.quoted(QLatin1String(column.name));
    const QString statement = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                  .arg(columns.join(QLatin1String(", ")), dialect.quoted(QLatin1String(m_design.table)),
                                       m_design.dateCondition(dialect), dialect.quoted(QLatin1String(m_design.dateColumn)));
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
        if (m_stop.requested())
            return Outcome(DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The sum was stopped.")});
        return Outcome(sqlFailure(query.lastError()));
    };
    OdbcBlockReader::Options options;
    options.kindOf = [](const QString&, ColumnKind) { return ColumnKind::Amount; };
    options.utf8 = dialect.readPlan().textsAsUtf8;
    options.blockRows = BlockRows;
    options.stop = m_stop.flag();
    const OdbcBlockReader::BlockDone addBlock = [this](OdbcBlockReader::Stores& block) {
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
    return OdbcBlockReader::stream(streaming.database(), execute, options, addBlock, [this] { m_total = Amount(); });
}

Outcome StreamedSum::add(const std::vector<ColumnStore>& block)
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
