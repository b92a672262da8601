/*
 * Holds the table that decides what each run of kelmora-admin may be given and which function
 * carries it out, and builds the parser whose help describes the same commands. main first fills
 * the parser through describeCommands, parses, and looks the command up with findCommand. Its own
 * run function then holds the options and arguments against the row and calls the row's function
 * pointer. When an option belongs elsewhere, commandsTaking names the commands that do take it.
 * Table and help text are written separately, so a new command or option has to be entered in
 * both.
 */
#include "admincommands.h"

#include "adminoutput.h"
#include "backupcommands.h"
#include "checkcommands.h"
#include "datasourceregistration.h"
#include "datasourceregistry.h"
#include "daybookcommand.h"
#include "democommand.h"
#include "embeddeddatabase.h"
#include "exportcommand.h"
#include "failovercommand.h"
#include "folderbackupcommand.h"
#include "indexcommand.h"
#include "movecommand.h"
#include "passwordcommand.h"
#include "schedulebackupcommand.h"
#include "setupcommands.h"
#include "shopcommand.h"
#include "upgradecommand.h"
#include "settings.h"
#include "shopsettings.h"

#include <QTimeZone>

#include <algorithm>

namespace Admin {
namespace {
// The shop's settings, which the set-up and the shop command write alike.
const QList<CommandOption> ShopOptions = {{"shop-name", "TEXT"},    {"shop-address", "TEXT"},
                                          {"shop-phone", "TEXT"},   {"receipt-footer", "TEXT"},
                                          {"time-zone", "ZONE"},    {"rounding", "paisa|rupee"}};
// The shop's own ways with rack places and messages, which the shop command writes.
const QList<CommandOption> MessageOptions = {{"rack-places", "yes|no"}, {"message-way", "WAY"},
                                          {"message-ready", "TEXT"}, {"message-waiting", "TEXT"},
                                          {"message-waiting-days", "DAYS"}, {"message-link", "LINK"},
                                          {"gateway-url", "URL"},   {"gateway-method", "POST|GET"},
                                          {"gateway-format", "form|json"}, {"gateway-body", "TEXT"},
                                          {"phone-country-prefix", "DIGITS"}};
}  // namespace

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid and nobody frees them. It copies ShopOptions and MessageOptions,
// which are built during static initialisation of this file. A call from another file's static
// initialiser could come before that, so the table is for use from main onwards. Callers get a
// const reference: the rows never change once built.
const QList<AdminCommand>& adminCommands()
{
    // Each row is filled by position: name, arguments text, least and most arguments, options,
    // function. The two numbers count what follows the command's name, and run in adminmain.cpp
    // enforces them: export with 1 and 2 refuses no argument (0 < 1) and three (3 > 2), quoting
    // the arguments text as the reason. backup and restore allow 0 because an option can stand in
    // for the argument, so their functions must handle its absence. An option written with its
    // name alone, such as yes, has a null valueName. The explicit QList is needed where lists are
    // joined, since a bare braced list cannot be an operand of +.
    static const QList<AdminCommand> commands = {
        {"setup",
         "",
         0,
         0,
         QList<CommandOption>{{"database", "FILE"}, {"driver", "NAME"}, {"dsn", "NAME"}} + ShopOptions,
         &setupEmbedded},
        {"setup-postgresql",
         "",
         0,
         0,
         {{"host", "HOST", true},
          {"port", "PORT"},
          {"database", "NAME", true},
          {"user", "USER"},
          {"driver", "NAME"},
          {"dsn", "NAME"},
          {"ssl-mode", "MODE"},
          {"time-zone", "ZONE"}},
         &setupPostgreSQL},
        {"shop",
         "",
         0,
         0,
         QList<CommandOption>{{"dsn", "NAME"}} + ShopOptions + MessageOptions
             + QList<CommandOption>{{"reading-connections", "N"}},
         &shopSettings},
        {"move", "", 0, 0, {{"to", "NAME", true}, {"user", "USER"}}, &moveShop},
        {"check", "", 0, 0, {{"dsn", "NAME"}, {"allow-trigger", "NAME"}}, &check},
        {"widen-password", "", 0, 0, {{"dsn", "NAME"}, {"yes"}}, &widenPassword},
        {"reset-password", "", 0, 0, {{"dsn", "NAME"}}, &resetPassword},
        {"add-day-book", "", 0, 0, {{"dsn", "NAME"}}, &addDayBook},
        {"upgrade", "", 0, 0, {{"dsn", "NAME"}}, &upgrade},
        {"after-failover", "", 0, 0, {{"dsn", "NAME"}, {"skip", "N"}}, &afterFailover},
        {"add-indexes", "", 0, 0, {{"dsn", "NAME"}}, &addIndexes},
        {"demo", "", 0, 0, {{"orders", "N", true}, {"years", "Y"}, {"seed", "S"}, {"dsn", "NAME"}}, &fillDemoShop},
        {"backup", "[FILE]", 0, 1, {{"overwrite"}, {"to", "FOLDER"}, {"keep", "N"}}, &backup},
        {"schedule-backup",
         "",
         0,
         0,
         {{"to", "FOLDER"}, {"keep", "N"}, {"at", "HH:MM"}, {"print"}, {"remove"}},
         &scheduleBackup},
        {"restore", "FILE|FOLDER", 0, 1, {{"allow-trigger", "NAME"}, {"yes"}, {"list", "FOLDER"}}, &restoreDatabase},
        {"export", "TABLE [FILE]", 1, 2, {{"overwrite"}, {"no-formula-guard"}}, &exportTable},
    };
    return commands;
}

// The match is exact and case-sensitive, so neither "Backup" nor a shortened name is found. main
// puts in "setup" before asking when no command was typed; an empty name gets no default here. The
// null answer has to be tested: main uses it to choose between a refusal with the command's usage
// and a plain error without one.
const AdminCommand* findCommand(const QString& name)
{
    // Bound as a const reference so that begin() and end() do not detach the list. The address
    // returned below must point into the static table; an element of a detached local copy would
    // be gone when this function returns.
    const QList<AdminCommand>& commands = adminCommands();
    // A linear search is enough for a table this short that is searched once a run. Were two rows
    // to share a name, the first would win and the second could not be reached.
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const AdminCommand& command) { return name == QLatin1String(command.name); });
    // The iterator is dereferenced and its address taken to turn it into a plain pointer. That is
    // allowed only for a found element, so the comparison with end() has to come first.
    return found == commands.end() ? nullptr : &*found;
}

