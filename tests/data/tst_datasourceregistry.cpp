/*
 * Checks how ODBC data sources are found in the user's and the system's ini files, and how new
 * ones are written. Most tests put raw bytes into those files, call the registry or a
 * registration, and compare the answer or the bytes left behind. init gives every data row a new
 * folder and points the ODBC environment variables at it, so a row starts with neither ini file
 * present. The last two tests go further and open the registered source through Qt's ODBC driver.
 */
#include "datasourceregistration.h"
#include "datasourceregistry.h"
#include "embeddeddatabase.h"
#include "schema.h"
#include "shopsetup.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test gets an ODBC environment of its own: a user file and a system
// folder in a fresh temporary folder, the system folder holding only the
// driver list of the test fixture.
class TestDataSourceRegistry : public QObject {
    Q_OBJECT

private slots:
    void init();

    void findsSectionsAsUnixOdbcReadsThem_data();
    void findsSectionsAsUnixOdbcReadsThem();
    void readsValuesOfTheSectionUnixOdbcUses_data();
    void readsValuesOfTheSectionUnixOdbcUses();
    void existingSectionIsLeftByteForByte_data();
    void existingSectionIsLeftByteForByte();
    void systemDataSourceIsNotShadowed();
    void newSectionIsAppendedAfterEverythingElse_data();
    void newSectionIsAppendedAfterEverythingElse();
    void serverConnectionsAreEncryptedByDefault_data();
    void serverConnectionsAreEncryptedByDefault();
    void unknownSslModeIsRefused();
    void unwritableNamesAndValuesAreRefused_data();
    void unwritableNamesAndValuesAreRefused();
    void registeredSqliteSourceServesTheShopTables();
    void registeredSqliteSourceFailsWhenTheFileIsGone();

private:
    // ODBCINI gives the full path of the user file, so its name is free. The system file must be
    // called odbc.ini, because ODBCSYSINI names only the folder.
    QString userFile() const { return m_folder->filePath(QStringLiteral("user-odbc.ini")); }
    QString systemFile() const { return m_folder->filePath(QStringLiteral("odbc.ini")); }
    // Only a path. The file exists once a test creates it, and the last test relies on its
    // absence.
    QString databaseFile() const { return m_folder->filePath(QStringLiteral("shop.db")); }

    // Replaced in init, which also deletes the folder of the row before with its files.
    std::unique_ptr<QTemporaryDir> m_folder;
};

namespace {
constexpr const char* Name = "kelmora";
// A single fixed name, so two ProbeConnectionScope objects must not live at once: adding a
// connection under a name in use replaces the first.
constexpr const char* ProbeConnection = "tst-datasourceregistry";

enum class Kind { Sqlite, PostgreSQL };

Outcome registerKind(Kind kind, const QString& name, const QString& databaseFile)
{
    if (kind == Kind::Sqlite)
        return DataSourceRegistration::registerSqlite(name, databaseFile);
    // A host on another machine and a port other than PostgreSQL's usual 5432, so that a default
    // written in place of the argument would show.
    return DataSourceRegistration::registerPostgreSQL(name, QStringLiteral("counter-1.shop.lan"), 5433,
                                                  QStringLiteral("kelmora"));
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty. Where the difference matters, the tests ask
    // QFile::exists.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // Opened without text mode, so the line breaks of the test data, \r\n among them, reach the
    // file unchanged.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    QCOMPARE(file.write(content), content.size());
}

// Opens a data source by name the way the program does, or fails the test.
class ProbeConnectionScope {
public:
    explicit ProbeConnectionScope(const QString& dataSource)
    {
        database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QLatin1String(ProbeConnection));
        database.setDatabaseName(dataSource);
        // Kept instead of checked here, because one test expects the open to fail.
        opened = database.open();
    }
    ~ProbeConnectionScope()
    {
        database.close();
        // Qt wants no handle left when a connection is removed, so the member is emptied first.
        // Queries on the connection must be gone by then too; declared after the scope object,
        // they are destroyed before it.
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QLatin1String(ProbeConnection));
    }

    QSqlDatabase database;
    bool opened = false;
};
}  // namespace

// Needed for the kind column of the data tables.
Q_DECLARE_METATYPE(Kind)

