/*
 * Starts the built kelmora-admin and kelmora executables as child processes and judges them by
 * exit status, printed lines and what they leave on disk or in the database. Before a test
 * function runs, init() recreates the test database and makes a temporary folder. A child then
 * sees either an environment pointing into that folder, through privateMachine(), or the test
 * process's own, through admin(). The results are read back through TestDatabase, or through a
 * separate ODBC connection when the database is a file the child made. The log-on and password
 * dialogs run inside the test process instead, with MessageRecorder holding what they report.
 */
#include "datasourceregistry.h"
#include "frmlogin.h"
#include "frmpassword.h"
#include "kelmoraversion.h"
#include "messagerecorder.h"
#include "passwordhash.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <csignal>
#include <sys/resource.h>

// How a program is started: standard error in the output or apart, and what
// the started process does to itself before the program runs.
struct Launch {
    // Merged channels put error messages among the other lines of Run::output, and Run::errors
    // then stays empty. A test that needs to know which stream a line came from asks for
    // SeparateChannels.
    QProcess::ProcessChannelMode channels = QProcess::MergedChannels;
    // Runs in the child after it has split off and before the program is loaded, so limits and
    // signal settings made here reach the program while the test process keeps its own. An empty
    // function installs nothing.
    std::function<void()> inChild;
};

// The two programs as people and scripts start them. kelmora-admin setup runs
// on a machine of its own (a home with empty XDG folders and ODBC files in a
// temporary folder); check and widen-password run on the test's data source,
// whose database each test shapes as a shop's own might be.
class TestKelmoraAdmin : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, and init and cleanup around every test function and every
    // data row. A row can therefore rely on a fresh database and an empty folder, and on nothing a
    // former row left.
    void initTestCase();
    void init();
    void cleanup();

    void firstSetupMakesEachPartAndSecondKeepsThem();
    void generatedPasswordIsPrintedOnceAndLogsOn();
    void dataSourceOfAnotherDatabaseIsKeptAndNoFileMade();
    // Qt Test pairs a slot ending in _data with the slot of the same name without it: the first
    // fills the table, the second runs once for each row. Renaming one without the other breaks
    // the pair.
    void refusedPasswordWritesNothing_data();
    void refusedPasswordWritesNothing();
    void databasePathTheDriverCannotOpenWritesNothing_data();
    void databasePathTheDriverCannotOpenWritesNothing();
    void setupMakesTheDatabaseItsOwnersAloneAndCheckWarnsOtherwise();

    void checkNamesWhatTheProgramMisses_data();
    void checkNamesWhatTheProgramMisses();
    void checkNamesWhatActsOnTheTables_data();
    void checkNamesWhatActsOnTheTables();
    void setupKeepsTheTablesOfAnExistingShopDatabase();
    void narrowPasswordColumnStillLogsOnAndCheckSaysSo();
    void widenPasswordAsksThenThePasswordChanges();
    void firstStartWithoutDataSourceSaysToRunSetup();

    void programsAnswerHelpAndVersion_data();
    void programsAnswerHelpAndVersion();
    void commandRefusesAnOptionItDoesNotTake_data();
    void commandRefusesAnOptionItDoesNotTake();
    void optionOfAnotherCommandDoesNothingToTheShop_data();
    void optionOfAnotherCommandDoesNothingToTheShop();
    void settingsFileNotTakenIsAFailureAndLeftForTheNextSetup();
    void serverSetupConnectsWithAPasswordOfConnectionTextSigns();
    void programWithoutDisplayEndsWithStatus_data();
    void programWithoutDisplayEndsWithStatus();
    void programsRunWithoutCoreDumps();

private:
    struct Run {
        // A child ended by a signal is reported as -1, which no test expects; the tests compare
        // with 0, 1 and 2.
        int exitCode = -1;
        QString output;
        QString errors;  // standard error, when kept apart from the output
        // Empty parts are dropped, so the line break at the end of the output yields no last empty
        // line: "a\n\nb\n" gives "a" and "b". The tests that look at the last line for the verdict
        // depend on it.
        QStringList lines() const { return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
        QStringList errorLines() const { return errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    };
    // The private machine's environment for the set-up.
    QProcessEnvironment privateMachine(const QString& initialPassword = QString()) const;
    // Static, so it knows nothing of the temporary folder: the caller chooses the program and the
    // whole environment.
    static Run start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                     const QByteArray& input = {}, const Launch& launch = {});
    // The folder lives until cleanup(), so a second call in the same test meets the machine as the
    // first call left it.
    Run setup(const QStringList& arguments = {}, const QString& initialPassword = QString());
    // kelmora-admin on the test's own data source and settings.
    Run admin(const QStringList& arguments, const QByteArray& input = {}) const;
    // Replaces the security table by one with a password column of the
    // given type, holding the given password in clear.
    static void makeSecurityTable(const QString& columnType, const QString& password);
    // Judges by the whole recorder, so a message left over from an earlier step makes it return
    // false as well.
    static bool logOnWith(const QString& typed, MessageRecorder& recorder);
    static void changePassword(const QString& oldPassword, const QString& newPassword);

    // These three paths must agree with the variables set in privateMachine(): XDG_DATA_HOME is
    // "data", XDG_CONFIG_HOME is "config" and ODBCINI is userIni(). If one side changes alone, the
    // checks that a file does not exist would pass without proving anything.
    QString databaseFile() const { return m_folder->filePath(QStringLiteral("data/kelmora/kelmora.db")); }
    QString settingsFile() const { return m_folder->filePath(QStringLiteral("config/kelmora/kelmora.ini")); }
    QString userIni() const { return m_folder->filePath(QStringLiteral("odbc.ini")); }
    // Returns an empty list when the file cannot be opened, so callers check the size before they
    // take the first row.
    QStringList storedPasswords(const QString& file);

    // Absolute paths of the two executables, set once in initTestCase() and used by every test
    // afterwards.
    QString m_admin;
    QString m_program;
    // Made in init() and reset in cleanup(). Destroying the QTemporaryDir deletes the folder with
    // its content. The path helpers dereference the pointer, so they can be called between those
    // two points but not from a _data function, which runs before init().
    std::unique_ptr<QTemporaryDir> m_folder;
};

namespace {
// A connection name of its own, so that opening a file made by setup does not replace the default
// connection or another one in Qt's list.
constexpr const char* ProbeConnection = "tst-kelmoraadmin";
// What setup is expected to write as connection/password in the settings file. The same text must
// not turn up in anything setup prints.
constexpr const char* ConnectionPassword = "58zephyrbox";

const char* const WidenCommand = "kelmora-admin widen-password";

// A macro, so that the skip leaves the test function itself.
#define SKIP_UNLESS_EMBEDDED()                                                       \
    do {                                                                             \
        if (TestDatabase::engine() != Engine::SQLite)                                \
            QSKIP("the same on every engine: run with the SQLite data source");      \
    } while (false)

// Reads through the test's own data source, not from a database file in the temporary folder;
// storedPasswords() is for those.
QString storedPassword()
{
    return TestDatabase::scalar(QStringLiteral("select password from security")).toString();
}

// A missing or unreadable file gives the same empty array as an empty file. Comparing two results
// therefore shows that a file is unchanged only after something else has shown that it exists.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
}  // namespace

// Takes the executables from the folder above the test program's own, whatever the current
// directory is. A failure here stops the run before the first test, with a message saying which
// program to build.
void TestKelmoraAdmin::initTestCase()
{
    m_admin = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../kelmora-admin"));
    m_program = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../kelmora"));
    QVERIFY2(QFile::exists(m_admin), qPrintable(QStringLiteral("build kelmora-admin first: %1 is missing").arg(m_admin)));
    QVERIFY2(QFile::exists(m_program), qPrintable(QStringLiteral("build kelmora first: %1 is missing").arg(m_program)));
}

// Also run before each data row. The folder starts with nothing but "system", which lets later
// checks take any other entry as something the child made.
void TestKelmoraAdmin::init()
{
    TestDatabase::recreate();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("system")));
    // The copied driver list is what the children see through ODBCSYSINI. Without it the driver
    // manager would find no driver by name in the private environment, and setup would fail for a
    // reason no test is about.
    QVERIFY(QFile::copy(TestDatabase::directory() + QStringLiteral("/odbcinst.ini"),
                        m_folder->filePath(QStringLiteral("system/odbcinst.ini"))));
}

