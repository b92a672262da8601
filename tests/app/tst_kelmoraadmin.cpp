#include "passwordhash.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// kelmora-admin setup as the scripts run it, on a machine of its own: a home
// with empty XDG folders and ODBC files in a temporary folder.
class TestKelmoraAdmin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstSetupMakesEachPartAndSecondKeepsThem();
    void generatedPasswordIsPrintedOnceAndLogsOn();
    void dataSourceOfAnotherDatabaseIsKeptAndNoFileMade();
    void refusedPasswordWritesNothing_data();
    void refusedPasswordWritesNothing();

private:
    struct Run {
        int exitCode = -1;
        QString output;
    };
    Run setup(const QStringList& arguments = {}, const QString& initialPassword = QString());

    QString databaseFile() const { return m_folder->filePath(QStringLiteral("data/kelmora/kelmora.db")); }
    QString settingsFile() const { return m_folder->filePath(QStringLiteral("config/kelmora/kelmora.ini")); }
    QString userIni() const { return m_folder->filePath(QStringLiteral("odbc.ini")); }
    QStringList storedPasswords(const QString& file);

    QString m_admin;
    std::unique_ptr<QTemporaryDir> m_folder;
};

namespace {
constexpr const char* ProbeConnection = "tst-kelmoraadmin";
constexpr const char* ConnectionPassword = "58zephyrbox";

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
}  // namespace

void TestKelmoraAdmin::initTestCase()
{
    m_admin = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../kelmora-admin"));
    QVERIFY2(QFile::exists(m_admin), qPrintable(QStringLiteral("build kelmora-admin first: %1 is missing").arg(m_admin)));
}

void TestKelmoraAdmin::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("system")));
    QVERIFY(QFile::copy(TestDatabase::directory() + QStringLiteral("/odbcinst.ini"),
                        m_folder->filePath(QStringLiteral("system/odbcinst.ini"))));
}

void TestKelmoraAdmin::cleanup()
{
    if (QSqlDatabase::contains(QLatin1String(ProbeConnection))) {
        QSqlDatabase::database(QLatin1String(ProbeConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(ProbeConnection));
    }
    m_folder.reset();
}

TestKelmoraAdmin::Run TestKelmoraAdmin::setup(const QStringList& arguments, const QString& initialPassword)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("KELMORA_CONFIG"));
    environment.remove(QStringLiteral("KELMORA_INITIAL_PASSWORD"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder->filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("ODBCINI"), userIni());
    environment.insert(QStringLiteral("ODBCSYSINI"), m_folder->filePath(QStringLiteral("system")));
    if (!initialPassword.isNull())
        environment.insert(QStringLiteral("KELMORA_INITIAL_PASSWORD"), initialPassword);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(m_admin, QStringList{QStringLiteral("setup")} + arguments);
    if (!process.waitForFinished(120000))
        qWarning("kelmora-admin did not finish");
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAll())};
}

QStringList TestKelmoraAdmin::storedPasswords(const QString& file)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QLatin1String(ProbeConnection));
    database.setDatabaseName(QStringLiteral("DRIVER={SQLite3};Database=%1;NoCreat=1").arg(file));
    QStringList rows;
    if (!database.open()) {
        qWarning("%s does not open: %s", qPrintable(file), qPrintable(database.lastError().text()));
        return rows;
    }
    {
        QSqlQuery query(database);
        query.exec(QStringLiteral("select password from security"));
        while (query.next())
            rows << query.value(0).toString();
    }
    database.close();
    return rows;
}