void TestDataSourceRegistry::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // unixODBC looks for its driver list in the ODBCSYSINI folder. Without this copy, driver names
    // such as SQLite3 could not be resolved there.
    QVERIFY(QFile::copy(TestDatabase::directory() + QStringLiteral("/odbcinst.ini"),
                        m_folder->filePath(QStringLiteral("odbcinst.ini"))));
    qputenv("ODBCSYSINI", m_folder->path().toLocal8Bit());
    qputenv("ODBCINI", userFile().toLocal8Bit());
    // Shows that the registry follows the variables just set. Otherwise the tests could read or
    // write the real ODBC files of the machine.
    QCOMPARE(DataSourceRegistry::userFilePath(), userFile());
    QCOMPARE(DataSourceRegistry::systemFilePath(), systemFile());
}

void TestDataSourceRegistry::findsSectionsAsUnixOdbcReadsThem_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("found");

    QTest::newRow("same spelling") << QByteArray("[kelmora]\nDriver=SQLite3\n") << true;
    QTest::newRow("other letter case") << QByteArray("[KelMora]\nDriver=SQLite3\n") << true;
    QTest::newRow("blanks inside the brackets") << QByteArray("[ kelmora ]\nDriver=SQLite3\n") << true;
    QTest::newRow("indented header") << QByteArray("[other]\nA=1\n  [kelmora]\nDriver=SQLite3\n") << true;
    // The header ends with the file, with no line break and no keys, and still counts as a
    // section.
    QTest::newRow("last line without line break") << QByteArray("[other]\nA=1\n[kelmora]") << true;
    // The whole name between the brackets must match, not just its beginning.
    QTest::newRow("longer name") << QByteArray("[kelmora-old]\nDriver=SQLite3\n") << false;
    QTest::newRow("commented out") << QByteArray("# [kelmora]\n;[kelmora]\n") << false;
    // Brackets count only at the start of a line, leading blanks aside, and a key of the same name
    // is no section.
    QTest::newRow("only as a value") << QByteArray("[other]\nDescription=[kelmora]\nkelmora=1\n") << false;
    QTest::newRow("empty file") << QByteArray() << false;
}

void TestDataSourceRegistry::findsSectionsAsUnixOdbcReadsThem()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, found);
    writeFile(userFile(), content);

    QCOMPARE(DataSourceRegistry::exists(QLatin1String(Name)), found);
    // Both questions must agree: a source that does not exist has no defining file, which is an
    // empty string.
    QCOMPARE(DataSourceRegistry::definingFile(QLatin1String(Name)), found ? userFile() : QString());
}

void TestDataSourceRegistry::readsValuesOfTheSectionUnixOdbcUses_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QString>("database");

    // Sections with the same key stand on both sides, so a search through the whole file would
    // give /a.db or /c.db. The blanks around /b.db are not part of the value.
    QTest::newRow("from its own section")
        << QByteArray("[other]\nDatabase=/a.db\n[kelmora]\nDriver=SQLite3\nDatabase = /b.db \n[after]\nDatabase=/c.db\n")
        << QByteArray() << QStringLiteral("/b.db");
    QTest::newRow("key in other letter case") << QByteArray("[kelmora]\ndatabase=/b.db\n") << QByteArray()
                                              << QStringLiteral("/b.db");
    // Names match in any letter case, so these are two sections of one name, and the first one
    // wins.
    QTest::newRow("first of two sections")
        << QByteArray("[kelmora]\nDatabase=/first.db\n[KELMORA]\nDatabase=/second.db\n") << QByteArray()
        << QStringLiteral("/first.db");
    QTest::newRow("commented out") << QByteArray("[kelmora]\n;Database=/x.db\n# Database=/y.db\n") << QByteArray()
                                   << QString();
    // The search stops at the next header; it must not run on and return /n.db.
    QTest::newRow("missing from the section")
        << QByteArray("[kelmora]\nDriver=SQLite3\n[next]\nDatabase=/n.db\n") << QByteArray() << QString();
    QTest::newRow("user's section before the system's") << QByteArray("[kelmora]\nDatabase=/user.db\n")
                                                        << QByteArray("[kelmora]\nDatabase=/system.db\n")
                                                        << QStringLiteral("/user.db");
    QTest::newRow("system's section") << QByteArray("[other]\nDatabase=/other.db\n")
                                      << QByteArray("[kelmora]\nDatabase=/system.db\n")
                                      << QStringLiteral("/system.db");
}

void TestDataSourceRegistry::readsValuesOfTheSectionUnixOdbcUses()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, system);
    QFETCH(QString, database);
    writeFile(userFile(), user);
    // Written even when the row has no system content; an empty file then stands in for none.
    writeFile(systemFile(), system);

    QCOMPARE(DataSourceRegistry::value(QLatin1String(Name), QStringLiteral("Database")), database);
}