// Runs after a failing test too, since a failed QVERIFY or QCOMPARE merely returns from the test
// function.
void TestKelmoraAdmin::cleanup()
{
    // The probe connection is removed here and not in storedPasswords(), where a local
    // QSqlDatabase still refers to it; Qt wants no handle left when a connection is removed. The
    // argument false fetches the connection without opening it again, and that temporary handle is
    // gone before the next statement.
    if (QSqlDatabase::contains(QLatin1String(ProbeConnection))) {
        QSqlDatabase::database(QLatin1String(ProbeConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(ProbeConnection));
    }
    // Last, so that the database file is closed before its folder is deleted.
    m_folder.reset();
}

// Begins with the inherited environment, so the programs still find what they need to run, and
// then replaces the parts that decide where settings, data and data sources are kept.
QProcessEnvironment TestKelmoraAdmin::privateMachine(const QString& initialPassword) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed rather than set to nothing, so that a value from the calling shell or from the test
    // process does not reach the child. The test of the generated password depends on
    // KELMORA_INITIAL_PASSWORD being unset.
    environment.remove(QStringLiteral("KELMORA_CONFIG"));
    environment.remove(QStringLiteral("KELMORA_INITIAL_PASSWORD"));
    environment.remove(QStringLiteral("ODBCINSTINI"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder->filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("ODBCINI"), userIni());
    environment.insert(QStringLiteral("ODBCSYSINI"), m_folder->filePath(QStringLiteral("system")));
    // Tests for null, not for empty: the default argument leaves the variable unset, while any
    // string actually given is passed on as it is, including one made of blanks.
    if (!initialPassword.isNull())
        environment.insert(QStringLiteral("KELMORA_INITIAL_PASSWORD"), initialPassword);
    return environment;
}

// Runs a program to its end and gathers its result. The environment, the channels and the child
// modifier are set before start(), because they take effect when the child is created.
TestKelmoraAdmin::Run TestKelmoraAdmin::start(const QString& program, const QStringList& arguments,
                                              const QProcessEnvironment& environment, const QByteArray& input,
                                              const Launch& launch)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(launch.channels);
    if (launch.inChild)
        process.setChildProcessModifier(launch.inChild);
    process.start(program, arguments);
    // The input is buffered by QProcess and handed over while waitForFinished() runs. Closing the
    // channel afterwards lets the child read what was written and then the end of input, so a
    // program that asks a question does not wait for a person.
    process.write(input);
    process.closeWriteChannel();
    // Waits at most 120000 ms, two minutes, and leaves a warning naming the program in the test
    // log if that was not enough.
    if (!process.waitForFinished(120000))
        qWarning("%s did not finish", qPrintable(program));
    // With merged channels the child's standard error has already arrived in the standard output,
    // so there is nothing to read separately.
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAllStandardOutput()),
               launch.channels == QProcess::MergedChannels ? QString() : QString::fromUtf8(process.readAllStandardError())};
}

// The command word comes first and the options after it, as in "setup --database FILE".
TestKelmoraAdmin::Run TestKelmoraAdmin::setup(const QStringList& arguments, const QString& initialPassword)
{
    return start(m_admin, QStringList{QStringLiteral("setup")} + arguments, privateMachine(initialPassword));
}

// The child inherits the test process's environment unchanged, so it works on the same database
// that TestDatabase reads and changes.
TestKelmoraAdmin::Run TestKelmoraAdmin::admin(const QStringList& arguments, const QByteArray& input) const
{
    return start(m_admin, arguments, QProcessEnvironment::systemEnvironment(), input);
}

// Replaces the table made by TestDatabase::recreate(). The column type is put into the statement
// text, because a type cannot be bound as a parameter; the password is bound. With "varchar(12)"
// the second column is declared "password varchar(12)".
void TestKelmoraAdmin::makeSecurityTable(const QString& columnType, const QString& password)
{
    TestDatabase::exec(QStringLiteral("drop table security"));
    TestDatabase::exec(QStringLiteral("create table security (security_id integer primary key, password %1)").arg(columnType));
    // The key is given explicitly, because a plain integer primary key does not number itself on
    // PostgreSQL.
    TestDatabase::exec(QStringLiteral("insert into security (security_id, password) values (1, ?)"), {password});
}

// Types into the real log-on dialog and presses its button. The result is true when the callback
// ran exactly once and the recorder holds no message at all.
bool TestKelmoraAdmin::logOnWith(const QString& typed, MessageRecorder& recorder)
{
    int menusOpened = 0;
    frmLogin login([&] { ++menusOpened; });
    login.show();
    // The widgets are looked up by object name, so these names have to match the ones the dialog
    // gives them.
    login.findChild<QLineEdit*>(QStringLiteral("txtLoginPass"))->setText(typed);
    QTest::mouseClick(login.findChild<QPushButton*>(QStringLiteral("cmdLogin")), Qt::LeftButton);
    return menusOpened == 1 && recorder.messages.isEmpty();
}

// Returns nothing about success: callers look at the recorder for a refusal and at
// storedPassword() for the effect. The new password goes into both boxes, so a mismatch between
// them is never what is tested.
void TestKelmoraAdmin::changePassword(const QString& oldPassword, const QString& newPassword)
{
    auto* dialog = new frmPassword([] {});
    dialog->show();
    dialog->findChild<QLineEdit*>(QStringLiteral("txtOldPass"))->setText(oldPassword);
    dialog->findChild<QLineEdit*>(QStringLiteral("txtNewPass"))->setText(newPassword);
    dialog->findChild<QLineEdit*>(QStringLiteral("txtReEnterPass"))->setText(newPassword);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    delete dialog;
}

QStringList TestKelmoraAdmin::storedPasswords(const QString& file)
{
    // Adding a connection under a name already in use replaces the old one, so the function can be
    // called again within a test.
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QLatin1String(ProbeConnection));
    // NoCreat=1 keeps the driver from creating a missing file. Without it, looking into a database
    // that setup never made would create an empty one. The driver is named directly, so no data
    // source entry is needed.
    database.setDatabaseName(QStringLiteral("DRIVER={SQLite3};Database=%1;NoCreat=1").arg(file));
    QStringList rows;
    if (!database.open()) {
        qWarning("%s does not open: %s", qPrintable(file), qPrintable(database.lastError().text()));
        return rows;
    }
    {
        // The inner block destroys the query before the connection is closed, so no statement is
        // still open on it.
        QSqlQuery query(database);
        query.exec(QStringLiteral("select password from security"));
        while (query.next())
            rows << query.value(0).toString();
    }
    database.close();
    return rows;
}

