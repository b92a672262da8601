/*
 * Moves the counter's shop from its present data source to another one and then points the
 * settings at the new one. The steps run from harmless to binding: check both sides, make empty
 * tables, copy and verify inside one transaction, commit, and switch the settings last. The copy,
 * the checks on it and the receipt numbers all go through that transaction's connection, so they
 * see rows not yet committed. Until the settings are written, every failure leaves the counter
 * working on the source.
 */
#include "movecommand.h"

#include "adminconnection.h"
#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "copytransaction.h"
#include "databasefilelock.h"
#include "datasourceregistry.h"
#include "daybookcommand.h"
#include "daybookschema.h"
#include "pricelist.h"
#include "privatefiles.h"
#include "setupcommands.h"
#include "schemasteps.h"
#include "schemaversion.h"
#include "shopcheck.h"
#include "shopcopy.h"
#include "storecheck.h"
#include "tablecopy.h"

#include <QFileInfo>
#include <QMap>

#include <unistd.h>

namespace Admin {
namespace {
QString rowsText(qint64 rows)
{
    return QStringLiteral("%1 %2").arg(rows).arg(rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
}

// A counter program still open on the embedded database would go on
// storing there while the shop moves, and what it stored would stay behind.
Outcome refuseOpenFile(const QString& name)
{
    // Only a shop kept in a file is locked this way; for any other data source the check passes at
    // once.
    if (DataSourceRegistry::keeping(name) != DataSourceRegistry::Keeping::File)
        return {};
    DatabaseFileLock lock;
    const Outcome locked = lock.acquire(DataSourceRegistry::value(name, QStringLiteral("Database")));
    if (locked.ok())
        return {};
    // The lock's own error number and text are kept, with the advice added behind them.
    return DataError{locked.error().number,
                     locked.error().description
                         + QStringLiteral(" Close Kelmora DB at every counter first: what it stored while the shop "
                                          "moves would stay behind.")};
}

// The program's own tables beside the four that the shop has: moved with it.
Result<QStringList> ownTablesOf(Connection& connection)
{
    // A shop made by an earlier set-up may lack some of the later tables. Those are left out of
    // the list, so the move does not try to read a table the source does not have.
    const Result<QStringList> missing = SchemaVersion::missingTables(connection, SchemaSteps::ShopTables);
    if (!missing.ok())
        return missing.error();
    QStringList tables;
    for (const QString& table : SchemaSteps::tablesAfter(SchemaSteps::ShopTables)) {
        if (!missing.value().contains(table))
            tables << table;
    }
    return tables;
}

// The target must be a complete shop's database before anything is copied.
Outcome checkTarget(Connection& target, const QString& name)
{
    // Gathers everything that is lacking before it refuses, so the operator sees the whole list at
    // once and not one fault for each run.
    const Result<ShopCheckReport> report = ShopCheck::run(target);
    if (!report.ok())
        return report.error();
    QStringList lacking;
    for (const TableCheck& table : report.value().tables) {
        if (!table.exists)
            lacking << QStringLiteral("missing table %1").arg(table.table);
        for (const QString& column : table.missingColumns)
            lacking << QStringLiteral("missing column %1.%2").arg(table.table, column);
    }
    // A password column too narrow for what must be stored in it counts as a lack, like a missing
    // table or column.
    if (report.value().password && report.value().password->tooNarrow())
        lacking << report.value().password->description();
    if (lacking.isEmpty())
        return {};
    return DataError{ErrorNumber::InvalidArgument,
                     QStringLiteral("the database of %1 is not ready for a shop (%2); make it with kelmora-admin "
                                    "setup --dsn %1 --database FILE, or setup-postgresql --dsn %1.")
                         .arg(name, lacking.join(QStringLiteral(", ")))};
}
// The settings may hold the connection password: a file made for them is
// its owner's alone.
Outcome switchSettings(const ConnectionSettings& target)
{
    // The file is created with its restricted access before anything is written to it, so the
    // password is at no moment in a file that others can read. A file that exists already is not
    // created again.
    if (!QFileInfo::exists(AppSettings::filePath())) {
        if (const Outcome made = PrivateFiles::createFile(AppSettings::filePath()); !made.ok())
            return made;
    }
    return AppSettings::writeConnection(target);
}
}  // namespace

int moveShop(const CommandLine& line)
{
    const ConnectionSettings source = AppSettings::connection();
    // Starts as a copy of the source's settings, so the user and password carry over unless --user
    // or the environment replaces them. An empty password in the environment counts as none given.
    ConnectionSettings target = source;
    target.dataSourceName = line.value("to");
    if (line.isSet("user"))
        target.user = line.value("user");
    if (const QString given = qEnvironmentVariable(ConnectionPasswordVariable); !given.isEmpty())
        target.password = given;
    // Names that differ only in case are the same data source: with a counter on Shop, --to SHOP
    // is refused. Otherwise the shop would be copied onto itself.
    if (target.dataSourceName.compare(source.dataSourceName, Qt::CaseInsensitive) == 0)
        return fail(QStringLiteral("the counter works on %1 already; --to names the data source to move its shop to.")
                        .arg(source.dataSourceName));
    // Checked before either database is opened, so a counter still at work stops the move before
    // it has touched anything.
    if (const Outcome closed = refuseOpenFile(source.dataSourceName); !closed.ok())
        return fail(closed.error());

    Connection from;
    if (!connectTo(from, source))
        return Failure;
    Connection to;
    if (!connectTo(to, target))
        return Failure;
    if (const Outcome ready = checkTarget(to, target.dataSourceName); !ready.ok())
        return fail(ready.error());
    // Read once from the source; the same list then decides which tables are copied, verified and
    // reported.
    const Result<QStringList> ownTables = ownTablesOf(from);
    if (!ownTables.ok())
        return fail(ownTables.error());

    const QString nothingSwitched = QStringLiteral("the counter still works on %1, which is as it was.")
                                        .arg(source.dataSourceName);
    // Used for failures from here on, so that each message also tells the operator which data
    // source the counter still works on.
    const auto failUnswitched = [&nothingSwitched](const QString& message) {
        return fail(joined(message, nothingSwitched));
    };
    const QString nothingKept = QStringLiteral("; nothing of it was kept in %1").arg(target.dataSourceName);
    // Must come before the copy begins, since rows already in the target would mix with the shop's
    // and could not be told apart afterwards.
    if (const Outcome empty = ShopCopy::refuseFilledTarget(to); !empty.ok())
        return failUnswitched(QStringLiteral("nothing was copied: %1").arg(empty.error().description));
    // Empty tables, made before the copy's transaction since their set-up
    // commits on its own; a move that fails later leaves them empty.
    if (!ownTables.value().isEmpty()) {
        // Skipped when the source has none of these tables, since there would be nothing to copy
        // into them.
        if (const Result<QStringList> made = DayBookTables::install(to); !made.ok())
            return failUnswitched(QStringLiteral("the day book's tables cannot be made in %1: %2")
                                      .arg(target.dataSourceName, made.error().description));
    }

    // Everything up to the commit is one transaction: a refusal, a failure
    // or the end of this program leaves the target as it was, and a later
    // move finds it empty.
    CopyTransaction copy(to);
    if (const Outcome begun = copy.begun(); !begun.ok())
        return failUnswitched(QStringLiteral("nothing was copied: %1").arg(begun.error().description));
    // Progress rewrites a single line with a carriage return, which suits a terminal only; with
    // standard error sent to a file, nothing of it is printed.
    const bool onTerminal = isatty(STDERR_FILENO);
    const auto progress = [onTerminal](const QString& table, qint64 done) {
        if (onTerminal)
            err() << "\rCopying " << table << ": " << done << " rows" << Qt::flush;
    };
    const Result<QList<TableSummary>> copied = ShopCopy::copy(from, copy, progress);
    // Ends the progress line before the result is looked at, so that an error message does not
    // land on top of it.
    if (onTerminal)
        err() << Qt::endl;
    if (!copied.ok())
        return failUnswitched(QStringLiteral("nothing was copied: %1").arg(copied.error().description));
    // These tables go through the same transaction as the shop's four, so either all of them
    // arrive or none does.
    for (const QString& table : ownTables.value()) {
        if (const Result<qint64> done = TableCopy::copy(from, copy, table); !done.ok())
            return failUnswitched(QStringLiteral("nothing was copied: %1").arg(done.error().description));
    }

    // Reads the target through the transaction's own connection; another connection would not see
    // the rows before the commit.
    if (const Outcome verified = ShopCopy::verify(from, copy.connection()); !verified.ok())
        return failUnswitched(QStringLiteral("the copy does not match the shop: %1").arg(verified.error().description)
                              + nothingKept);
    QMap<QString, qint64> rows;
    for (const TableSummary& table : copied.value())
        rows.insert(table.table, table.rows);
    for (const QString& table : ownTables.value()) {
        // The number of rows reported at the end for these tables is the one found in verifying,
        // not the one the copying gave.
        const Result<TableSummary> verified = TableCopy::verify(from, copy.connection(), table);
        if (!verified.ok())
            return failUnswitched(QStringLiteral("the copy does not match the shop: %1").arg(verified.error().description)
                                  + nothingKept);
        rows.insert(table, verified.value().rows);
    }
    // Set once the copy is verified, since the target's record of the
    // highest number given out may then stand above the source's.
    if (const Outcome carried = ShopCopy::carryReceiptNumbers(from, copy); !carried.ok())
        return failUnswitched(QStringLiteral("the receipt numbers cannot be carried over: %1").arg(carried.error().description)
                              + nothingKept);
    // Run after the receipt numbers are carried over, so that it judges the target in the state
    // that would be committed.
    const Result<StoreCheckReport> stores = StoreCheck::run(copy.connection());
    if (!stores.ok())
        return failUnswitched(stores.error().description + nothingKept);
    // The problems are printed one to a line before the closing message, which refers to them as
    // above. Returning here without a commit gives up the whole copy.
    if (!stores.value().problems.isEmpty()) {
        for (const QString& problem : stores.value().problems)
            out() << problem << Qt::endl;
        return failUnswitched(QStringLiteral("the copy in %1 cannot take new rows as it is (above)").arg(target.dataSourceName)
                              + nothingKept);
    }
    // A commit that fails is not always undone: when the connection breaks before the answer
    // arrives, the server may have committed. Only in that case does the message leave open
    // whether the target holds the copy.
    if (const Outcome committed = copy.commit(); !committed.ok()) {
        const QString kept = copy.answerLost()
                                 ? QStringLiteral("; the connection was lost on the way, so whether %1 holds the copy "
                                                  "is not known: see before moving again")
                                       .arg(target.dataSourceName)
                                 : nothingKept;
        return failUnswitched(QStringLiteral("the copy cannot be committed: %1").arg(committed.error().description) + kept);
    }
    out() << "Copied the shop from " << source.dataSourceName << " to " << target.dataSourceName
          << " and checked it: every value of every row the same on both sides." << Qt::endl;
    for (const TableSummary& table : copied.value())
        out() << "  " << table.table << ": " << rowsText(table.rows) << Qt::endl;
    for (const QString& table : ownTables.value())
        out() << "  " << table << ": " << rowsText(rows.value(table)) << Qt::endl;

    // Comes after the commit, so the settings cannot name a database without the shop. If the
    // writing fails, the copy stays in the target while the counter goes on with the source.
    if (const Outcome written = switchSettings(target); !written.ok())
        return failUnswitched(written.error().description);
    out() << "The counter now works on the data source " << target.dataSourceName << " (settings "
          << AppSettings::filePath() << "). The shop in " << source.dataSourceName
          << " is kept as it was; remove it once the counter works." << Qt::endl;
    return Success;
}
}  // namespace Admin
