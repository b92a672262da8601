#include "checkcommands.h"

#include "adminconnection.h"
#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "datasourceregistry.h"
#include "passwordcolumn.h"
#include "shopcheck.h"

namespace Admin {
namespace {
bool confirmed(const QString& question)
{
    out() << question << " [y/N] " << Qt::flush;
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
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
    for (const QString& line : report.unreadableValueLines())
        out() << line << Qt::endl;
    QStringList problems = report.problems();
    const Result<QList<ForeignObject>> foreign = ShopCheck::foreignObjects(connection, line.values("allow-trigger"));
    if (!foreign.ok())
        return fail(foreign.error());
    problems << ShopCheck::problemsOf(foreign.value());
    for (const QString& problem : problems)
        out() << problem << Qt::endl;
    if (connection.engine() == Engine::SQLite) {
        for (const QString& warning : ShopCheck::privacyWarnings(databaseFile))
            out() << "warning: " << warning << Qt::endl;
    }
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
    if (!width.value().tooNarrow()) {
        out() << width.value().description() << "; nothing to widen." << Qt::endl;
        return Success;
    }
    out() << width.value().description() << "." << Qt::endl;
    const QString question = QStringLiteral("Declare %1.%2 as VARCHAR(%3)? The stored password is kept.")
                                 .arg(QLatin1String(PasswordColumn::Table), width.value().column)
                                 .arg(PasswordColumn::WidenedWidth);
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