// The first run must make the database, the data source and the settings file. The second must
// change none of them, even though it is given another password.
void TestKelmoraAdmin::firstSetupMakesEachPartAndSecondKeepsThem()
{
    SKIP_UNLESS_EMBEDDED();
    // Blanks around the password are dropped: " Counter7 " is given here, and the stored hash has
    // to match "Counter7".
    const Run first = setup({}, QStringLiteral(" Counter7 "));

    QVERIFY2(first.exitCode == 0, qPrintable(first.output));
    // Neither the connection password nor the shop password given by the caller may be repeated in
    // the output.
    QVERIFY(!first.output.contains(QLatin1String(ConnectionPassword)));
    QVERIFY(!first.output.contains(QStringLiteral("Counter7")));
    const QStringList passwords = storedPasswords(databaseFile());
    QCOMPARE(passwords.size(), 1);
    QVERIFY(PasswordHash::isHash(passwords.first()));
    QVERIFY(PasswordHash::matches(passwords.first(), QStringLiteral("Counter7")));

    // QSettings reads the file as sections and keys: "kelmora/Driver" is the entry Driver in the
    // section [kelmora].
    const QSettings dataSources(userIni(), QSettings::IniFormat);
    QCOMPARE(dataSources.value(QStringLiteral("kelmora/Driver")).toString(), QStringLiteral("SQLite3"));
    QCOMPARE(dataSources.value(QStringLiteral("kelmora/Database")).toString(), databaseFile());
    const QSettings settings(settingsFile(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("connection/data_source")).toString(), QStringLiteral("kelmora"));
    QCOMPARE(settings.value(QStringLiteral("connection/user")).toString(), QStringLiteral("admin"));
    QCOMPARE(settings.value(QStringLiteral("connection/password")).toString(), QLatin1String(ConnectionPassword));
    // The settings file holds the connection password. Masking leaves just the read bits of group
    // and others, and the result must be no bit at all.
    QCOMPARE(QFile::permissions(settingsFile()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());

    // The bytes are taken before the second run, so the comparisons below catch any rewriting,
    // even one that would keep the same values.
    const QByteArray database = contentOf(databaseFile());
    const QByteArray sources = contentOf(userIni());
    const QByteArray settingsText = contentOf(settingsFile());
    const Run second = setup({}, QStringLiteral("Other1"));

    QVERIFY2(second.exitCode == 0, qPrintable(second.output));
    // One line for each of the three parts: the database, the data source and the settings file.
    QCOMPARE(second.output.count(QStringLiteral("left as it is")), 3);
    QCOMPARE(contentOf(databaseFile()), database);
    QCOMPARE(contentOf(userIni()), sources);
    QCOMPARE(contentOf(settingsFile()), settingsText);
}

// Without an initial password setup makes one up. Its one appearance is in the output of the run
// that made the database, where the user has to read it.
void TestKelmoraAdmin::generatedPasswordIsPrintedOnceAndLogsOn()
{
    SKIP_UNLESS_EMBEDDED();
    const Run first = setup();

    QVERIFY2(first.exitCode == 0, qPrintable(first.output));
    // With the multiline option ^ and $ match at the ends of any line, so the sentence is found
    // among the other output. The group takes the characters up to the end of that line as the
    // password.
    static const QRegularExpression line(QStringLiteral("^The first shop password is: (\\S+)$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch printed = line.match(first.output);
    QVERIFY2(printed.hasMatch(), qPrintable(first.output));
    const QStringList passwords = storedPasswords(databaseFile());
    QCOMPARE(passwords.size(), 1);
    // Ties the printed text to the stored row: a password that was printed but not stored, or
    // stored differently, fails here.
    QVERIFY(PasswordHash::matches(passwords.first(), printed.captured(1)));

    const Run second = setup();
    QVERIFY2(second.exitCode == 0, qPrintable(second.output));
    // The second run keeps the database, and what is stored there matches the password without
    // being it, so there is nothing to print again.
    QVERIFY(!second.output.contains(printed.captured(1)));
}

// A data source entry that already points to a server must survive, and no SQLite database may
// appear beside it unless a path is named.
void TestKelmoraAdmin::dataSourceOfAnotherDatabaseIsKeptAndNoFileMade()
{
    SKIP_UNLESS_EMBEDDED();
    const QByteArray server = "[kelmora]\nDriver=PostgreSQL Unicode\nServername=db\nDatabase=shop\n";
    {
        // The block closes the file, so its content is on disk before setup starts and reads it.
        QFile file(userIni());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(server);
    }

    const Run run = setup();

    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // No database file and no password line: setup announces a first password only where it stores
    // one. The settings file is still written, as checked below.
    QVERIFY(!QFile::exists(databaseFile()));
    QVERIFY(!run.output.contains(QStringLiteral("password is")));
    QCOMPARE(contentOf(userIni()), server);
    QVERIFY(QFile::exists(settingsFile()));

    // Asked for by name, the file is made all the same; the data source stays.
    const QString named = m_folder->filePath(QStringLiteral("named.db"));
    const Run asked = setup({QStringLiteral("--database"), named}, QStringLiteral("Counter7"));
    QVERIFY2(asked.exitCode == 0, qPrintable(asked.output));
    // The named file is opened by its path, which works although the data source entry still names
    // the server.
    QCOMPARE(storedPasswords(named).size(), 1);
    QCOMPARE(contentOf(userIni()), server);
}

void TestKelmoraAdmin::refusedPasswordWritesNothing_data()
{
    QTest::addColumn<QString>("initialPassword");

    // The value has thirteen characters.
    QTest::newRow("longer than the log-on box") << QStringLiteral("abcdefghijklm");
    // Nothing remains of this one once the blanks at both ends are dropped.
    QTest::newRow("blanks only") << QStringLiteral("   ");
}

void TestKelmoraAdmin::refusedPasswordWritesNothing()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(QString, initialPassword);

    // The password has to be judged before anything is made. If it were judged later, a refused
    // run would leave a database or settings file that the next setup would keep as an existing
    // part.
    const Run run = setup({}, initialPassword);

    QCOMPARE(run.exitCode, 1);
    // The message names the variable, which tells a script's author where the refused value came
    // from.
    QVERIFY(run.output.contains(QStringLiteral("KELMORA_INITIAL_PASSWORD")));
    QVERIFY(!QFile::exists(databaseFile()));
    QVERIFY(!QFile::exists(settingsFile()));
    QVERIFY(!QFile::exists(userIni()));
}

void TestKelmoraAdmin::databasePathTheDriverCannotOpenWritesNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("refusal");
    // The %1 stays in the text. The rows are built before init() has made the folder, so the test
    // function fills in the full path.
    const QString unheld = QStringLiteral("kelmora-admin: The data source's Database \"%1\" cannot be written: it must "
                                          "not be empty, hold line breaks or begin or end with a blank.");
    // A semicolon separates the attributes of an ODBC connection text, so a path holding one would
    // be cut there: "shop;one/kelmora.db" would end after "shop".
    QTest::newRow("a semicolon") << "shop;one/kelmora.db"
                                 << "kelmora-admin: The SQLite driver cannot open a file whose path holds \";\": %1";
    // Written into an ini file, such a path would become two lines, "Database=...we ird" and
    // "Driver=/kelmora.db", and the second would be read as an entry of its own.
    QTest::newRow("a line break and an attribute") << "we ird\nDriver=/kelmora.db" << unheld;
    QTest::newRow("a carriage return") << "shop\r/kelmora.db" << unheld;
    // Distinct from the row's sibling cases in that the path is one line; the blank at its end is
    // what the refusal is about.
    QTest::newRow("a blank at the end") << "shop/kelmora.db " << unheld;
}

void TestKelmoraAdmin::databasePathTheDriverCannotOpenWritesNothing()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(QString, path);
    QFETCH(QString, refusal);
    const QString file = m_folder->filePath(path);

    const Run run = setup({QStringLiteral("--database"), file}, QStringLiteral("Counter7"));

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(refusal.arg(file)), qPrintable(run.output));
    // Lists hidden and special entries too. Finding "system" alone shows that not even the folder
    // meant to hold the database was created.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("system")});
}

