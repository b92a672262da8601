#include "tablereader.h"

#include "connection.h"
#include "dialect.h"
#include "shopsettings.h"
#include "sqlfailure.h"
#include "tableshape.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

namespace {
using Stores = OdbcBlockReader::Stores;
using FirstRows = OdbcBlockReader::FirstRows;

// The ranges' stores grew block by block and are freed once joined; the
// allocator would keep the smaller pieces for later, and an open screen
// would hold them for as long as it is open.
void giveBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

Result<std::pair<qint64, qint64>> rowRange(Connection& connection, const QString& table)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(connection.dialect().rowRangeStatement(table)) || !query.next())
        return sqlFailure(query.lastError());
    if (query.value(0).isNull() || query.value(1).isNull())
        return DataError{ErrorNumber::NoCurrentRecord, QStringLiteral("The table has no rows.")};
    return std::pair{query.value(0).toLongLong(), query.value(1).toLongLong()};
}

// Each range after the first starts the plan's stagger after the one
// before it; a stop ends the wait.
void waitForStart(const TableReader::Plan& plan, std::size_t range)
{
    if (range == 0 || plan.rangeStagger.count() <= 0)
        return;
    const auto start = std::chrono::steady_clock::now() + plan.rangeStagger * range;
    const auto stopped = [&plan] { return plan.options.stop && plan.options.stop->load(); };
    while (!stopped() && std::chrono::steady_clock::now() < start)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The rows of the statements read at once, each on a streaming connection
// and a thread of its own, the first on the calling thread; joined in
// order. Unless the parts turned out to be of one moment, nothing is given.
Result<std::optional<Stores>> readRanges(const TableReader::Plan& plan, const std::vector<QString>& statements,
                                         const std::function<void(const Stores&)>& firstRows)
{
    std::vector<std::optional<Result<Stores>>> results(statements.size());
    const PartsReader::ReadPart readRange = [&](std::size_t i, QSqlDatabase& database) {
        waitForStart(plan, i);
        const OdbcBlockReader::Execute execute = [&](QSqlQuery& query) {
            return query.exec(statements[i]) ? Outcome() : Outcome(sqlFailure(query.lastError()));
        };
        const FirstRows first = i == 0 ? FirstRows{firstRows, statements.size() > 1} : FirstRows{};
        results[i].emplace(OdbcBlockReader::readAll(database, execute, plan.options, first));
        return results[i]->outcome();
    };
    const Result<PartsReader::Moment> moment =
        PartsReader(plan.source, int(statements.size())).read(statements.size(), readRange);
    if (!moment.ok())
        return moment.error();
    if (moment.value() != PartsReader::Moment::One)
        return std::optional<Stores>();

    // The columns are joined at once, each on one of a few threads: a
    // large table's join takes a tenth of its read on one.
    const std::size_t columns = results.front()->value().size();
    std::vector<std::optional<ColumnStore>> joined(columns);
    std::atomic<std::size_t> nextColumn{0};
    const auto join = [&] {
        for (std::size_t c = nextColumn++; c < columns; c = nextColumn++) {
            std::vector<ColumnStore*> parts;
            for (std::optional<Result<Stores>>& result : results)
                parts.push_back(&result->value()[c]);
            joined[c].emplace(ColumnStore::joined(std::move(parts)));
        }
    };
    if (statements.size() > 1) {
        std::vector<std::thread> joiners;
        for (std::size_t i = 1; i < std::min<std::size_t>(columns, statements.size()); ++i)
            joiners.emplace_back(join);
        join();
        for (std::thread& joiner : joiners)
            joiner.join();
    } else {
        join();
    }
    Stores stores;
    for (std::optional<ColumnStore>& column : joined)
        stores.push_back(std::move(*column));
    results.clear();
    giveBackFreedMemory();
    return std::optional(std::move(stores));
}
}  // namespace

TableReader::TableReader(Connection& connection) : m_connection(connection) {}

TableReader::ExactColumns TableReader::exactColumns(Connection& connection, const QString& table,
                                                    const OdbcBlockReader::KindOf& kindOf)
{
    const Result<QSqlRecord> described = TableShapes::describe(connection, table);
    if (!described.ok() || described.value().isEmpty())
        return ExactColumns{QStringLiteral("*"), kindOf};
    const TableShapes::ExactSelectList select =
        TableShapes::exactSelectList(connection.dialect(), table, described.value());
    // A column read exactly is an expression, of whatever kind the driver
    // makes it: it keeps the kind the driver gives the column itself.
    std::map<QString, ColumnKind> declared;
    for (const QString& name : select.readExactly)
        declared.emplace(name, ValueConversion::kindOfDriverType(described.value().field(name).metaType()));
    OdbcBlockReader::KindOf kinds = [kindOf, declared](const QString& name, ColumnKind driverKind) {
        const auto found = declared.find(name);
        const ColumnKind kind = found != declared.end() ? found->second : driverKind;
        return kindOf ? kindOf(name, kind) : kind;
    };
    return ExactColumns{select.list, std::move(kinds)};
}

