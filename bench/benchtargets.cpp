/*
 * Compares the figures a run left in measured() with fixed limits and writes the outcome as rows
 * of one markdown table. BenchTargets::write builds a single TargetTable, which first reads from
 * the previous results which targets held; engineTargets then adds the rows of SQLite and of
 * PostgreSQL, and the report's rows follow. Figures are looked up by engine, size and name, so the
 * measuring has to be done before this runs. The wording of a target is also its identity from run
 * to run, since the previous table is matched by that text alone.
 */
#include "benchtargets.h"

#include "benchsupport.h"

#include <algorithm>
#include <optional>

using namespace Bench;

namespace {
// These names are lookup keys, not just labels: they must match letter for letter what the figure
// was measured under, the three prefixes at least its beginning. A mismatch raises no error; the
// target merely reads as not measured.
const QString sqlite = QStringLiteral("SQLite");
const QString postgres = QStringLiteral("PostgreSQL");
const QString firstRows = QStringLiteral("order screen's record set: first rows in");
const QString snapshot = QStringLiteral("order screen's record set: whole snapshot");
const QString stepLoopPrefix = QStringLiteral("whole snapshot against a C loop of sqlite3_step copying every value");
const QString odbcLoopPrefix = QStringLiteral("whole snapshot against the same ODBC driver read in a plain loop");
const QString copyStreamsPrefix = QStringLiteral("whole snapshot against parallel COPY streams");
const QString firstRowsAgainstLoop = QStringLiteral("first rows against the C loop's first rows");
const QString figures = QStringLiteral("three performance figures");
const QString figuresBare = QStringLiteral("three performance figures, tables without an index");
const QString exported = QStringLiteral("export customer as CSV");
// Appended to a figure's name to reach its ratio, which is an entry of its own in measured(). The
// leading space is part of the key.
const QString ratio = QStringLiteral(" ratio");

std::optional<double> find(const QString& engine, qint64 size, const QString& name)
{
    // Not operator[], which would insert a zero for a missing name and make an unmeasured target
    // look as if it held.
    const auto found = measured().find(key(engine, size, name));
    return found == measured().end() ? std::nullopt : std::optional<double>(found->second);
}

// A figure whose name ends in how many threads it was read on.
std::optional<double> findStartingWith(const QString& engine, qint64 size, const QString& prefix, const QString& suffix)
{
    // The map is sorted, so keys with this start lie side by side: lower_bound lands on the first
    // and the loop stops at the first key without it. With several thread counts measured, the one
    // that sorts first as text is taken, 16 before 4.
    const QString start = key(engine, size, prefix);
    for (auto it = measured().lower_bound(start); it != measured().end() && it->first.startsWith(start); ++it) {
        // An empty suffix asks for the plain figure, so the ratio entries, which share the same
        // start, are passed over.
        if (it->first.endsWith(suffix) && (suffix.isEmpty() ? !it->first.endsWith(ratio) : true))
            return it->second;
    }
    return std::nullopt;
}

// The targets that held in the run before, from its table of targets.
QStringList heldBefore(const QString& previousResults)
{
    QStringList held;
    for (const QString& line : previousResults.split(QLatin1Char('\n'))) {
        // A row "| T | 48 ms | met |" splits into "| T", "48 ms" and "met |", and mid(2) drops the
        // leading bar and space. "held once" counts too, since the target did hold in that run.
        // The heading's "Met", a "not met" and the empty cell of an unmeasured row all fail this
        // case-sensitive test.
        const QStringList cells = line.split(QLatin1String(" | "));
        if (cells.size() == 3 && (cells[2].startsWith(QLatin1String("met")) || cells[2].startsWith(QLatin1String("held"))))
            held << cells[0].mid(2);
    }
    return held;
}

// Writes the heading when built and a row per call, straight to the stream, so other output to md
// would break up the table while it is being filled. The stream is held by reference and must
// outlive the table.
class TargetTable {
public:
    TargetTable(QTextStream& md, const QString& previousResults) : md_(md), heldBefore_(heldBefore(previousResults))
    {
        md_ << "\n## Targets (this run and the one before)\n\n"
               "A target is met when it held in this run and in the run before it; \"held once\" when in this run "
               "alone.\n\n| Target | Figure | Met |\n|---|---|---|\n";
    }
    void row(const QString& target, std::optional<double> figure, double limit, const QString& unit)
    {
        md_ << "| " << target << " | ";
        if (!figure) {
            md_ << "not measured | |\n";
            return;
        }
        // The limit itself still holds: 50 ms against 50 passes, 50.1 is not met. The value is
        // compared, not the text number() makes of it. After a run in which it failed or was not
        // measured, a target has to hold twice to be met again.
        const char* verdict = *figure > limit ? "not met" : heldBefore_.contains(target) ? "met" : "held once";
        md_ << number(*figure) << unit << " | " << verdict << " |\n";
    }
    void notMeasured(const QString& target, const QString& why)
    {
        // The reason goes into the figure's cell and the last cell stays empty, so the next run
        // does not take this target as held.
        md_ << "| " << target << " | not measured (" << why << ") | |\n";
    }

private:
    QTextStream& md_;
    QStringList heldBefore_;
};

// Becomes part of the target's text, for example " (SQLite, 1000000 orders)", which gives each
// engine and size its own history.
QString sizeOnEngine(const QString& engine, qint64 orders)
{
    return QStringLiteral(" (%1, %2 orders)").arg(engine).arg(orders);
}

// The slowest of the first and the median save and Add of a run.
std::optional<double> slowestWrite(const QString& engine, qint64 orders)
{
    std::optional<double> slowest;
    // The two lists combine into four names, such as "store (Update), first after opening". Those
    // not measured are left out of the maximum; the result is empty only when none of the four was
    // found.
    for (const char* write : {"store (Update)", "Add and store"}) {
        for (const char* call : {", first after opening", ", median after it"}) {
            if (const std::optional<double> ms = find(engine, orders, QLatin1String(write) + QLatin1String(call)))
                slowest = std::max(slowest.value_or(0), *ms);
        }
    }
    return slowest;
}

// The slowest of what the operator may do as the first rows show.
std::optional<double> slowestWhileReading(const QString& engine, qint64 orders)
{
    std::optional<double> slowest;
    for (const char* work : {"MoveLast while the rest is read, from the first rows",
                             "Add (MoveLast, AddNew) and store while the rest is read",
                             "store (Update) of the order shown while the rest is read",
                             "Delete of the order shown while the rest is read"}) {
        const std::optional<double> ms = find(engine, orders, QLatin1String(work));
        // Unlike in slowestWrite, one missing figure voids the result: the target speaks of each
        // of these operations, so three of them cannot show that it holds.
        if (!ms)
            return std::nullopt;
        slowest = std::max(slowest.value_or(0), *ms);
    }
    return slowest;
}

void engineTargets(TargetTable& table, const QString& engine, const QStringList& sizes)
{
    const QString x = QStringLiteral("x");
    const QString ms = QStringLiteral(" ms");
    if (engine == postgres) {
        for (const QString& size : sizes) {
            const qint64 orders = size.toLongLong();
            table.row(QStringLiteral("export at most 1x psql's CSV") + sizeOnEngine(engine, orders),
                      find(engine, orders, exported + ratio), 1, x);
        }
    }
    if (engine == sqlite) {
        for (const QString& size : sizes) {
            const qint64 orders = size.toLongLong();
            table.row(QStringLiteral("first rows shown within 50 ms") + sizeOnEngine(engine, orders),
                      find(engine, orders, firstRows), 50, ms);
        }
    }
    for (const QString& size : sizes) {
        const qint64 orders = size.toLongLong();
        // The targets above are judged at whatever sizes were given, those below only from a
        // million orders up. A size that is not a number turns into 0 and drops out here as well.
        if (orders < 1000000)
            continue;
        const QString where = sizeOnEngine(engine, orders);
        table.row(QStringLiteral("Last, Add, Update and Delete each within 50 ms of the first rows, the rest still read") + where,
                  slowestWhileReading(engine, orders), 50, ms);
        table.row(QStringLiteral("three figures at most 1.5x the client's sums") + where,
                  find(engine, orders, figures + ratio), 1.5, x);
        table.row(QStringLiteral("three figures at most 2x the client's sums, tables without an index") + where,
                  find(engine, orders, figuresBare + ratio), 2, x);
        table.row(QStringLiteral("whole snapshot at most 1.1x the same ODBC driver read in a plain loop on as many threads") + where,
                  findStartingWith(engine, orders, odbcLoopPrefix, ratio), 1.1, x);
        if (engine == postgres)
            table.row(QStringLiteral("whole snapshot at most 2x parallel COPY streams on as many connections") + where,
                      findStartingWith(engine, orders, copyStreamsPrefix, ratio), 2, x);
        if (engine == sqlite) {
            table.row(QStringLiteral("first rows at most 2x the C loop's first rows") + where,
                      find(engine, orders, firstRowsAgainstLoop + ratio), 2, x);
            table.row(QStringLiteral("export at most 1.5x the client's CSV") + where,
                      find(engine, orders, exported + ratio), 1.5, x);
            table.row(QStringLiteral("every save and Add at most 5 ms, the first after opening included") + where,
                      slowestWrite(engine, orders), 5, ms);
            // Both engines use the same figure name; the engine in the key selects the ratio, held
            // to 0.4 here and to 0.6 for PostgreSQL below.
            table.row(QStringLiteral("whole snapshot at most 0.4x the sqlite3 client's full read") + where,
                      find(engine, orders, snapshot + ratio), 0.4, x);
            table.row(QStringLiteral("whole snapshot at most 2.5x a C loop of sqlite3_step on as many threads") + where,
                      findStartingWith(engine, orders, stepLoopPrefix, ratio), 2.5, x);
        } else {
            table.row(QStringLiteral("whole snapshot at most 0.6x psql's copy") + where,
                      find(engine, orders, snapshot + ratio), 0.6, x);
        }
    }
}
}  // namespace