// Setup leaves folders at mode 700 and files at 600. check then says nothing about a private
// database and warns, without failing, about one that others can read.
void TestKelmoraAdmin::setupMakesTheDatabaseItsOwnersAloneAndCheckWarnsOtherwise()
{
    SKIP_UNLESS_EMBEDDED();
    const Run first = setup({}, QStringLiteral("Counter7"));
    QVERIFY2(first.exitCode == 0, qPrintable(first.output));

    // On Unix, Qt reports the owner's rights twice, as Owner flags and as User flags for the
    // current user. An exact comparison needs both sets.
    const QFileDevice::Permissions ownerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    const QFileDevice::Permissions ownerFile =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    QCOMPARE(QFile::permissions(QFileInfo(databaseFile()).absolutePath()), ownerFolder);
    QCOMPARE(QFile::permissions(databaseFile()), ownerFile);
    QCOMPARE(QFile::permissions(QFileInfo(settingsFile()).absolutePath()), ownerFolder);
    QCOMPARE(QFile::permissions(settingsFile()), ownerFile);

    // Run in the same private environment, so check finds the database through the settings and
    // data source that setup wrote.
    const Run privateCheck = start(m_admin, {QStringLiteral("check")}, privateMachine());
    QVERIFY2(privateCheck.exitCode == 0, qPrintable(privateCheck.output));
    QVERIFY2(!privateCheck.output.contains(QStringLiteral("warning")), qPrintable(privateCheck.output));

    // Mode 644: the owner's rights stay and group and others may read.
    QVERIFY(QFile::setPermissions(databaseFile(), ownerFile | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const Run readable = start(m_admin, {QStringLiteral("check")}, privateMachine());
    // The exit status stays 0, as the database still serves the program; scripts that look at the
    // status alone are not stopped by the warning.
    QVERIFY2(readable.exitCode == 0, qPrintable(readable.output));
    // The path stands twice in the line, and a single arg() call replaces both places of %1.
    QVERIFY2(readable.lines().contains(QStringLiteral("warning: %1 can be read by other users of this computer; make "
                                                      "it the owner's alone with: chmod 600 %1")
                                           .arg(databaseFile())),
             qPrintable(readable.output));
}

void TestKelmoraAdmin::checkNamesWhatTheProgramMisses_data()
{
    // Each row gives the statements that reshape the complete database and the "missing" lines
    // expected afterwards. The expected lines must be in sorted order, because the test sorts what
    // it found before comparing.
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("complete") << QStringList() << QStringList();
    QTest::newRow("missing a column") << QStringList{QStringLiteral("alter table emp drop column overtime")}
                                      << QStringList{QStringLiteral("missing column emp.overtime")};
    QTest::newRow("missing a table") << QStringList{QStringLiteral("drop table monthly_expend")}
                                     << QStringList{QStringLiteral("missing table monthly_expend")};
    // The statements drop security first, yet its line is expected last: "missing column
    // customer.other3" sorts before "missing column customer.price", and both before "missing
    // table security".
    QTest::newRow("missing a table and two columns")
        << QStringList{QStringLiteral("drop table security"), QStringLiteral("alter table customer drop column price"),
                       QStringLiteral("alter table customer drop column other3")}
        << QStringList{QStringLiteral("missing column customer.other3"), QStringLiteral("missing column customer.price"),
                       QStringLiteral("missing table security")};
    // Another tool's tables: no surrogate keys, columns reordered, extra ones.
    QTest::newRow("without our own keys, with extra columns")
        << QStringList{QStringLiteral("drop table monthly_expend"),
                       QStringLiteral("create table monthly_expend (note varchar(20), tot_monthly_expend numeric(19,4), "
                                      "stationary numeric(19,4), maintain numeric(19,4), water_bill numeric(19,4), "
                                      "gas_bill numeric(19,4), phone_bill numeric(19,4), elect_bill numeric(19,4), "
                                      "printer numeric(19,4), hanger numeric(19,4), plastic_bag numeric(19,4), "
                                      "material numeric(19,4), \"date\" date)"),
                       QStringLiteral("drop table security"), QStringLiteral("create table security (password varchar(128))"),
                       QStringLiteral("alter table customer add column counter_no integer")}
        << QStringList();
}

void TestKelmoraAdmin::checkNamesWhatTheProgramMisses()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, problems);
    // Applied in the order given, which matters where a row drops a table and then creates it in
    // another shape.
    for (const QString& change : changes)
        TestDatabase::exec(change);
    // A shop's security table holds its password; an empty one is a problem of its own.
    if (!problems.contains(QStringLiteral("missing table security")))
        TestDatabase::exec(QStringLiteral("insert into security (password) values ('Counter7')"));

    const Run run = admin({QStringLiteral("check")});

    // Status 1 as soon as one part is missing, 0 for a complete database and for one that merely
    // has more columns or other keys.
    QCOMPARE(run.exitCode, problems.isEmpty() ? 0 : 1);
    QStringList named;
    for (const QString& line : run.lines()) {
        // Picks out the lines about missing parts; notes such as the one on the key used for
        // customer are checked separately below.
        if (line.startsWith(QLatin1String("missing ")))
            named << line;
    }
    named.sort();
    QCOMPARE(named, problems);
    QVERIFY2(run.lines().contains(QStringLiteral("customer: rows found by primary key receipt_no")), qPrintable(run.output));
    // A table that is not there gets no line on how its rows are found. The line break in the
    // searched text makes the table name begin a line.
    const bool hasExpenditures = !problems.contains(QStringLiteral("missing table monthly_expend"));
    QCOMPARE(run.output.contains(QStringLiteral("\nmonthly_expend: rows found by ")), hasExpenditures);
    // The verdict is the last line printed, and it has to agree with the exit status.
    QVERIFY2(run.lines().last().startsWith(problems.isEmpty() ? QStringLiteral("The database serves Kelmora DB.")
                                                              : QStringLiteral("The database does not serve Kelmora DB")),
             qPrintable(run.output));
}

