/*
 * Runs two commands on a shop's database: a full check, and the widening of its password column.
 * The check reads one area after another over a single connection, printing findings as it goes
 * and holding problems back to list them together near the end; whether there are any decides the
 * exit code. A step that cannot be carried out ends the command at once with its error, so later
 * findings are not shown. Widening reads the column first, asks unless --yes is given, and changes
 * it only after agreement.
 */
#include "checkcommands.h"

#include "adminconnection.h"
#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "connectionsecurity.h"
#include "dialect.h"
#include "schemasteps.h"
#include "schemaversion.h"
#include "datasourceregistration.h"
#include "datasourceregistry.h"
#include "daybookcommand.h"
#include "folderbackupcommand.h"
#include "indexcommand.h"
#include "passwordcolumn.h"
#include "servercheck.h"
#include "shopcheck.h"
#include "storecheck.h"
#include "storetrial.h"

namespace Admin {
namespace {
// The flush puts the question on the screen before the read, as it ends without a newline. End of
// input reads as an empty answer, so a run with nothing to read counts as a no; only y or yes, in
// either case, agrees.
bool confirmed(const QString& question)
{
    out() << question << " [y/N] " << Qt::flush;
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

// Whether what crosses the network to the server is encrypted: a line, and a
// warning when it is not and the server is another computer.
Outcome describeEncryption(Connection& connection, const QString& name)
{
    const Result<std::optional<bool>> encrypted = ConnectionSecurity::encrypted(connection);
    if (!encrypted.ok())
        return encrypted.error();
    // Tests whether there is an answer at all, not what it is: no value stands for a file
    // database, while the dereference further down reads whether a network connection is
    // encrypted.
    if (!encrypted.value()) {
        out() << "connection: none over a network (the database is a file on this computer)" << Qt::endl;
        return {};
    }
    const QString mode = DataSourceRegistry::value(name, QStringLiteral("SSLmode"));
    const QString modeText = mode.isEmpty() ? QStringLiteral("no SSLmode") : QStringLiteral("SSLmode ") + mode;
    if (*encrypted.value()) {
        out() << "connection: encrypted (" << modeText << ")" << Qt::endl;
        return {};
    }
    out() << "connection: not encrypted (" << modeText << ")" << Qt::endl;
    const QString host = DataSourceRegistry::value(name, QStringLiteral("Servername"));
    // The warning hangs on the mode the registration would pick for this host. It stays a warning:
    // the function still succeeds, and the exit code of check does not change.
    if (DataSourceRegistration::defaultSslMode(host) == QLatin1String("require"))
        out() << "warning: names, phones and the password's hash cross the network to " << host
              << " in clear; make the server offer TLS and set SSLmode=require in the data source " << name << "."
              << Qt::endl;
    return {};
}
}  // namespace

int check(const CommandLine& line)
{
    const ConnectionSettings settings = settingsFor(line.value("dsn"));
    const QString name = settings.dataSourceName;
    Connection connection;
    if (!connectTo(connection, settings))
        return Failure;
    const QString databaseFile = DataSourceRegistry::value(name, QStringLiteral("Database"));
    out() << "Data source " << name << " (" << DataSourceRegistry::definingFile(name) << "): driver "
          << DataSourceRegistry::value(name, QStringLiteral("Driver")) << ", database " << databaseFile << Qt::endl;

    // A server that takes no writes is named before anything tries one.
    const Result<std::optional<ServerCheckReport>> server = ServerCheck::run(connection);
    if (!server.ok())
        return fail(server.error());
    // Without a server report the list is empty, so the condition before the store trial and the
    // sum of problems work the same with or without a server.
    const QStringList serverProblems = server.value() ? server.value()->problems() : QStringList();
    if (server.value()) {
        for (const QString& serverLine : server.value()->lines())
            out() << serverLine << Qt::endl;
    }

    const Result<ShopCheckReport> checked = ShopCheck::run(connection);
    if (!checked.ok())
        return fail(checked.error());
    const ShopCheckReport& report = checked.value();
    for (const TableCheck& table : report.tables) {
        if (table.exists)
            out() << table.table << ": rows found by " << table.identity.description() << Qt::endl;
    }
    if (report.password && !report.password->tooNarrow())
        out() << report.password->description() << Qt::endl;
    // The loop's line hides the command line inside this loop only; the parameter is needed again
    // below for allow-trigger.
    for (const QString& line : report.unreadableValueLines())
        out() << line << Qt::endl;
    const Result<StoreCheckReport> stores = StoreCheck::run(connection);
    if (!stores.ok())
        return fail(stores.error());
    for (const QString& note : stores.value().notes)
        out() << note << Qt::endl;
    // Stores are tried where nothing read so far keeps them from working: a
    // failure there says no more than the problem already found.
    StoreTrialReport trial;
    // One problem in any of the three lists is enough to skip the trial. The report then stays as
    // constructed and is still added to the sum below.
    if (report.problems().isEmpty() && stores.value().problems.isEmpty() && serverProblems.isEmpty()) {
        const Result<StoreTrialReport> tried = StoreTrial::run(connection);
        if (!tried.ok())
            return fail(tried.error());
        trial = tried.value();
        if (const QString summary = trial.summary(); trial.problems.isEmpty() && !summary.isEmpty())
            out() << summary << Qt::endl;
    }
    const Result<QStringList> dayBook = DayBookTables::presence(connection);
    if (!dayBook.ok())
        return fail(dayBook.error());
    for (const QString& table : dayBook.value())
        out() << table << Qt::endl;
    const Result<std::optional<int>> version = SchemaVersion::recorded(connection);
    if (!version.ok())
        return fail(version.error());
    // A database that records no version matches neither branch and prints nothing here, as an
    // empty optional never equals a number.
    if (version.value() == SchemaSteps::Latest)
        out() << "schema version " << SchemaSteps::Latest << ", this program's" << Qt::endl;
    else if (version.value())
        out() << "schema version " << *version.value() << ", older than this program's " << SchemaSteps::Latest
              << " (kelmora-admin upgrade brings it up to date)" << Qt::endl;
    if (const Outcome described = describeEncryption(connection, name); !described.ok())
        return fail(described.error());
    describeLastBackup(connection);
    if (const Outcome described = describeIndexes(connection); !described.ok())
        return fail(described.error());
    // Gathers the problems of the four reports, to which those of the foreign objects are added; a
    // problem left out here would not reach the exit code.
    QStringList problems = report.problems() + stores.value().problems + trial.problems + serverProblems;
    const Result<QList<ForeignObject>> foreign = ShopCheck::foreignObjects(connection, line.values("allow-trigger"));
    if (!foreign.ok())
        return fail(foreign.error());
    problems << ShopCheck::problemsOf(foreign.value());
    for (const QString& problem : problems)
        out() << problem << Qt::endl;
    // Only a database kept as a file on this computer has a path to look at. The warnings are not
    // added to the problems, so they alone do not make the check fail.
    if (connection.dialect().capabilities().keepsAFileHere) {
        for (const QString& warning : ShopCheck::privacyWarnings(databaseFile))
            out() << "warning: " << warning << Qt::endl;
    }
    // Two problems from the shop check and one from the server end in "3 problems above." and
    // Failure; a single one is worded "1 problem above."
    if (!problems.isEmpty()) {
        out() << "The database does not serve Kelmora DB: " << problems.size()
              << (problems.size() == 1 ? " problem" : " problems") << " above." << Qt::endl;
        return Failure;
    }
    out() << "The database serves Kelmora DB." << Qt::endl;
    return Success;
}

int widenPassword(const CommandLine& line)
{
    Connection connection;
    if (!connectTo(connection, settingsFor(line.value("dsn"))))
        return Failure;
    const Result<PasswordColumnWidth> width = PasswordColumn::read(connection);
    if (!width.ok())
        return fail(width.error());
    // A column already wide enough is a success, so the command can be run a second time and ends
    // well without asking anything.
    if (!width.value().tooNarrow()) {
        out() << width.value().description() << "; nothing to widen." << Qt::endl;
        return Success;
    }
    out() << width.value().description() << "." << Qt::endl;
    const QString question = QStringLiteral("Declare %1.%2 as VARCHAR(%3)? The stored password is kept.")
                                 .arg(QLatin1String(PasswordColumn::Table), width.value().column)
                                 .arg(PasswordColumn::WidenedWidth);
    // With --yes the question is not even printed, so nothing waits for input. Declining returns
    // Failure though no step went wrong, which lets a calling script tell that the column is still
    // too narrow.
    if (!line.isSet("yes") && !confirmed(question)) {
        out() << "Nothing was changed." << Qt::endl;
        return Failure;
    }
    if (const Outcome widened = PasswordColumn::widen(connection); !widened.ok())
        return fail(QStringLiteral("the column cannot be widened: %1").arg(widened.error().description));
    out() << "Widened " << PasswordColumn::Table << "." << width.value().column << " to VARCHAR("
          << PasswordColumn::WidenedWidth << ")." << Qt::endl;
    return Success;
}
}  // namespace Admin