void BenchTargets::write(QTextStream& md, const QStringList& sizes, const QStringList& pgSizes, const QStringList& reportSizes,
                         const QString& previousResults)
{
    TargetTable table(md, previousResults);
    engineTargets(table, sqlite, sizes);
    // Keeps the target visible in the table when that size was not run. Sizes are compared as
    // text, so only the exact spelling 5000000 counts.
    if (!sizes.contains(QStringLiteral("5000000")))
        table.notMeasured(QStringLiteral("every save and Add at most 5 ms at 5,000,000 orders"),
                          QStringLiteral("run with --with-5m"));
    engineTargets(table, postgres, pgSizes);
    if (!pgSizes.contains(QStringLiteral("1000000")))
        table.notMeasured(QStringLiteral("PostgreSQL at 1,000,000 orders"),
                          QStringLiteral("no test server named, or not among --pg-sizes"));
    // Stands in the engine's place in the key, with the number of entries as the size.
    const QString report = QStringLiteral("report");
    for (const QString& size : reportSizes) {
        const qint64 entries = size.toLongLong();
        if (entries < 100000)
            continue;
        const QString where = QStringLiteral(" (employee report, %1 entries)").arg(entries);
        table.row(QStringLiteral("first page shown within 0.5 s") + where,
                  find(report, entries, QStringLiteral("first page shown, from the run")), 500, QStringLiteral(" ms"));
        // The figure is in MiB but the target in MB: 100 MB are 100,000,000 bytes, and divided by
        // 1,048,576 that gives a limit of about 95.37 MiB.
        table.row(QStringLiteral("at most 100 MB at the first page") + where,
                  find(report, entries, QStringLiteral("peak memory of the process at the first page")), 100 / 1.048576,
                  QStringLiteral(" MiB"));
        table.row(QStringLiteral("PDF at most 5x a page's time per page") + where,
                  find(report, entries, QStringLiteral("PDF per page ratio")), 5, QStringLiteral("x"));
    }
}