void TestKelmoraAdmin::checkNamesWhatActsOnTheTables_data()
{
    // Names the one engine a row is for; rows meant for both engines leave it empty.
    QTest::addColumn<QString>("onlyOn");
    QTest::addColumn<QStringList>("sqliteChanges");
    QTest::addColumn<QStringList>("postgresChanges");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("problems");

    // The whole line is compared, including the advice, so a change of wording in the tool has to
    // be made here as well.
    const QString wipe = QStringLiteral("trigger wipe on customer: the database runs statements of its own whenever the "
                                        "program changes customer; drop it, or keep it with --allow-trigger wipe if the "
                                        "shop made it");
    const QStringList sqliteWipe{
        QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON customer BEGIN DELETE FROM emp; UPDATE customer SET price = 0; END")};
    // PostgreSQL keeps a trigger's statements in a function of their own, so the function is
    // created first. SQLite has them in the trigger itself.
    const QStringList postgresWipe{
        QStringLiteral("CREATE FUNCTION wipe_rows() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN DELETE FROM emp; UPDATE customer SET price = 0; RETURN NEW; END $$"),
        QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON customer FOR EACH ROW EXECUTE FUNCTION wipe_rows()")};
    const QString both;

    QTest::newRow("a trigger that empties emp") << both << sqliteWipe << postgresWipe << QStringList() << QStringList{wipe};
    QTest::newRow("the shop's own trigger, named")
        << both << sqliteWipe << postgresWipe << QStringList{QStringLiteral("--allow-trigger"), QStringLiteral("wipe")}
        << QStringList();
    // Allowing one name does not excuse a trigger of another: with "--allow-trigger audit" the
    // trigger wipe is still a problem.
    QTest::newRow("another trigger named than the one there")
        << both << sqliteWipe << postgresWipe << QStringList{QStringLiteral("--allow-trigger"), QStringLiteral("audit")}
        << QStringList{wipe};
    const QStringList foreignKey{QStringLiteral("CREATE TABLE branch (branch_id integer primary key)"),
                                 QStringLiteral("ALTER TABLE customer ADD COLUMN branch_id integer REFERENCES branch (branch_id)")};
    // PostgreSQL enforces a foreign key by internal triggers on the tables involved. They must not
    // be reported, or any shop with a reference of its own would fail the check.
    QTest::newRow("a foreign key's triggers are the engine's own") << both << foreignKey << foreignKey << QStringList()
                                                                    << QStringList();
    // After the rename the view bears the name emp and can be read like the table, so looking for
    // missing tables and columns would not reveal the change.
    const QStringList viewForTable{QStringLiteral("ALTER TABLE emp RENAME TO staff"),
                                   QStringLiteral("CREATE VIEW emp AS SELECT * FROM staff")};
    QTest::newRow("a view in a table's place")
        << both << viewForTable << viewForTable << QStringList()
        << QStringList{QStringLiteral("emp is a view, not a table: the program would read and write through it")};
    const QStringList otherView{QStringLiteral("CREATE VIEW busy_days AS SELECT order_date FROM customer")};
    // The name decides: a view that does not stand where one of the program's tables should be is
    // no problem.
    QTest::newRow("a view of another name") << both << otherView << otherView << QStringList() << QStringList();
    // Rules exist in PostgreSQL alone. The option that keeps one is the same as for a trigger.
    QTest::newRow("a rule") << QStringLiteral("postgresql") << QStringList()
                            << QStringList{QStringLiteral("CREATE RULE keep AS ON UPDATE TO customer DO ALSO DELETE FROM emp")}
                            << QStringList()
                            << QStringList{QStringLiteral("rule keep on customer: the database runs statements of its own "
                                                          "whenever the program changes customer; drop it, or keep it "
                                                          "with --allow-trigger keep if the shop made it")};
    // Virtual tables are particular to SQLite. Creating one with fts5 also creates several
    // ordinary tables that hold its data, and still just one line is expected.
    QTest::newRow("a virtual table") << QStringLiteral("sqlite")
                                     << QStringList{QStringLiteral("CREATE VIRTUAL TABLE notes USING fts5(body)")}
                                     << QStringList() << QStringList()
                                     << QStringList{QStringLiteral("virtual table notes: a table made by a module of the "
                                                                   "engine, which the shop's tables do not need; drop it")};
}

// What the database would run or read in the tables' place, named as a
// problem unless the shop names a trigger as its own.
void TestKelmoraAdmin::checkNamesWhatActsOnTheTables()
{
    QFETCH(QString, onlyOn);
    QFETCH(QStringList, sqliteChanges);
    QFETCH(QStringList, postgresChanges);
    QFETCH(QStringList, options);
    QFETCH(QStringList, problems);
    const bool onSqlite = TestDatabase::engine() == Engine::SQLite;
    // Skips a row written for the other engine before anything in the database has been changed.
    if (!onlyOn.isEmpty() && onlyOn != (onSqlite ? u"sqlite" : u"postgresql"))
        QSKIP("a case of the other engine");
    // A shop's security table holds its password; an empty one is a problem of its own.
    TestDatabase::exec(QStringLiteral("insert into security (password) values ('Counter7')"));
    for (const QString& change : onSqlite ? sqliteChanges : postgresChanges)
        TestDatabase::exec(change);

    const Run run = admin(QStringList{QStringLiteral("check")} + options);

    QCOMPARE(run.exitCode, problems.isEmpty() ? 0 : 1);
    // Matches either a line that begins with the kind of object, as in "trigger wipe on customer",
    // or one that begins with a name, as in "emp is a view, not a table". Remaining lines of the
    // output are ignored.
    static const QRegularExpression named(
        QStringLiteral("^(trigger|rule|virtual table) |^\\w+ is a (view|materialized view|foreign table), "));
    QStringList found;
    for (const QString& line : run.lines()) {
        if (named.match(line).hasMatch())
            found << line;
    }
    // Compared in the order printed; no row expects more than one line, so no sorting is needed.
    QCOMPARE(found, problems);
    QVERIFY2(run.lines().last().startsWith(problems.isEmpty() ? QStringLiteral("The database serves Kelmora DB.")
                                                              : QStringLiteral("The database does not serve Kelmora DB")),
             qPrintable(run.output));
}

// A shop database from before the set-up has a narrow column, a password in clear and a column of
// its own. Setup must succeed and leave all three.
void TestKelmoraAdmin::setupKeepsTheTablesOfAnExistingShopDatabase()
{
    makeSecurityTable(QStringLiteral("varchar(12)"), QStringLiteral("Counter7"));
    TestDatabase::exec(QStringLiteral("alter table customer add column counter_no integer"));
    TestDatabase::exec(QStringLiteral("insert into customer (cust_name, counter_no) values ('Ayesha', 2)"));

    Run run;
    if (TestDatabase::engine() == Engine::SQLite) {
        // On SQLite the data source of the test already names the file, so plain setup meets the
        // existing tables.
        run = admin({QStringLiteral("setup")});
    } else {
        const QString name = QStringLiteral("kelmora");
        // Host, port and database are read back from the test's data source entry, so that
        // setup-postgresql reaches the very database that was shaped above.
        run = admin({QStringLiteral("setup-postgresql"), QStringLiteral("--host"),
                     DataSourceRegistry::value(name, QStringLiteral("Servername")), QStringLiteral("--port"),
                     DataSourceRegistry::value(name, QStringLiteral("Port")), QStringLiteral("--database"),
                     DataSourceRegistry::value(name, QStringLiteral("Database"))});
        QVERIFY2(run.output.contains(QStringLiteral("The database holds the shop's tables already; they are left as they are.")),
                 qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("holds a password already")), qPrintable(run.output));
    }

    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(!run.output.contains(QStringLiteral("password is:")));
    QCOMPARE(TestDatabase::count(QStringLiteral("security")), 1);
    // The password is still in clear: setup does not turn it into a hash. That happens at the
    // log-on, where the column allows it.
    QCOMPARE(storedPassword(), QStringLiteral("Counter7"));
    QCOMPARE(TestDatabase::scalar(QStringLiteral("select counter_no from customer")).toInt(), 2);
    QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 1);
}

// Follows a shop whose password column is too short for a hash through the check, two log-ons and
// a password change. The two engines differ at nearly every step.
void TestKelmoraAdmin::narrowPasswordColumnStillLogsOnAndCheckSaysSo()
{
    makeSecurityTable(QStringLiteral("varchar(12)"), QStringLiteral("Counter7"));
    // PostgreSQL refuses a text longer than the declared varchar length, while SQLite ignores the
    // length. One flag therefore decides between a problem and a mere remark.
    const bool enforced = TestDatabase::engine() != Engine::SQLite;
    const QString width = QStringLiteral("security.password: declared width 12; a stored password needs %1 characters")
                              .arg(PasswordHash::length());

    const Run check = admin({QStringLiteral("check")});
    // The same width makes check fail where it is enforced and is just noted where it is not.
    QCOMPARE(check.exitCode, enforced ? 1 : 0);
    QVERIFY2(check.lines().contains(enforced ? width + QStringLiteral("; widen it with ") + QLatin1String(WidenCommand)
                                             : width + QStringLiteral(" (this engine keeps longer texts all the same)")),
             qPrintable(check.output));

    // The log-on accepts the password kept in clear; where the hash does not
    // fit, the clear text stays and the next log-on works the same.
    MessageRecorder recorder;
    // The blank typed before the password is dropped, as it is for the password given to setup.
    QVERIFY(logOnWith(QStringLiteral(" Counter7"), recorder));
    // Where longer texts fit, the first log-on has replaced the clear password by its hash; where
    // they do not, the clear one is still there.
    QCOMPARE(PasswordHash::isHash(storedPassword()), !enforced);
    // matches() takes a stored password in either form, so the same check holds for both engines.
    QVERIFY(PasswordHash::matches(storedPassword(), QStringLiteral("Counter7")));
    // Repeats the log-on against what the first one left: the hash on SQLite, the clear text on
    // PostgreSQL.
    QVERIFY(logOnWith(QStringLiteral("Counter7"), recorder));

    changePassword(QStringLiteral("Counter7"), QStringLiteral("Laundry9"));
    if (enforced) {
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages.first().text,
                 QStringLiteral("6:\r\nThe password column of the security table holds at most 12 characters, and the "
                                "program stores the password as a hash of %1. Run kelmora-admin widen-password, then "
                                "change the password again.")
                     .arg(PasswordHash::length()));
        // The refused change leaves the old password whole, so the shop can still log on with it.
        QCOMPARE(storedPassword(), QStringLiteral("Counter7"));
    } else {
        QCOMPARE(recorder.messages.size(), 0);
        QVERIFY(PasswordHash::matches(storedPassword(), QStringLiteral("Laundry9")));
    }
    // Neither the log-ons nor the change may add a second row to the table.
    QCOMPARE(TestDatabase::count(QStringLiteral("security")), 1);
}