void TestDataSourceRegistry::existingSectionIsLeftByteForByte_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Kind>("kind");

    const QByteArray postgres = "[kelmora]\nDriver=PostgreSQL Unicode\nServername=db\nDatabase=shop\n";
    // Mixes both kinds of line break, a comment, another spelling of the name and a last line
    // without a break. Reading the file in and writing it out again would be likely to change at
    // least one of them.
    const QByteArray betweenOthers =
        "; shop machines\n[first]\nDriver=SQLite3\r\nDatabase=/srv/a.db\n\n[Kelmora]\nDriver=SQLite3\n"
        "Database=/srv/old.db\n[last]\nDriver=SQLite3";
    // Each engine is tried over both contents, four rows in all, because a name is taken whatever
    // engine the existing section belongs to.
    for (const Kind kind : {Kind::Sqlite, Kind::PostgreSQL}) {
        const char* engine = kind == Kind::Sqlite ? "sqlite" : "postgresql";
        QTest::addRow("%s over a PostgreSQL source", engine) << postgres << kind;
        QTest::addRow("%s over a source between others", engine) << betweenOthers << kind;
    }
}

void TestDataSourceRegistry::existingSectionIsLeftByteForByte()
{
    QFETCH(QByteArray, content);
    QFETCH(Kind, kind);
    writeFile(userFile(), content);

    const Outcome outcome = registerKind(kind, QLatin1String(Name), databaseFile());

    QVERIFY(!outcome.ok());
    // The message has to name the file, so that the user knows where the existing source is
    // defined.
    QVERIFY2(outcome.error().description.contains(userFile()), qPrintable(outcome.error().description));
    QCOMPARE(contentOf(userFile()), content);
}

void TestDataSourceRegistry::systemDataSourceIsNotShadowed()
{
    const QByteArray system = "[kelmora]\nDriver=PostgreSQL Unicode\nServername=db\nDatabase=shop\n";
    writeFile(systemFile(), system);

    QVERIFY(DataSourceRegistry::exists(QLatin1String(Name)));
    QCOMPARE(DataSourceRegistry::definingFile(QLatin1String(Name)), systemFile());
    QVERIFY(!DataSourceRegistration::registerSqlite(QLatin1String(Name), databaseFile()).ok());
    // A user section is read before a system one, so writing it here would hide the system's
    // source. The refusal must come before the user file is even created.
    QVERIFY(!QFile::exists(userFile()));
    QCOMPARE(contentOf(systemFile()), system);
}

void TestDataSourceRegistry::newSectionIsAppendedAfterEverythingElse_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("content");
    // The bytes expected between the old content and the new header, which together leave one
    // blank line. A last line without a break needs two line breaks, a finished line needs one,
    // and a file that is empty or ends in a blank line needs none.
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<Kind>("kind");

    const QByteArray others =
        "# private sources\n[Accounts]\nDescription = books ; not a comment\nDriver=SQLite3\n"
        "Database=/home/shop/accounts.db\n\n[reports]\r\nDriver=PostgreSQL Unicode\r\n";
    for (const Kind kind : {Kind::Sqlite, Kind::PostgreSQL}) {
        const char* engine = kind == Kind::Sqlite ? "sqlite" : "postgresql";
        QTest::addRow("%s into a missing file", engine) << false << QByteArray() << QByteArray() << kind;
        QTest::addRow("%s into an empty file", engine) << true << QByteArray() << QByteArray() << kind;
        QTest::addRow("%s after other sources", engine) << true << others << QByteArray("\n") << kind;
        QTest::addRow("%s after a last line without line break", engine)
            << true << QByteArray("[Accounts]\nDriver=SQLite3") << QByteArray("\n\n") << kind;
        QTest::addRow("%s after a blank line", engine)
            << true << QByteArray("[Accounts]\nDriver=SQLite3\n\n") << QByteArray() << kind;
    }
}