void TestKelmoraAdmin::firstSetupMakesEachPartAndSecondKeepsThem()
{
    const Run first = setup({}, QStringLiteral(" Counter7 "));

    QVERIFY2(first.exitCode == 0, qPrintable(first.output));
    QVERIFY(!first.output.contains(QLatin1String(ConnectionPassword)));
    QVERIFY(!first.output.contains(QStringLiteral("Counter7")));
    const QStringList passwords = storedPasswords(databaseFile());
    QCOMPARE(passwords.size(), 1);
    QVERIFY(PasswordHash::isHash(passwords.first()));
    QVERIFY(PasswordHash::matches(passwords.first(), QStringLiteral("Counter7")));

    const QSettings dataSources(userIni(), QSettings::IniFormat);
    QCOMPARE(dataSources.value(QStringLiteral("kelmora/Driver")).toString(), QStringLiteral("SQLite3"));
    QCOMPARE(dataSources.value(QStringLiteral("kelmora/Database")).toString(), databaseFile());
    const QSettings settings(settingsFile(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("connection/data_source")).toString(), QStringLiteral("kelmora"));
    QCOMPARE(settings.value(QStringLiteral("connection/user")).toString(), QStringLiteral("admin"));
    QCOMPARE(settings.value(QStringLiteral("connection/password")).toString(), QLatin1String(ConnectionPassword));
    QCOMPARE(QFile::permissions(settingsFile()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());

    const QByteArray database = contentOf(databaseFile());
    const QByteArray sources = contentOf(userIni());
    const QByteArray settingsText = contentOf(settingsFile());
    const Run second = setup({}, QStringLiteral("Other1"));

    QVERIFY2(second.exitCode == 0, qPrintable(second.output));
    QCOMPARE(second.output.count(QStringLiteral("left as it is")), 3);
    QCOMPARE(contentOf(databaseFile()), database);
    QCOMPARE(contentOf(userIni()), sources);
    QCOMPARE(contentOf(settingsFile()), settingsText);
}

void TestKelmoraAdmin::generatedPasswordIsPrintedOnceAndLogsOn()
{
    const Run first = setup();

    QVERIFY2(first.exitCode == 0, qPrintable(first.output));
    static const QRegularExpression line(QStringLiteral("^The first shop password is: (\\S+)$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch printed = line.match(first.output);
    QVERIFY2(printed.hasMatch(), qPrintable(first.output));
    const QStringList passwords = storedPasswords(databaseFile());
    QCOMPARE(passwords.size(), 1);
    QVERIFY(PasswordHash::matches(passwords.first(), printed.captured(1)));

    const Run second = setup();
    QVERIFY2(second.exitCode == 0, qPrintable(second.output));
    QVERIFY(!second.output.contains(printed.captured(1)));
}

void TestKelmoraAdmin::dataSourceOfAnotherDatabaseIsKeptAndNoFileMade()
{
    const QByteArray server = "[kelmora]\nDriver=PostgreSQL Unicode\nServername=db\nDatabase=shop\n";
    {
        QFile file(userIni());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(server);
    }

    const Run run = setup();

    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(!QFile::exists(databaseFile()));
    QVERIFY(!run.output.contains(QStringLiteral("password is")));
    QCOMPARE(contentOf(userIni()), server);
    QVERIFY(QFile::exists(settingsFile()));

    // Asked for by name, the file is made all the same; the data source stays.
    const QString named = m_folder->filePath(QStringLiteral("named.db"));
    const Run asked = setup({QStringLiteral("--database"), named}, QStringLiteral("Counter7"));
    QVERIFY2(asked.exitCode == 0, qPrintable(asked.output));
    QCOMPARE(storedPasswords(named).size(), 1);
    QCOMPARE(contentOf(userIni()), server);
}

void TestKelmoraAdmin::refusedPasswordWritesNothing_data()
{
    QTest::addColumn<QString>("initialPassword");

    QTest::newRow("longer than the log-on box") << QStringLiteral("abcdefghijklm");
    QTest::newRow("blanks only") << QStringLiteral("   ");
}

void TestKelmoraAdmin::refusedPasswordWritesNothing()
{
    QFETCH(QString, initialPassword);

    const Run run = setup({}, initialPassword);

    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.output.contains(QStringLiteral("KELMORA_INITIAL_PASSWORD")));
    QVERIFY(!QFile::exists(databaseFile()));
    QVERIFY(!QFile::exists(settingsFile()));
    QVERIFY(!QFile::exists(userIni()));
}

KELMORA_TEST_MAIN_CORE(TestKelmoraAdmin)

#include "tst_kelmoraadmin.moc"