void TestKelmoraAdmin::widenPasswordAsksThenThePasswordChanges()
{
    makeSecurityTable(QStringLiteral("varchar(12)"), QStringLiteral("Counter7"));
    // SQLite does not enforce the width, so the command has nothing to do and says so with status
    // 0. The rest of the test is about a server.
    if (TestDatabase::engine() == Engine::SQLite) {
        const Run run = admin({QStringLiteral("widen-password")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.contains(QStringLiteral("nothing to widen")), qPrintable(run.output));
        return;
    }

    // Answers the question with no. The input comes through a pipe and is not echoed, which is why
    // the question and "Nothing was changed." are expected on one line.
    const Run declined = admin({QStringLiteral("widen-password")}, "n\n");
    QCOMPARE(declined.exitCode, 1);
    QVERIFY2(declined.output.contains(QStringLiteral("Declare security.password as VARCHAR(255)? The stored password is "
                                                     "kept. [y/N] Nothing was changed.")),
             qPrintable(declined.output));
    // Shows in the database what the message claimed: the column is still too narrow, so check
    // still fails.
    QCOMPARE(admin({QStringLiteral("check")}).exitCode, 1);

    // With --yes no question is asked, so the run needs no input.
    const Run widened = admin({QStringLiteral("widen-password"), QStringLiteral("--yes")});
    QVERIFY2(widened.exitCode == 0, qPrintable(widened.output));
    QVERIFY2(widened.output.contains(QStringLiteral("Widened security.password to VARCHAR(255).")), qPrintable(widened.output));
    // Widening alters the column's type and leaves the stored value as it was.
    QCOMPARE(storedPassword(), QStringLiteral("Counter7"));
    const Run check = admin({QStringLiteral("check")});
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    QVERIFY2(check.output.contains(QStringLiteral("security.password: declared width 255;")), qPrintable(check.output));

    MessageRecorder recorder;
    changePassword(QStringLiteral("Counter7"), QStringLiteral("Laundry9"));
    // Comparing the texts instead of their number makes a failure print the unexpected message.
    // The empty recorder is also what logOnWith() needs two lines below.
    QCOMPARE(recorder.texts(), QStringList());
    QVERIFY(PasswordHash::isHash(storedPassword()));
    QVERIFY(logOnWith(QStringLiteral("Laundry9"), recorder));
}

// The ODBC error alone would not tell a new user what to do, so the program adds the remedy at the
// end of the same message.
void TestKelmoraAdmin::firstStartWithoutDataSourceSaysToRunSetup()
{
    SKIP_UNLESS_EMBEDDED();
    TestDatabase::removeDataSource();
    MessageRecorder recorder;

    // The log-on must fail with a message and not open the menu.
    QVERIFY(!logOnWith(QStringLiteral("Counter7"), recorder));

    QCOMPARE(recorder.messages.size(), 1);
    const QString text = recorder.messages.first().text;
    QVERIFY2(text.contains(QStringLiteral("Data source name not found")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("\nThere is no data source kelmora_missing on this computer: run kelmora-admin "
                                          "setup to prepare it, then start the program again.")),
             qPrintable(text));
}

void TestKelmoraAdmin::programsAnswerHelpAndVersion_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("exitCode");
    // Compared with the end of the first line, so that what precedes it, such as "Usage: " or the
    // path of the executable, does not matter.
    QTest::addColumn<QString>("firstLineEnd");

    const QString version = QLatin1String(KelmoraVersion::Text);
    QTest::newRow("kelmora --help") << "kelmora" << "--help" << 0 << "Usage: kelmora [--help | --version]";
    QTest::newRow("kelmora --version") << "kelmora" << "--version" << 0 << QStringLiteral("kelmora ") + version;
    // -platform is an option that Qt itself takes in graphical programs; here it must be refused
    // with status 2 like any other unknown argument.
    QTest::newRow("kelmora refuses anything else")
        << "kelmora" << "-platform" << 2 << "kelmora: takes no arguments besides --help and --version.";
    QTest::newRow("kelmora-admin --help") << "kelmora-admin" << "--help" << 0 << "kelmora-admin [options] [command]";
    QTest::newRow("kelmora-admin --version") << "kelmora-admin" << "--version" << 0
                                             << QStringLiteral("kelmora-admin ") + version;
}

void TestKelmoraAdmin::programsAnswerHelpAndVersion()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(QString, program);
    QFETCH(QString, argument);
    QFETCH(int, exitCode);
    QFETCH(QString, firstLineEnd);

    // Uses the private environment, where files left behind can be seen: asking for help or the
    // version must not set anything up.
    const Run run = start(program == QLatin1String("kelmora") ? m_program : m_admin, {argument}, privateMachine());

    QCOMPARE(run.exitCode, exitCode);
    // value(0) gives an empty text if nothing was printed, so the check fails with a message
    // instead of reading past the list's end.
    QVERIFY2(run.lines().value(0).endsWith(firstLineEnd), qPrintable(run.output));
    QVERIFY(!QFile::exists(settingsFile()));
    QVERIFY(!QFile::exists(databaseFile()));
}

namespace {
// Each command of kelmora-admin with the arguments it needs, the options it
// takes and its usage.
struct CommandUse {
    const char* name;
    // Arguments a command needs before an added option is what it is refused for. FOLDER stands
    // for the temporary folder, which does not exist yet when the rows are built.
    QStringList arguments;
    // Names without the leading dashes. An option listed here is skipped when the refusals are
    // built, so leaving one out makes the test expect a refusal of an option the command takes.
    QStringList options;
    // The text that follows "kelmora-admin: usage: " in the error output, compared in full.
    QString usage;
};

// Has to be kept in step with the tool's own options and usage lines, as both are compared word
// for word.
QList<CommandUse> commandUses()
{
    return {
        {"setup",
         {},
         {"database", "driver", "dsn", "shop-name", "shop-address", "shop-phone", "receipt-footer", "time-zone", "rounding"},
         "kelmora-admin setup [--database FILE] [--driver NAME] [--dsn NAME] [--shop-name TEXT] [--shop-address TEXT] "
         "[--shop-phone TEXT] [--receipt-footer TEXT] [--time-zone ZONE] [--rounding paisa|rupee]"},
        {"setup-postgresql",
         {},
         {"host", "port", "database", "user", "driver", "dsn", "ssl-mode", "time-zone"},
         "kelmora-admin setup-postgresql --host HOST [--port PORT] --database NAME [--user USER] [--driver NAME] "
         "[--dsn NAME] [--ssl-mode MODE] [--time-zone ZONE]"},
        {"shop",
         {},
         {"dsn", "shop-name", "shop-address", "shop-phone", "receipt-footer", "time-zone", "rounding", "rack-places",
          "message-way", "message-ready", "message-waiting", "message-waiting-days", "message-link", "gateway-url",
          "gateway-method", "gateway-format", "gateway-body", "phone-country-prefix", "reading-connections"},
         "kelmora-admin shop [--dsn NAME] [--shop-name TEXT] [--shop-address TEXT] [--shop-phone TEXT] "
         "[--receipt-footer TEXT] [--time-zone ZONE] [--rounding paisa|rupee] [--rack-places yes|no] "
         "[--message-way WAY] [--message-ready TEXT] [--message-waiting TEXT] [--message-waiting-days DAYS] "
         "[--message-link LINK] [--gateway-url URL] [--gateway-method POST|GET] [--gateway-format form|json] "
         "[--gateway-body TEXT] [--phone-country-prefix DIGITS] [--reading-connections N]"},
        {"move", {}, {"to", "user"}, "kelmora-admin move --to NAME [--user USER]"},
        {"check", {}, {"dsn", "allow-trigger"}, "kelmora-admin check [--dsn NAME] [--allow-trigger NAME]"},
        {"widen-password", {}, {"dsn", "yes"}, "kelmora-admin widen-password [--dsn NAME] [--yes]"},
        {"reset-password", {}, {"dsn"}, "kelmora-admin reset-password [--dsn NAME]"},
        {"add-day-book", {}, {"dsn"}, "kelmora-admin add-day-book [--dsn NAME]"},
        {"upgrade", {}, {"dsn"}, "kelmora-admin upgrade [--dsn NAME]"},
        {"demo", {}, {"orders", "years", "seed", "dsn"}, "kelmora-admin demo --orders N [--years Y] [--seed S] [--dsn NAME]"},
        {"backup", {"FOLDER/copy.db"}, {"overwrite", "to", "keep"}, "kelmora-admin backup [FILE] [--overwrite] [--to FOLDER] [--keep N]"},
        {"schedule-backup",
         {},
         {"to", "keep", "at", "print", "remove"},
         "kelmora-admin schedule-backup [--to FOLDER] [--keep N] [--at HH:MM] [--print] [--remove]"},
        {"restore",
         {"FOLDER/copy.db"},
         {"allow-trigger", "yes", "list"},
         "kelmora-admin restore FILE|FOLDER [--allow-trigger NAME] [--yes] [--list FOLDER]"},
        {"export",
         {"customer", "FOLDER/customer.csv"},
         {"overwrite", "no-formula-guard"},
         "kelmora-admin export TABLE [FILE] [--overwrite] [--no-formula-guard]"},
    };
}

// Compares the characters with qstrcmp, since == on two C strings would compare addresses. An
// unknown command gives an empty text.
QString usageOf(const char* command)
{
    for (const CommandUse& use : commandUses()) {
        if (qstrcmp(use.name, command) == 0)
            return use.usage;
    }
    return {};
}

// The names of what the folder holds besides the copied driver list.
QStringList madeIn(const QString& folder)
{
    // Hidden entries are included, so that a file beginning with a dot counts as made too.
    QStringList made = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    made.removeAll(QStringLiteral("system"));
    return made;
}
}  // namespace

