/*
 * Runs the creation of a new shop database from start to finish: accepting or generating the first
 * password, building the file through the ODBC driver, and keeping the password as a hash. Tests
 * that need a database let ShopSetup create it and then look at the result over a connection of
 * their own. That connection has one fixed name in Qt's list of connections, so cleanup() must
 * drop it before the next test registers it again and before the folder goes. The password
 * checking and generating tests touch no database.
 */
#include "passwordhash.h"
#include "schema.h"
#include "shopsetup.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The first-run steps on the real SQLite ODBC driver, each test in a fresh
// temporary folder.
class TestShopSetup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstPasswordIsTrimmedAndFitsTheLogOnBox_data();
    void firstPasswordIsTrimmedAndFitsTheLogOnBox();
    void generatedPasswordsAreTwelveUnmistakableCharacters();
    void newDatabaseHoldsTheTablesAndOnlyTheHash();
    void existingFileIsLeftByteForByte();
    void storedPasswordIsNeverReplaced();
    void failedCreationLeavesNoFile();

private:
    // Only names the path. The file is absent until a test or ShopSetup creates it.
    QString databaseFile() const { return m_folder->filePath(QStringLiteral("shop.db")); }
    QSqlDatabase openDatabase();

    std::unique_ptr<QTemporaryDir> m_folder;
};

namespace {
constexpr const char* ProbeConnection = "tst-shopsetup";
constexpr const char* Driver = "SQLite3";
// Both cases and the digits without I, O, l, o, 0 and 1, which are easily confused when read from
// paper or screen.
constexpr QStringView Unmistakable = u"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";

// Returns a value, so QVERIFY cannot be used here. qFatal ends the whole run instead, which keeps
// an unreadable table from passing for an empty one.
QStringList securityRows(QSqlDatabase& database)
{
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("select password from security")))
        qFatal("security cannot be read: %s", qPrintable(query.lastError().text()));
    QStringList rows;
    while (query.next())
        rows << query.value(0).toString();
    return rows;
}
}  // namespace

void TestShopSetup::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestShopSetup::cleanup()
{
    // Tests that never called openDatabase() have no such connection to drop.
    if (QSqlDatabase::contains(QLatin1String(ProbeConnection))) {
        // Passing false keeps Qt from reopening a closed connection just to close it. The
        // temporary handle is gone by the next statement, as removeDatabase() requires.
        QSqlDatabase::database(QLatin1String(ProbeConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(ProbeConnection));
    }
    // Comes last because deleting the folder can fail on Windows while the database file in it is
    // still open.
    m_folder.reset();
}

QSqlDatabase TestShopSetup::openDatabase()
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QLatin1String(ProbeConnection));
    // NoCreat=1 stops the driver from making an empty file when none exists, so a database that
    // was not created shows up as a failed open.
    database.setDatabaseName(
        QStringLiteral("DRIVER={%1};Database=%2;NoCreat=1").arg(QLatin1String(Driver), databaseFile()));
    if (!database.open())
        qWarning("the test database does not open: %s", qPrintable(database.lastError().text()));
    return database;
}

void TestShopSetup::firstPasswordIsTrimmedAndFitsTheLogOnBox_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("stored");

    QTest::newRow("plain") << QStringLiteral("Counter7") << true << QStringLiteral("Counter7");
    QTest::newRow("blanks around") << QStringLiteral("  my shop 1 ") << true << QStringLiteral("my shop 1");
    QTest::newRow("twelve characters") << QStringLiteral("abcdefghijkl") << true << QStringLiteral("abcdefghijkl");
    // Fourteen characters as given, twelve once trimmed: the limit applies to the trimmed text.
    QTest::newRow("twelve after trimming") << QStringLiteral(" abcdefghijkl ") << true
                                           << QStringLiteral("abcdefghijkl");
    QTest::newRow("letters beyond ASCII") << QStringLiteral("Çağlar₹") << true << QStringLiteral("Çağlar₹");
    QTest::newRow("thirteen characters") << QStringLiteral("abcdefghijklm") << false << QString();
    QTest::newRow("blanks only") << QStringLiteral("   ") << false << QString();
    QTest::newRow("empty") << QString() << false << QString();
}