void TestDataSourceRegistry::newSectionIsAppendedAfterEverythingElse()
{
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, separator);
    QFETCH(Kind, kind);
    // Otherwise the file stays missing, as init left it, and the registration has to create it.
    if (fileExists)
        writeFile(userFile(), content);

    const Outcome outcome = registerKind(kind, QLatin1String(Name), databaseFile());

    QVERIFY2(outcome.ok(), qPrintable(outcome.error().description));
    const QByteArray written = contentOf(userFile());
    // Compares the old bytes, the separator and the header in one go, so a change to earlier
    // content fails here as well as a wrong gap.
    QVERIFY(written.startsWith(content + separator + "[kelmora]\n"));
    QVERIFY(DataSourceRegistry::exists(QLatin1String(Name)));
    // Every content that is not empty has an Accounts section, which must still be found after the
    // append.
    if (!content.isEmpty())
        QVERIFY(DataSourceRegistry::exists(QStringLiteral("Accounts")));

    // Reads the file with Qt's own ini parser, so the written values are not checked merely by the
    // code that wrote them.
    const QSettings registered(userFile(), QSettings::IniFormat);
    const auto value = [&](const char* key) {
        return registered.value(QStringLiteral("kelmora/") + QLatin1String(key)).toString();
    };
    if (kind == Kind::Sqlite) {
        QCOMPARE(value("Driver"), QStringLiteral("SQLite3"));
        QCOMPARE(value("Database"), databaseFile());
        // The same constant as the embedded database uses, so waiting for a lock takes equally
        // long through ODBC.
        QCOMPARE(value("Timeout"), QString::number(EmbeddedDatabase::BusyTimeoutMilliseconds));
        // Keeps the driver from creating a missing database file; the last test shows the effect.
        QCOMPARE(value("NoCreat"), QStringLiteral("1"));
    } else {
        QCOMPARE(value("Driver"), QStringLiteral("PostgreSQL Unicode"));
        QCOMPARE(value("Servername"), QStringLiteral("counter-1.shop.lan"));
        QCOMPARE(value("Port"), QStringLiteral("5433"));
        QCOMPARE(value("Database"), QStringLiteral("kelmora"));
        // The driver's own logs stay off whatever its system entry says:
        // they would hold the session in files every user can read.
        QCOMPARE(value("CommLog"), QStringLiteral("0"));
        QCOMPARE(value("Debug"), QStringLiteral("0"));
        // No mode was passed, and the host is not this computer.
        QCOMPARE(value("SSLmode"), QStringLiteral("require"));
    }
}

void TestDataSourceRegistry::serverConnectionsAreEncryptedByDefault_data()
{
    QTest::addColumn<QString>("host");
    // Empty means that the caller chose nothing and the mode follows from the host.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("this computer by name") << "localhost" << "" << "prefer";
    QTest::newRow("this computer by address") << "127.0.0.1" << "" << "prefer";
    QTest::newRow("this computer by IPv6") << "::1" << "" << "prefer";
    // A host that is a path names a socket folder on this machine, so it counts as local. With
    // prefer, the client tries encryption first and goes on without it if the server has none.
    QTest::newRow("a local socket") << "/var/run/postgresql" << "" << "prefer";
    QTest::newRow("the shop's server") << "shop-server" << "" << "require";
    // An address in a private network is still another computer, so encryption is required.
    QTest::newRow("an address elsewhere") << "192.168.1.20" << "" << "require";
    QTest::newRow("chosen: verified") << "shop-server" << "verify-full" << "verify-full";
    // An explicit choice wins over the default in both directions, stricter above and looser here.
    QTest::newRow("chosen: off") << "localhost" << "disable" << "disable";
}

void TestDataSourceRegistry::serverConnectionsAreEncryptedByDefault()
{
    QFETCH(QString, host);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    KELMORA_VERIFY_OK(DataSourceRegistration::registerPostgreSQL(
        QLatin1String(Name), host, 5432, QStringLiteral("kelmora"),
        QLatin1String(DataSourceRegistry::PostgreSQLDriverName), chosen));
    QCOMPARE(DataSourceRegistry::value(QLatin1String(Name), QStringLiteral("SSLmode")), written);
}

void TestDataSourceRegistry::unknownSslModeIsRefused()
{
    QVERIFY(!DataSourceRegistration::registerPostgreSQL(QLatin1String(Name), QStringLiteral("shop-server"), 5432,
                                                        QStringLiteral("kelmora"),
                                                        QLatin1String(DataSourceRegistry::PostgreSQLDriverName),
                                                        QStringLiteral("sometimes"))
                 .ok());
    // The mode is checked before anything is written, so a refusal leaves no half-made section.
    QVERIFY(!DataSourceRegistry::exists(QLatin1String(Name)));
}

void TestDataSourceRegistry::unwritableNamesAndValuesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("databaseFile");

    const QString file = QStringLiteral("/srv/kelmora/shop.db");
    QTest::newRow("empty name") << QString() << file;
    QTest::newRow("blank before the name") << QStringLiteral(" kelmora") << file;
    // The header would read [kel]mora] and end at the first bracket, giving the source another
    // name.
    QTest::newRow("bracket in the name") << QStringLiteral("kel]mora") << file;
    QTest::newRow("line break in the name") << QStringLiteral("kel\nmora") << file;
    // ODBC allows 32 characters in a data source name, and this is one more.
    QTest::newRow("name longer than unixODBC takes") << QString(33, QLatin1Char('k')) << file;
    // Written as it is, this value would put a line [b] into the file and so begin a section of
    // its own.
    QTest::newRow("line break in the file name") << QStringLiteral("kelmora") << QStringLiteral("/srv/a\n[b]\nc.db");
    QTest::newRow("empty file name") << QStringLiteral("kelmora") << QString();
}