// Used for the second half of a refusal: check with --overwrite gives "check does not take
// --overwrite; backup and export do." run picks "do" or "does" by looking for a space in this
// answer, which works because listed() puts spaces between names and no command name contains one.
// A command name with a space would break that sentence.
QString commandsTaking(const QString& option)
{
    QStringList names;
    // Names are gathered in table order, so the order of the rows is the order the operator reads:
    // time-zone gives "setup, setup-postgresql and shop".
    for (const AdminCommand& command : adminCommands()) {
        if (command.takes(option))
            names << QLatin1String(command.name);
    }
    // An option that no row takes would give an empty string here. Each option registered in
    // describeCommands, apart from help and version, stands in at least one row, and a new one
    // needs a row too for the refusal to read as a sentence.
    return listed(names);
}

// Runs on every start, before the command line is parsed, and not only for --help: the parser has
// to know the options before it can read them. The defaults quoted in the texts, such as the data
// source of the settings, the database path and the time zone, are therefore looked up each time,
// for this computer as it is now. main calls this once the application object exists and its name
// is set. Nothing here reads the table of commands.
void describeCommands(QCommandLineParser& parser)
{
    // Both names go in through one arg() call, which fills every %1 and %2 in a single pass: %1
    // stands in the text twice, under reset-password and in the closing paragraph, and both places
    // get the same variable name. A literal percent sign followed by a digit must not be added to
    // the text, since arg() would take it for a place to fill. The paragraphs are kept by hand, so
    // a change in what a command does or takes has to be carried over here.
    parser.setApplicationDescription(
        QStringLiteral("Prepares this computer for Kelmora DB; nothing that exists is overwritten.\n\n"
                       "setup (the default): the embedded database with its first password, the day book's "
                       "tables, the data source and the settings file; with the shop's name, address, phone, "
                       "receipt footer, time zone and rounding, written into the shop's database.\n"
                       "setup-postgresql: the shop's tables on a PostgreSQL server, its data source and the "
                       "settings file. Refused beside a data source of the same name that uses another database; "
                       "with --dsn, a data source of its own for moving the shop there.\n"
                       "shop: the shop's settings that every counter reads from its database: writes those "
                       "given, then prints them all.\n"
                       "move --to NAME: copies the shop from the counter's data source into the empty database of "
                       "the data source NAME, checks every row of the copy, and only then makes the counter work "
                       "on NAME; the shop it came from is kept as it was.\n"
                       "check: whether the data source's database serves the program: every table and column, "
                       "nothing they do not need that acts on them (a trigger, a rule, a view in a table's place), "
                       "the numbers new rows get, the declared types, a password to log on with, the day book's "
                       "tables and the connection's encryption; exits with 0 when it serves.\n"
                       "widen-password: widens a password column too narrow for the stored hash, after asking.\n"
                       "reset-password: a new shop password, typed twice on the terminal without being shown (or "
                       "from %1); nothing secret is printed.\n"
                       "add-day-book: adds the day book's and the price list's tables to an existing shop's "
                       "database, changing none of its four tables.\n"
                       "upgrade: brings the shop's database up to this program's schema version, adding the "
                       "program's own tables it lacks and changing none of its four; check names a database's "
                       "version.\n"
                       "after-failover: on a standby just promoted to the shop's server, sets every sequence "
                       "past every number used, receipt numbers given out included, and --skip N numbers more "
                       "after asynchronous replication; refused on a server that is still a standby.\n"
                       "add-indexes: makes the indexes the program's reads use on the shop's tables where the "
                       "database lacks them (check names them), changing no table.\n"
                       "demo: fills a database that holds no order, employee or expenditure yet with a demo shop.\n"
                       "backup FILE: a checked copy of the embedded database, made while the program may be open; "
                       "for a PostgreSQL server, the pg_dump command.\n"
                       "backup --to FOLDER --keep N: a dated backup in an existing folder, kelmora-YYYY-MM-DD-HHMMSS.db "
                       "(checked copy of the embedded database) or .dump (pg_dump of a server's, read back by "
                       "pg_restore), keeping the newest N there.\n"
                       "schedule-backup --to FOLDER --keep N [--at HH:MM]: a systemd user timer that runs backup --to "
                       "every night (21:30 unless told); --print shows its units, --remove takes them away.\n"
                       "restore FILE: a checked backup in place of the embedded database, which no program may "
                       "hold open, once what the database holds that the backup does not is said and the "
                       "replacing confirmed (on a terminal, or with --yes); the replaced database is kept beside "
                       "it under a dated name, and receipt numbers it gave out are not given again. A backup "
                       "holding a trigger, a view in a table's place or a virtual table is refused. Given a "
                       "FOLDER (or --list FOLDER), lists the shop backups there, newest first.\n"
                       "export TABLE [FILE]: customer, emp or monthly_expend as CSV, to standard output without "
                       "FILE; security is never exported.\n\n"
                       "The first shop password is taken from %1 when set, otherwise generated and printed "
                       "once, on the run that makes the counter work on the database. setup-postgresql and move "
                       "connect with the user and password of the settings, or with --user and the password in %2.")
            .arg(QLatin1String(InitialPasswordVariable), QLatin1String(ConnectionPasswordVariable)));
    // main calls parse(), which does not act on these two options by itself, and tests for them
    // before it calls run. That order matters because no row takes help or version: otherwise
    // "check --help" would be refused as an option check does not take.
    parser.addHelpOption();
    parser.addVersionOption();
    // This declaration only shapes the help. The parser does not check positional arguments
    // against it, so a FILE or TABLE after the command still arrives: main takes the first
    // positional as the command and passes the rest on. The list of names is one more place to
    // extend when a row is added to the table.
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("setup (default), setup-postgresql, shop, move, check, widen-password, "
                                                "reset-password, add-day-book, upgrade, after-failover, add-indexes, demo, "
                                                "backup FILE, backup --to FOLDER, schedule-backup, restore FILE or "
                                                "export TABLE [FILE]"),
                                 QStringLiteral("[command]"));
    // Each entry is name, description and, for an option with a value, the value's name. That
    // third text makes the parser take a value, so it must be present exactly where the table
    // gives a valueName: if yes had one, "restore --yes FILE" would swallow FILE as its value and
    // leave restore without an argument. An option that is in the table but not here fails as
    // unknown while parsing, before any row is consulted. Names must also differ from those of
    // help and version. Several commands share one entry, so its description says what the option
    // means for each.
    parser.addOptions({
        {QStringLiteral("database"),
         QStringLiteral("setup: the database file (default %1). setup-postgresql: the database on the server.")
             .arg(EmbeddedDatabase::defaultFilePath()),
         QStringLiteral("name")},
        {QStringLiteral("driver"),
         QStringLiteral("The ODBC driver's name in the driver list or its library (default %1, or %2 for "
                        "setup-postgresql).")
             .arg(QLatin1String(EmbeddedDatabase::DriverName), QLatin1String(DataSourceRegistry::PostgreSQLDriverName)),
         QStringLiteral("driver")},
        {QStringLiteral("host"), QStringLiteral("setup-postgresql: the server's host name or address."),
         QStringLiteral("host")},
        {QStringLiteral("port"),
         QStringLiteral("setup-postgresql: the server's port (default %1).").arg(DataSourceRegistry::PostgreSQLDefaultPort),
         QStringLiteral("port")},
        {QStringLiteral("ssl-mode"),
         QStringLiteral("setup-postgresql: the connection's encryption, one of %1 (default prefer for this "
                        "computer, require for any other host).")
             .arg(DataSourceRegistration::sslModes().join(QStringLiteral(", "))),
         QStringLiteral("mode")},
        {QStringLiteral("user"),
         QStringLiteral("setup-postgresql, move: the user to connect to the server as (default: the settings')."),
         QStringLiteral("user")},
        {QStringLiteral("dsn"),
         QStringLiteral("setup, setup-postgresql: the data source to register (default: the settings', %1); setup "
                        "then needs --database. shop, check, widen-password, reset-password, add-day-book, upgrade, after-failover, "
                        "add-indexes, demo: the "
                        "data source to work on (default: the settings').")
             .arg(AppSettings::connection().dataSourceName),
         QStringLiteral("name")},
        {QStringLiteral("to"),
         QStringLiteral("move: the data source whose empty database takes the shop. backup: the existing folder the "
                        "dated backups go into; schedule-backup: the folder of the nightly backups."),
         QStringLiteral("name")},
        {QStringLiteral("skip"),
         QStringLiteral("after-failover: receipt numbers to pass over beyond every one the server knows was used, "
                        "for orders an asynchronous standby may never have received (default 0)."),
         QStringLiteral("n")},
        {QStringLiteral("at"), QStringLiteral("schedule-backup: the time of day of the nightly backup (default 21:30)."),
         QStringLiteral("HH:MM")},
        {QStringLiteral("print"), QStringLiteral("schedule-backup: print the timer's units instead of installing them.")},
        {QStringLiteral("remove"), QStringLiteral("schedule-backup: stop the nightly backup and remove its units.")},
        {QStringLiteral("keep"), QStringLiteral("backup --to, schedule-backup: how many of the newest dated backups the folder keeps."),
         QStringLiteral("N")},
        {QStringLiteral("shop-name"),
         QStringLiteral("setup, shop: the shop's name on its receipts (default %1).").arg(QLatin1String(ShopDetails::DefaultName)),
         QStringLiteral("text")},
        {QStringLiteral("shop-address"), QStringLiteral("setup, shop: the shop's address on its receipts."),
         QStringLiteral("text")},
        {QStringLiteral("shop-phone"), QStringLiteral("setup, shop: the shop's phone number on its receipts."),
         QStringLiteral("text")},
        {QStringLiteral("receipt-footer"), QStringLiteral("setup, shop: a line at the foot of every receipt."),
         QStringLiteral("text")},
        {QStringLiteral("time-zone"),
         QStringLiteral("setup, setup-postgresql, shop: the shop's time zone, which bounds its days at every counter, "
                        "as an IANA id such as Asia/Karachi (default for a new shop: this computer's, %1).")
             .arg(QString::fromUtf8(QTimeZone::systemTimeZoneId())),
         QStringLiteral("zone")},
        {QStringLiteral("rounding"),
         QStringLiteral("setup, shop: how worked-out charges are rounded, paisa (default) or rupee."),
         QStringLiteral("rounding")},
        {QStringLiteral("rack-places"), QStringLiteral("shop: yes asks for an order's rack place at Ready."),
         QStringLiteral("yes|no")},
        {QStringLiteral("message-way"),
         QStringLiteral("shop: how customers are told: none (default), clipboard, link or gateway."),
         QStringLiteral("way")},
        {QStringLiteral("message-ready"), QStringLiteral("shop: the ready message, with {name}, {receipt}, "
                                                         "{balance}, {shop}, {rack} and {ready}."),
         QStringLiteral("text")},
        {QStringLiteral("message-waiting"), QStringLiteral("shop: the reminder of an order waiting to be collected."),
         QStringLiteral("text")},
        {QStringLiteral("message-waiting-days"),
         QStringLiteral("shop: the days after which Remind All reminds (default 7)."), QStringLiteral("days")},
        {QStringLiteral("message-link"),
         QStringLiteral("shop: the link of the link way, with {phone} and {text} (default sms:{phone}?body={text})."),
         QStringLiteral("link")},
        {QStringLiteral("gateway-url"), QStringLiteral("shop: the SMS gateway's address."), QStringLiteral("url")},
        {QStringLiteral("gateway-method"), QStringLiteral("shop: POST (default) or GET."), QStringLiteral("method")},
        {QStringLiteral("gateway-format"), QStringLiteral("shop: the body's values as form (default) or json."),
         QStringLiteral("format")},
        {QStringLiteral("gateway-body"), QStringLiteral("shop: the gateway's body, with {phone}, {text} and {secret}."),
         QStringLiteral("text")},
        {QStringLiteral("phone-country-prefix"),
         QStringLiteral("shop: the country's prefix for the phones messages go to (92)."), QStringLiteral("digits")},
        {QStringLiteral("reading-connections"),
         QStringLiteral("shop: how many connections of its own each counter reads a whole table with on a "
                        "server, beside the one it works on (default %1).")
             .arg(ShopSettings::DefaultReadingConnections),
         QStringLiteral("N")},
        {QStringLiteral("yes"),
         QStringLiteral("widen-password: widen without asking. restore: replace the database without asking, once "
                        "what it holds that the backup does not is said.")},
        {QStringLiteral("allow-trigger"),
         QStringLiteral("check, restore: a trigger (or PostgreSQL rule) the shop made on purpose and keeps; without "
                        "it every trigger is a problem. May be given more than once."),
         QStringLiteral("name")},
        {QStringLiteral("orders"), QStringLiteral("demo: the number of orders."), QStringLiteral("N")},
        {QStringLiteral("years"), QStringLiteral("demo: the years they cover (default 10)."), QStringLiteral("Y")},
        {QStringLiteral("seed"), QStringLiteral("demo: the seed; the same seed gives the same shop (default 1)."),
         QStringLiteral("S")},
        {QStringLiteral("list"),
         QStringLiteral("restore: list the shop backups in the folder, newest first, with their orders and date."),
         QStringLiteral("folder")},
        {QStringLiteral("overwrite"), QStringLiteral("backup, export: replace FILE when it exists.")},
        {QStringLiteral("no-formula-guard"),
         QStringLiteral("export: write every text exactly, for programs that are not spreadsheets (otherwise a text "
                        "a spreadsheet would run as a formula gets a leading ').")},
    });
}
}  // namespace Admin