// On a server every counter's connections count against what it allows, so
// a counter reads with the shop's budget of reading connections at most.
int TableReader::mostRanges() const
{
    const Dialect& dialect = m_connection.dialect();
    if (dialect.capabilities().keepsAFileHere)
        return dialect.readPlan().mostRangesAtOnce;
    return std::min(dialect.readPlan().mostRangesAtOnce, ShopSettings::readingConnections(m_connection));
}

Result<TableReader::Plan> TableReader::plan(const QString& table, const QString& extraColumns,
                                           const OdbcBlockReader::KindOf& kindOf)
{
    m_streamsUsed = 0;
    if (!m_connection.isOpen())
        return DataError{ErrorNumber::NotOpen, QStringLiteral("The connection is not open.")};
    const Dialect& dialect = m_connection.dialect();
    Plan planned;
    planned.source = PartsReader::Source::of(m_connection);
    const ExactColumns columns = exactColumns(m_connection, table, kindOf);
    planned.options.kindOf = columns.kindOf;
    planned.options.utf8 = dialect.readPlan().textsAsUtf8;
    planned.options.blockRows = m_blockRows;
    planned.options.keepUnreadable = true;
    planned.options.numbersAndDatesAsText = dialect.readPlan().columnsHoldAnyValue;

    const QString whole = QStringLiteral("SELECT %1%2 FROM %3").arg(columns.list, extraColumns, table);
    planned.wholeStatement = whole;
    const Result<std::pair<qint64, qint64>> positions = rowRange(m_connection, table);
    if (positions.ok()) {
        const auto [first, last] = positions.value();
        const qint64 span = last - first + 1;
        const qint64 perStream = m_positionsPerStream > 0 ? m_positionsPerStream : dialect.readPlan().rowPositionsPerStream;
        const int most = m_maxStreams.value_or(std::min(std::max(QThread::idealThreadCount(), 1), mostRanges()));
        const qint64 streams = std::clamp<qint64>(span / perStream, 1, most);
        for (qint64 i = 0; i < streams; ++i) {
            // The first and last ranges stay open, for rows beyond the range read.
            const std::optional<qint64> from = i == 0 ? std::nullopt : std::optional(first + span * i / streams);
            const std::optional<qint64> to =
                i == streams - 1 ? std::nullopt : std::optional(first + span * (i + 1) / streams - 1);
            planned.statements.push_back(streams == 1 ? whole
                                                   : whole + QStringLiteral(" WHERE ")
                                                         + dialect.rowRangeCondition(from, to));
        }
        // The last row is near the last position: a few positions are
        // looked at first, more where rows were deleted there.
        const qint64 lastStart = first + span * (streams - 1) / streams;
        for (qint64 end = 1; streams > 1; end *= 16) {
            const qint64 from = std::max(lastStart, last - end + 1);
            planned.lastRowStatements.push_back(whole + QStringLiteral(" WHERE ")
                                                + dialect.rowRangeCondition(from, std::nullopt)
                                                + dialect.lastRowInRange());
            if (from == lastStart)
                break;
        }
    } else {
        planned.statements.push_back(whole);
    }
    m_streamsUsed = int(planned.statements.size());
    return planned;
}

Result<Stores> TableReader::read(const Plan& plan, const std::function<void(const Stores&)>& firstRows,
                                 bool* readAgain)
{
    bool firstGiven = false;
    const std::function<void(const Stores&)> giveFirst = [&](const Stores& first) {
        firstGiven = true;
        if (firstRows)
            firstRows(first);
    };
    if (readAgain)
        *readAgain = false;
    Result<std::optional<Stores>> ranges = readRanges(plan, plan.statements, giveFirst);
    if (!ranges.ok())
        return ranges.error();
    if (ranges.value())
        return std::move(*ranges.value());
    // Another connection committed while the ranges were read, so they may
    // hold the table as of different moments (half of a change, a row added
    // or removed between them). One statement reads as of one moment.
    if (readAgain)
        *readAgain = true;
    giveBackFreedMemory();
    Result<std::optional<Stores>> whole =
        readRanges(plan, {plan.wholeStatement}, firstGiven ? std::function<void(const Stores&)>() : firstRows);
    if (!whole.ok())
        return whole.error();
    return std::move(*whole.value());
}