// Crosses the commands with a list of options and keeps the pairs where the command does not take
// the option. For check, dsn and allow-trigger are skipped, which leaves 18 of the 20.
void TestKelmoraAdmin::commandRefusesAnOptionItDoesNotTake_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("usage");

    // frob is an option of no command, so every command has at least one row.
    const QStringList everyOption = {"database", "driver", "host", "port", "user", "dsn", "yes", "orders",
                                     "years", "seed", "overwrite", "no-formula-guard", "allow-trigger", "to",
                                     "ssl-mode", "shop-name", "shop-address", "shop-phone", "receipt-footer", "frob"};
    // These are given alone and the others with the value 3. The refusal then concerns the option
    // itself and not a value that is absent.
    const QStringList withoutValue = {"yes", "overwrite", "no-formula-guard", "frob"};
    for (const CommandUse& command : commandUses()) {
        for (const QString& option : everyOption) {
            if (command.options.contains(option))
                continue;
            QStringList given = {QStringLiteral("--") + option};
            if (!withoutValue.contains(option))
                given << QStringLiteral("3");
            // Makes a row such as "check --host" with the arguments check, --host and 3.
            QTest::addRow("%s --%s", command.name, qPrintable(option))
                << QStringList{QLatin1String(command.name)} + command.arguments + given << option << command.usage;
        }
    }
    // Wherever the option stands, and for the command taken by default.
    QTest::newRow("--orders before backup") << QStringList{"--orders", "3", "backup", "FOLDER/copy.db"}
                                            << QStringLiteral("orders") << usageOf("backup");
    // Without a command the arguments belong to setup, so its usage is the one printed.
    QTest::newRow("no command --to") << QStringList{"--to", "kelmora"} << QStringLiteral("to") << usageOf("setup");
    QTest::newRow("no command --frob") << QStringList{"--frob"} << QStringLiteral("frob") << usageOf("setup");
    // check does take --dsn; a missing value is refused in the same form, with status 2 and the
    // usage.
    QTest::newRow("--dsn without its value") << QStringList{"check", "--dsn"} << QStringLiteral("dsn")
                                             << usageOf("check");
}

// On a machine not set up yet, so that a command that ran would leave its
// files behind.
void TestKelmoraAdmin::commandRefusesAnOptionItDoesNotTake()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(QStringList, arguments);
    QFETCH(QString, option);
    QFETCH(QString, usage);
    // Replaces the word inside each argument, so "FOLDER/copy.db" becomes a path in the temporary
    // folder.
    arguments.replaceInStrings(QStringLiteral("FOLDER"), m_folder->path());

    // The initial password is given so that a setup started by mistake would succeed and be
    // noticed by its files. Separate channels show that the refusal goes to standard error.
    const Run run = start(m_admin, arguments, privateMachine(QStringLiteral("Counter7")), {},
                          Launch{QProcess::SeparateChannels, {}});

    // Status 2 stands for a command line that was refused, as distinct from the 1 of a command
    // that ran and failed.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.output, QString());
    // Two lines: first the reason, naming the option, then the usage.
    QCOMPARE(run.errorLines().size(), 2);
    QVERIFY2(run.errorLines().first().startsWith(QLatin1String("kelmora-admin: "))
                 && run.errorLines().first().contains(option),
             qPrintable(run.errors));
    QCOMPARE(run.errorLines().last(), QStringLiteral("kelmora-admin: usage: ") + usage);
    QCOMPARE(madeIn(m_folder->path()), QStringList());
}

void TestKelmoraAdmin::optionOfAnotherCommandDoesNothingToTheShop_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("usage");

    // Where another command takes the option, the message names it, which helps a user who mixed
    // up two commands.
    QTest::newRow("check --database") << QStringList{"check", "--database", "FOLDER/x.db"}
                                      << "kelmora-admin: check does not take --database; setup and setup-postgresql do."
                                      << usageOf("check");
    QTest::newRow("check --host") << QStringList{"check", "--host", "h"}
                                  << "kelmora-admin: check does not take --host; setup-postgresql does."
                                  << usageOf("check");
    QTest::newRow("backup --orders") << QStringList{"backup", "--orders", "3", "FOLDER/copy.db"}
                                     << "kelmora-admin: backup does not take --orders; demo does." << usageOf("backup");
    // The list of commands taking --dsn is compared in full and in order, so a command that gains
    // this option changes the expected text.
    QTest::newRow("export --dsn") << QStringList{"export", "customer", "FOLDER/customer.csv", "--dsn", "kelmora"}
                                  << "kelmora-admin: export does not take --dsn; setup, setup-postgresql, shop, check, "
                                     "widen-password, reset-password, add-day-book, upgrade, after-failover, add-indexes and demo do."
                                  << usageOf("export");
    QTest::newRow("widen-password --overwrite")
        << QStringList{"widen-password", "--yes", "--overwrite"}
        << "kelmora-admin: widen-password does not take --overwrite; backup and export do." << usageOf("widen-password");
    // An option that no command takes gets other wording, as there is no command to point to.
    QTest::newRow("demo --frob") << QStringList{"demo", "--orders", "3", "--frob"}
                                 << "kelmora-admin: Unknown option 'frob'." << usageOf("demo");
}

// On the test's own shop, where each command would run and succeed.
void TestKelmoraAdmin::optionOfAnotherCommandDoesNothingToTheShop()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, refusal);
    QFETCH(QString, usage);
    arguments.replaceInStrings(QStringLiteral("FOLDER"), m_folder->path());
    // A narrow column with a password in clear gives widen-password something to do, so a run with
    // --yes that ignored the wrong option would show.
    makeSecurityTable(QStringLiteral("varchar(12)"), QStringLiteral("Counter7"));

    const Run run = start(m_admin, arguments, QProcessEnvironment::systemEnvironment(), {},
                          Launch{QProcess::SeparateChannels, {}});

    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.output, QString());
    // The additional parentheses keep the commas within the braces from being taken as separators
    // of the macro's arguments.
    QCOMPARE(run.errorLines(), (QStringList{refusal, QStringLiteral("kelmora-admin: usage: ") + usage}));
    QCOMPARE(madeIn(m_folder->path()), QStringList());
    // No demo orders were added, and below, the password is still the clear one.
    QCOMPARE(TestDatabase::count(QStringLiteral("customer")), 0);
    QCOMPARE(storedPassword(), QStringLiteral("Counter7"));
    // Asked of PostgreSQL alone, where widening would change the declared length of 12.
    if (TestDatabase::engine() == Engine::PostgreSQL) {
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select character_maximum_length from information_schema.columns "
                                                     "where table_name = 'security' and column_name = 'password'"))
                     .toInt(),
                 12);
    }
}