void TestShopSetup::firstPasswordIsTrimmedAndFitsTheLogOnBox()
{
    QFETCH(QString, given);
    QFETCH(bool, accepted);
    QFETCH(QString, stored);

    const Result<QString> checked = ShopSetup::checkedPassword(given);

    QCOMPARE(checked.ok(), accepted);
    if (accepted)
        QCOMPARE(checked.value(), stored);
    else
        QCOMPARE(checked.error().number, ErrorNumber::InvalidArgument);
}

void TestShopSetup::generatedPasswordsAreTwelveUnmistakableCharacters()
{
    // The alphabet gives 56^12 possible passwords, so a repeat within 200 evenly drawn ones points
    // to a broken generator, not to chance.
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString password = ShopSetup::generatePassword();
        QCOMPARE(password.size(), ShopSetup::MaxPasswordLength);
        for (const QChar c : password)
            QVERIFY2(Unmistakable.contains(c), qPrintable(password));
        QVERIFY(ShopSetup::checkedPassword(password).ok());
        seen.insert(password);
    }
    QCOMPARE(seen.size(), 200);
}

void TestShopSetup::newDatabaseHoldsTheTablesAndOnlyTheHash()
{
    const Outcome created = ShopSetup::createEmbeddedDatabase(databaseFile(), QStringLiteral("Counter7"),
                                                              QLatin1String(Driver));
    QVERIFY2(created.ok(), qPrintable(created.error().description));

    QSqlDatabase database = openDatabase();
    QVERIFY(database.isOpen());
    QVERIFY(ShopSetup::hasShopTables(database));
    // Looks up each table of the schema by name, independently of the answer hasShopTables()
    // gives.
    for (const TableSpec& table : Schema::tables())
        QVERIFY2(database.tables().contains(QLatin1String(table.name)), table.name);
    const QStringList rows = securityRows(database);
    QCOMPARE(rows.size(), 1);
    QVERIFY(PasswordHash::isHash(rows.first()));
    QVERIFY(!rows.first().contains(QStringLiteral("Counter7")));
    QVERIFY(PasswordHash::matches(rows.first(), QStringLiteral("Counter7")));
    // Differs only in the case of the first letter, so matching must be case-sensitive.
    QVERIFY(!PasswordHash::matches(rows.first(), QStringLiteral("counter7")));
}

void TestShopSetup::existingFileIsLeftByteForByte()
{
    const QByteArray content = "not a database, but the shop's own file";
    {
        // The inner scope closes the file, and so flushes it, before the creation is attempted.
        QFile file(databaseFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QVERIFY(!ShopSetup::createEmbeddedDatabase(databaseFile(), QStringLiteral("Counter7"), QLatin1String(Driver)).ok());

    QFile file(databaseFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestShopSetup::storedPasswordIsNeverReplaced()
{
    QVERIFY(ShopSetup::createEmbeddedDatabase(databaseFile(), QStringLiteral("first"), QLatin1String(Driver)).ok());
    QSqlDatabase database = openDatabase();
    const QStringList before = securityRows(database);

    const Result<bool> stored = ShopSetup::storeFirstPassword(database, QStringLiteral("second"));

    QVERIFY2(stored.ok(), qPrintable(stored.outcome().error().description));
    // A successful result holding false means that nothing went wrong and nothing was stored.
    QVERIFY(!stored.value());
    QCOMPARE(securityRows(database), before);
}

void TestShopSetup::failedCreationLeavesNoFile()
{
    QVERIFY(!ShopSetup::createEmbeddedDatabase(databaseFile(), QStringLiteral("Counter7"),
                                               QStringLiteral("No Such ODBC Driver"))
                 .ok());

    QVERIFY(!QFile::exists(databaseFile()));
}

KELMORA_TEST_MAIN_CORE(TestShopSetup)

#include "tst_shopsetup.moc"