void TestDataSourceRegistry::unwritableNamesAndValuesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, databaseFile);

    QVERIFY(!DataSourceRegistration::registerSqlite(name, databaseFile).ok());
    // Refused input must not even leave an empty user file behind.
    QVERIFY(!QFile::exists(userFile()));
}

// The options written into the data source are the ones the data layer
// relies on: plain column names and numbers that come back as numbers.
void TestDataSourceRegistry::registeredSqliteSourceServesTheShopTables()
{
    const Outcome created = ShopSetup::createEmbeddedFile(databaseFile());
    QVERIFY2(created.ok(), qPrintable(created.error().description));
    const Outcome registered = DataSourceRegistration::registerSqlite(QStringLiteral("shop"), databaseFile());
    QVERIFY2(registered.ok(), qPrintable(registered.error().description));

    // Declared before the queries, so that it is destroyed after them and can remove the
    // connection.
    ProbeConnectionScope connection(QStringLiteral("shop"));
    QVERIFY2(connection.opened, qPrintable(connection.database.lastError().text()));
    QSqlQuery insert(connection.database);
    QVERIFY(insert.prepare(QStringLiteral("insert into customer (cust_name, price) values (?, ?)")));
    // Letters from several scripts, some beyond Latin-1, must come back unchanged. The prices 1
    // and 2 give the sum of 3 checked at the end.
    for (const auto& [name, price] : {std::pair{u"Zoë Çağlar", 1.0}, std::pair{u"₹ 日本", 2.0}}) {
        // The statement is prepared once. After each exec, Qt starts counting the bound values
        // from the first placeholder again.
        insert.addBindValue(QString::fromUtf16(name));
        insert.addBindValue(price);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }

    // Forward only, as the data layer reads its snapshots.
    QSqlQuery select(connection.database);
    select.setForwardOnly(true);
    QVERIFY2(select.exec(QStringLiteral("select * from customer")), qPrintable(select.lastError().text()));
    const TableSpec* customer = Schema::table(u"customer");
    QVERIFY(customer);
    // The columns must come in the schema's number and order and under their bare names, with no
    // table name in front.
    QCOMPARE(select.record().count(), qsizetype(customer->columns.size()));
    for (qsizetype i = 0; i < qsizetype(customer->columns.size()); ++i)
        QCOMPARE(select.record().fieldName(int(i)), QLatin1String(customer->columns[i].name));
    QVERIFY(select.next());
    QCOMPARE(select.value(QStringLiteral("cust_name")).toString(), QStringLiteral("Zoë Çağlar"));
    QVERIFY(select.next());
    QCOMPARE(select.value(QStringLiteral("cust_name")).toString(), QStringLiteral("₹ 日本"));
    // The driver steps through one statement at a time and reads any other
    // in a way that types numbers differently, so the read ends here.
    select.finish();

    QSqlQuery sum(connection.database);
    sum.setForwardOnly(true);
    QVERIFY(sum.exec(QStringLiteral("select sum(price), count(*) from customer")) && sum.next());
    QVERIFY2(sum.value(0).metaType().id() != QMetaType::QString, sum.value(0).metaType().name());
    QCOMPARE(sum.value(0).toDouble(), 3.0);
    bool whole = false;
    // whole tells whether the conversion succeeded; the value alone would be 0 on failure.
    QCOMPARE(sum.value(1).toLongLong(&whole), 2);
    QVERIFY(whole);
}

void TestDataSourceRegistry::registeredSqliteSourceFailsWhenTheFileIsGone()
{
    // Registering does not need the database file to exist. Its absence shows only when the source
    // is opened.
    const Outcome registered = DataSourceRegistration::registerSqlite(QStringLiteral("shop"), databaseFile());
    QVERIFY2(registered.ok(), qPrintable(registered.error().description));

    ProbeConnectionScope connection(QStringLiteral("shop"));

    QVERIFY(!connection.opened);
    // The failed open must not leave an empty database behind, which a later start could take for
    // the shop's.
    QVERIFY(!QFile::exists(databaseFile()));
}

KELMORA_TEST_MAIN_CORE(TestDataSourceRegistry)

#include "tst_datasourceregistry.moc"