void TestKelmoraAdmin::settingsFileNotTakenIsAFailureAndLeftForTheNextSetup()
{
    SKIP_UNLESS_EMBEDDED();
    const Run first = setup({}, QStringLiteral("Counter7"));
    QVERIFY2(first.exitCode == 0, qPrintable(first.output));
    // Leaves the database and the data source in place, so the settings file is the one part the
    // next setup has to write.
    QVERIFY(QFile::remove(settingsFile()));

    // As on a full file system: every write to a file fails, and the process
    // is told so instead of being ended.
    Launch full;
    // A file size limit of zero makes writes to files fail. By default the process would be ended
    // by SIGXFSZ; with the signal ignored, the write returns an error instead. Both settings
    // survive the loading of the program, and the limit does not apply to pipes, so its output
    // still arrives.
    full.inChild = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit nothingMore{0, 0};
        setrlimit(RLIMIT_FSIZE, &nothingMore);
    };
    const Run refused = start(m_admin, {QStringLiteral("setup")}, privateMachine(QStringLiteral("Counter7")), {}, full);

    QCOMPARE(refused.exitCode, 1);
    // The program must not claim a file it could not write.
    QVERIFY2(!refused.output.contains(QStringLiteral("Wrote")), qPrintable(refused.output));
    QVERIFY2(refused.lines().contains(
                 QStringLiteral("kelmora-admin: The settings file %1 cannot be written.").arg(settingsFile())),
             qPrintable(refused.output));
    // Not even an empty file may remain: the next setup leaves existing parts as they are and
    // would never write the settings.
    QVERIFY(!QFile::exists(settingsFile()));

    const Run again = setup({}, QStringLiteral("Counter7"));
    QVERIFY2(again.exitCode == 0, qPrintable(again.output));
    // Shows that the failed run stands in the way of nothing: the same command now completes the
    // set-up.
    QVERIFY2(again.lines().contains(QStringLiteral("Wrote the settings file %1.").arg(settingsFile())),
             qPrintable(again.output));
    const QSettings settings(settingsFile(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("connection/password")).toString(), QLatin1String(ConnectionPassword));
}

// The password holds the signs that separate and quote attributes in an ODBC connection text, and
// an attribute naming another database. Put in unquoted, it would be cut short and the rest read
// as attributes.
void TestKelmoraAdmin::serverSetupConnectsWithAPasswordOfConnectionTextSigns()
{
    if (TestDatabase::engine() != Engine::PostgreSQL)
        QSKIP("a server's log-on: run with the PostgreSQL test server");
    // Roles belong to the whole PostgreSQL server and not to one database, so the process id keeps
    // test runs at the same time from using the same name.
    const QString role = QStringLiteral("kelmora_setup_%1").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("p;w=}d{x;Database=postgres");
    TestDatabase::createServerRole(role, password);
    // The role does not own the tables, so it needs rights on them, and on the sequences for keys
    // the database numbers itself.
    for (const char* grant : {"GRANT USAGE ON SCHEMA public TO %1",
                              "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1",
                              "GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1"})
        TestDatabase::exec(QString::fromLatin1(grant).arg(role));
    QProcessEnvironment machine = privateMachine(QStringLiteral("Counter7"));
    // Handed over in the environment, like the first shop password, and not as an argument.
    machine.insert(QStringLiteral("KELMORA_DB_PASSWORD"), password);
    const QString name = QStringLiteral("kelmora");

    const Run run = start(m_admin,
                          {QStringLiteral("setup-postgresql"), QStringLiteral("--host"),
                           DataSourceRegistry::value(name, QStringLiteral("Servername")), QStringLiteral("--port"),
                           DataSourceRegistry::value(name, QStringLiteral("Port")), QStringLiteral("--database"),
                           DataSourceRegistry::value(name, QStringLiteral("Database")), QStringLiteral("--user"), role},
                          machine);

    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(!run.output.contains(password), qPrintable(run.output));
    // A password the caller chose is referred to by its variable, not printed as a generated one
    // is.
    QVERIFY2(run.lines().contains(QStringLiteral("The first shop password is the one given in KELMORA_INITIAL_PASSWORD.")),
             qPrintable(run.output));
    // Read through the test's own connection, which shows that setup stored the password in the
    // same database.
    QVERIFY(PasswordHash::matches(storedPassword(), QStringLiteral("Counter7")));
    // The program connects as the set-up did, through what it wrote.
    const Run check = start(m_admin, {QStringLiteral("check")}, machine);
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    QCOMPARE(check.lines().last(), QStringLiteral("The database serves Kelmora DB."));
}

void TestKelmoraAdmin::programWithoutDisplayEndsWithStatus_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("message");

    // An empty value here means that the variable is not set at all, as the test function inserts
    // DISPLAY only for the other row.
    QTest::newRow("no display named") << QString()
                                      << "kelmora: there is no display to show the program on (DISPLAY and "
                                         "WAYLAND_DISPLAY are unset).";
    QTest::newRow("a display that does not open")
        << ":64999" << "kelmora: the display cannot be opened; start the program from a desktop session.";
}

void TestKelmoraAdmin::programWithoutDisplayEndsWithStatus()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(QString, display);
    QFETCH(QString, message);
    QProcessEnvironment environment = privateMachine();
    // QT_QPA_PLATFORM goes too: a value such as offscreen, useful for running tests, would let the
    // program start without any display.
    for (const char* variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY"})
        environment.remove(QLatin1String(variable));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);

    const Run run = start(m_program, {}, environment);

    // Qt aborts the process when it finds no usable display, which start() would report as -1. The
    // expected 1 shows that the program noticed first and ended by itself.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.lines().contains(message), qPrintable(run.output));
}

namespace {
// The running process's core size limits from /proc ("0 0" when off).
QString coreLimitsOf(qint64 pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    for (const QByteArray& line : limits.readAll().split('\n')) {
        // The name takes the first 26 characters of the line; after it come the soft limit, the
        // hard limit and the unit. "0    0    bytes" is simplified to "0 0 bytes", and the first
        // two parts give "0 0".
        if (line.startsWith("Max core file size"))
            return QString::fromLatin1(line.mid(26)).simplified().section(QLatin1Char(' '), 0, 1);
    }
    return QStringLiteral("missing");
}

// Tries up to 600 times with 50 ms between, about 30 seconds. qWait() keeps the event loop
// running, so a QProcess can take in output meanwhile. The condition is evaluated once more at the
// end, so it must bear being called again after it was true.
bool waitUntil(const std::function<bool()>& condition)
{
    for (int step = 0; step < 600 && !condition(); ++step)
        QTest::qWait(50);
    return condition();
}
}  // namespace

// Started from a shell that allows core dumps, the counter program and the
// admin tool turn them off for themselves while they hold the passwords.
void TestKelmoraAdmin::programsRunWithoutCoreDumps()
{
    // Raises both the soft and the hard limit in the child alone. Zeros read later are then the
    // program's own doing and not inherited from the test's shell.
    const auto allowCoreDumps = [] {
        rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &unlimited);
    };
    {
        // The program is given this path in KELMORA_REPORT_SHOWN, and the file's existence tells
        // the test that the dialog is on the screen.
        const QString shown = m_folder->filePath(QStringLiteral("shown"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("KELMORA_REPORT_SHOWN"), shown);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setChildProcessModifier(allowCoreDumps);
        program.start(m_program, {});
        QVERIFY(program.waitForStarted());
        // Waiting for the dialog matters, since limits read right after the start could still be
        // the ones the child began with.
        QVERIFY2(waitUntil([&] { return QFile::exists(shown); }), "the log-on dialog was not shown");
        QCOMPARE(coreLimitsOf(program.processId()), QStringLiteral("0 0"));
        // The dialog would stay open, so the process is ended by force and waited for before its
        // QProcess is destroyed.
        program.kill();
        program.waitForFinished();
    }
    if (TestDatabase::engine() == Engine::SQLite)
        return;  // the admin tool waits for an answer only where the column is too narrow
    // The narrow column is what makes widen-password stop and ask, and the pending question keeps
    // the process alive while its limits are read.
    makeSecurityTable(QStringLiteral("varchar(12)"), QStringLiteral("Counter7"));
    QProcess admin;
    admin.setChildProcessModifier(allowCoreDumps);
    admin.start(m_admin, {QStringLiteral("widen-password")});
    QVERIFY(admin.waitForStarted());
    QByteArray asked;
    QVERIFY2(waitUntil([&] {
                 // Each read removes what it returns, and the question may arrive in pieces, so
                 // the pieces are collected before the search.
                 asked += admin.readAllStandardOutput();
                 return asked.contains("[y/N]");
             }),
             asked.constData());
    QCOMPARE(coreLimitsOf(admin.processId()), QStringLiteral("0 0"));
    // Declining ends the command with status 1 and leaves the column as it is.
    admin.write("n\n");
    admin.closeWriteChannel();
    QVERIFY(admin.waitForFinished());
    QCOMPARE(admin.exitCode(), 1);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the output of moc
// is included after it.
KELMORA_TEST_MAIN_EVERY_ENGINE(TestKelmoraAdmin)

#include "tst_kelmoraadmin.moc"
