/*
 * Runs the kelmora-admin program as a child process on a freshly made shop database and compares
 * its exit code, its output, the stored orders and the folder listings with what is expected. A
 * typical test stores orders through connections of its own, makes a backup, changes the shop and
 * then restores, so that the difference between the two sides is known to the row. The helpers
 * that run SQL end the whole process with qFatal when a statement fails, so a test never goes on
 * with half its data. Connections have to be closed before a restore, because the tool refuses a
 * database that is held open. Tests of the embedded database skip themselves on another engine,
 * and the test of the printed server commands does the reverse.
 */
#include "connection.h"
#include "datasourceregistry.h"
#include "embeddeddatabase.h"
#include "partialfile.h"
#include "recordset.h"
#include "settings.h"
#include "shoprestore.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

// kelmora-admin backup and restore on the shop's database, with the program's
// own connections open beside them as a counter would hold them. The
// embedded database is copied and replaced; a server's is left to pg_dump and
// pg_restore, whose commands the tool prints and the test runs.
class TestBackup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void backupWhileARecordSetIsOpenAndAStoreIsInProgressHoldsEveryCommittedRow();
    void backupKeepsAnExistingFileUnlessOverwriteIsGiven();
    void backupThroughASymbolicLinkIsRefusedUnlessOverwriteReplacesTheLink_data();
    void backupThroughASymbolicLinkIsRefusedUnlessOverwriteReplacesTheLink();
    void targetThatIsNoRegularFileIsRefusedBeforeAnythingIsWritten_data();
    void targetThatIsNoRegularFileIsRefusedBeforeAnythingIsWritten();
    void restoreOfAFileThatIsNoShopDatabaseChangesNothing_data();
    void restoreOfAFileThatIsNoShopDatabaseChangesNothing();
    void restoreReplacesTheDatabaseAndKeepsTheReplacedOne();
    void backupThatCannotStoreANewOrderIsRefusedAndCheckSaysWhy_data();
    void backupThatCannotStoreANewOrderIsRefusedAndCheckSaysWhy();
    void keylessOrdersAlikeAreCountedAsManyAsEachSideHolds();
    void shopsOwnTriggerIsBackedUpWithAWarningAndRestoredOnlyByName();
    void restoreIsRefusedWhileTheDatabaseIsHeldOpen_data();
    void restoreIsRefusedWhileTheDatabaseIsHeldOpen();
    void serverShopIsGivenTheCommandsOfItsOwnTools();
    void restoreSaysWhatTheDatabaseHoldsThatTheBackupDoesNot_data();
    void restoreSaysWhatTheDatabaseHoldsThatTheBackupDoesNot();
    void restoreAccountsForEveryTableTheProgramOwns_data();
    void restoreAccountsForEveryTableTheProgramOwns();
    void restoreKeepsItsPromiseOfTheNextReceiptNumber_data();
    void restoreKeepsItsPromiseOfTheNextReceiptNumber();
    void backupToAFolderThatIsNotThereIsRefused();
    void restoreOfAFolderListsItsBackupsNewestFirst_data();
    void restoreOfAFolderListsItsBackupsNewestFirst();
    void restoreOfADatabaseThatNoLongerOpensSaysSoAndGoesThrough();
    void restoreAsksOnATerminal_data();
    void restoreAsksOnATerminal();
    void restoreInterruptedAfterEachStepLeavesADatabase_data();
    void restoreInterruptedAfterEachStepLeavesADatabase();
    void leftoversOfAnInterruptedRunAreRemovedByTheNextOne();
    void backupKilledMidwayLeavesACopyThatTheNextBackupRemoves();
    void restoresCopyLeftWithItsLogAndIndexIsRemovedByTheNextRestore();

private:
    // What one run of the tool gave. Errors and warnings are merged into the same output as the
    // normal lines, so a test sees them in one text.
    struct Run {
        // Stays at -1 when the tool was ended by a signal or could not be forked. An exit status
        // on Linux lies between 0 and 255, so -1 cannot be mistaken for one.
        int exitCode = -1;
        QString output;
        QStringList lines() const { return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    };
    Run admin(const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) const;
    // The same, started with a umask that leaves every new file open to
    // everyone unless the tool says otherwise.
    Run adminUnderOpenUmask(const QStringList& arguments) const;
    // The same with a terminal of its own, on which the answer is typed
    // once the tool asks its question.
    Run adminOnTerminal(const QStringList& arguments, const QByteArray& answer) const;
    // Puts the path together and creates nothing. It may be called only between init() and
    // cleanup(), since m_folder is null outside them.
    QString backupFile() const { return m_folder->filePath(QStringLiteral("shop-backup.db")); }

    // Absolute path of the tool, set once by initTestCase() and used by the functions that start
    // it.
    QString m_admin;
    // Made anew for each test row. QTemporaryDir deletes the folder with its content when it is
    // destroyed, so files of one row cannot turn up in the listing of the next.
    std::unique_ptr<QTemporaryDir> m_folder;
};

namespace {
// A macro, so that the skip ends the test and not a helper.
#define SKIP_UNLESS_EMBEDDED()                                                     \
    do {                                                                           \
        if (TestDatabase::engine() != Engine::SQLite)                              \
            QSKIP("the embedded database only: run with the SQLite data source"); \
    } while (false)

// Reads the data source's entry anew at each call. With the embedded engine the value is the path
// of the database file; the server test uses the same entry as the database name for pg_dump.
QString shopDatabase()
{
    return DataSourceRegistry::value(QStringLiteral("kelmora"), QStringLiteral("Database"));
}

// A connection of the program's kind to the shop's data source, or to a
// database file of its own.
std::unique_ptr<Connection> connectToShop()
{
    // The caller owns the connection and decides by scope when it closes. Tests that restore let
    // it go first, or hold on to it on purpose to see the restore refused.
    auto connection = std::make_unique<Connection>();
    const Outcome opened = connection->open(AppSettings::connection());
    if (!opened.ok())
        qFatal("the shop's data source does not open: %s", qPrintable(opened.error().description));
    return connection;
}

// Opens a database file by its path, without the data source. MayCreate is passed where the test
// itself makes a new file; the default is for files the test expects to find, such as a backup
// just made.
std::unique_ptr<Connection> connectToFile(const QString& file, EmbeddedDatabase::FileUse use = EmbeddedDatabase::FileUse::MustExist)
{
    auto connection = std::make_unique<Connection>();
    const Outcome opened =
        connection->openDriverText(EmbeddedDatabase::connectionText(file, QLatin1String(EmbeddedDatabase::DriverName), use));
    if (!opened.ok())
        qFatal("%s does not open: %s", qPrintable(file), qPrintable(opened.error().description));
    return connection;
}

// Runs one statement, with the values bound by position in the order of the list. Qt's SQLite
// driver takes a single statement per call; a trigger with semicolons in its body still counts as
// one.
void run(Connection& connection, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery query(connection.database());
    query.prepare(sql);
    for (const QVariant& bind : binds)
        query.addBindValue(bind);
    if (!query.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

void addOrder(Connection& connection, const QString& name)
{
    // No receipt number is given, so the engine assigns the next one itself.
    // storeOrderAsTheProgramDoes() goes through a RecordSet instead, which matters where the
    // numbering is what the test looks at.
    run(connection, QStringLiteral("insert into customer (cust_name, order_date, tot_qty, price) values (?, ?, 1, ?)"),
        {name, QStringLiteral("2024-03-01"), QStringLiteral("150.5")});
}

// Inserts the names one after the other without a transaction around them, so each row is
// committed by itself. On a fresh database the names get the receipt numbers 1, 2, 3 in the order
// of the list.
void addOrders(const QStringList& names)
{
    const std::unique_ptr<Connection> connection = connectToShop();
    for (const QString& name : names)
        addOrder(*connection, name);
}

// The customers' names in the engine's order.
QStringList ordersIn(Connection& connection)
{
    // There is no ORDER BY, and the tests compare whole lists, so they count on the engine to
    // return the rows in the order in which they were stored.
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("select cust_name from customer")))
        qFatal("customer unreadable: %s", qPrintable(query.lastError().text()));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// Stores an order as the order screen does, numbered by the program.
qint64 storeOrderAsTheProgramDoes(const QString& name)
{
    // Each step runs only when the ones before it succeeded, so done keeps the first failure and
    // the one check after the chain reports it.
    const std::unique_ptr<Connection> shop = connectToShop();
    RecordSet orders;
    Outcome done = orders.open(QStringLiteral("select * from customer"), *shop);
    if (done.ok())
        done = orders.waitForLoad();
    if (done.ok())
        done = orders.addNew();
    if (done.ok())
        done = orders.setField(QStringLiteral("cust_name"), name);
    if (done.ok())
        done = orders.update();
    if (!done.ok())
        qFatal("the order is not stored: %s", qPrintable(done.error().description));
    // Read from the record set and not by a new query. The callers compare this number with 1, 2,
    // 3 and so on, so update() has to leave the new order current with its number filled in.
    const Result<FieldValue> receipt = orders.field(QStringLiteral("receipt_no"));
    if (!receipt.ok())
        qFatal("the stored order has no receipt number: %s", qPrintable(receipt.error().description));
    return receipt.value().integerValue();
}

// The customer table as a shop database made elsewhere may have it: SQLite
// numbers it after its highest stored key and keeps no counter.
void dropCustomerCounter(Connection& shop)
{
    // Takes the table's own CREATE statement from SQLite's catalogue, cuts the word AUTOINCREMENT
    // out and makes the table again from the rest, so the columns stay as they were. The rows are
    // lost with the old table, which is why this has to come before any order is stored.
    QSqlQuery made(shop.database());
    if (!made.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'customer'")) || !made.next())
        qFatal("customer has no statement");
    const QString withoutCounter = made.value(0).toString().remove(QStringLiteral(" AUTOINCREMENT"));
    // SQLite refuses to drop a table while a SELECT on the same connection is still unfinished, so
    // the query is ended before the DROP.
    made.finish();
    run(shop, QStringLiteral("DROP TABLE customer"));
    run(shop, withoutCounter);
}

QStringList ordersOfShop()
{
    // The temporary connection lives to the end of this expression: long enough for ordersIn() to
    // read the rows, and closed before the caller goes on. Being a new connection, it sees
    // committed rows only.
    return ordersIn(*connectToShop());
}

QStringList ordersOfFile(const QString& file)
{
    // As in ordersOfShop(), the file is closed again on return, so reading a backup does not leave
    // it open for the next run of the tool.
    return ordersIn(*connectToFile(file));
}

// A file that cannot be opened gives the same empty array as an empty file. The tests that compare
// the shop database's bytes before and after a refusal therefore compare the entries of its folder
// too.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the path held. The QFile is closed when the function returns, which writes out
// its buffer, so a tool started afterwards finds the whole content.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QStringList entriesOf(const QString& folder)
{
    // Hidden entries are listed because unfinished copies have names that begin with a dot.
    // Without QDir::System, FIFOs, device nodes and links to a missing target are left out, so the
    // tests about those use lstat() or a listing of their own.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

bool ownerOnly(const QString& path)
{
    // In Qt's permission bits 0x0070 stands for the group and 0x0007 for others. A file of mode
    // 0600 leaves nothing under the mask and passes; mode 0644 leaves 0x0044 and fails. A missing
    // file has no bits at all and passes too, so the callers also read the orders in it.
    return (QFile::permissions(path) & 0x0077) == QFileDevice::Permissions();
}

// The line of the output that holds the command, without its indent.
QString commandIn(const QStringList& lines, const QString& tool)
{
    for (const QString& line : lines) {
        // The space after the name keeps a longer command from matching: "pg_dump" does not find a
        // line that starts with "pg_dumpall". The first matching line wins.
        if (line.trimmed().startsWith(tool + QLatin1Char(' ')))
            return line.trimmed();
    }
    // An empty string tells the caller that no such command was printed; it then fails in the
    // comparison or in a check of its own.
    return {};
}
}  // namespace

void TestBackup::initTestCase()
{
    // The tool is looked for one folder above the test program's own, whatever the working
    // directory is. When this function fails, QTest runs none of the test functions.
    m_admin = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../kelmora-admin"));
    QVERIFY2(QFile::exists(m_admin), qPrintable(QStringLiteral("build kelmora-admin first: %1 is missing").arg(m_admin)));
}

void TestBackup::init()
{
    // QTest calls this before every row of a data-driven test as well. The expected messages name
    // receipt numbers such as "order 2", which come out right only if the numbering starts at 1 in
    // each row.
    TestDatabase::recreate();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestBackup::cleanup()
{
    // Runs after a failed or skipped row too, so the folder is deleted at once and not when the
    // next init() replaces it.
    m_folder.reset();
}

// Starts the tool and waits for its end. Its standard input is a pipe and not a terminal, so a
// restore without --yes has nobody to ask and ends with exit code 1; many tests use that to read
// the account of a restore without carrying it out.
TestBackup::Run TestBackup::admin(const QStringList& arguments, const QProcessEnvironment& environment) const
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Errors go to another channel than normal lines. Merged, they keep their place among them,
    // which the tests that compare the last line depend on.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(m_admin, arguments);
    if (!process.waitForFinished(120000))
        qWarning("kelmora-admin did not finish");
    // QProcess gives a meaningful exit code only after a normal exit, so a crash or a signal is
    // turned into -1.
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAll())};
}

TestBackup::Run TestBackup::adminUnderOpenUmask(const QStringList& arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The modifier runs in the child between fork and exec, so the test's own umask stays as it
    // is. With a umask of 0, a file created with mode 0666 would be open to everyone; if the
    // backup is owner-only all the same, the tool has seen to it.
    process.setChildProcessModifier([] { ::umask(0); });
    process.start(m_admin, arguments);
    if (!process.waitForFinished(120000))
        qWarning("kelmora-admin did not finish");
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAll())};
}

// Forks the tool onto a pseudo-terminal, gathers what it prints and types the answer when the
// question shows up. A failed fork gives a Run with exit code -1 and no output.
TestBackup::Run TestBackup::adminOnTerminal(const QStringList& arguments, const QByteArray& answer) const
{
    // These byte arrays own the characters that argv points into, so the list must not change or
    // go away before execv(). Everything is built before the fork, which leaves the child nothing
    // to do but start the tool.
    QList<QByteArray> words{QFile::encodeName(m_admin)};
    for (const QString& argument : arguments)
        words << argument.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    // execv() finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    int terminal = -1;
    // The child gets the new terminal as its standard input, output and error and as its
    // controlling terminal; the test keeps the other end in terminal.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return {};
    // execv() returns only when it fails. _exit() then ends the child without running the exit
    // handlers of the test program it was forked from, and 127 is the status shells use for a
    // command that was not found.
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    QByteArray output;
    bool answered = false;
    char buffer[4096];
    // The read fails once the tool has ended and closed the terminal.
    for (ssize_t got = 0; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) {
        output.append(buffer, got);
        // The question may arrive split over two reads, say "[y/" and then "N] ", so the search
        // covers everything gathered so far. As that text stays in the output, the flag is what
        // keeps the answer from being typed again at the next read.
        if (!answered && output.contains("[y/N] ")) {
            answered = ::write(terminal, answer.constData(), size_t(answer.size())) == answer.size();
        }
    }
    // The child is waited for after the reading has ended. Done the other way round, a tool with
    // much to print could block on a full terminal buffer and never exit.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(terminal);
    // A terminal turns "\n" into "\r\n" on output; with the carriage returns removed, the tests
    // can look for plain lines. The terminal also echoes the typed answer into this output unless
    // the tool turns that off.
    return Run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromUtf8(output).remove(QLatin1Char('\r'))};
}

void TestBackup::backupWhileARecordSetIsOpenAndAStoreIsInProgressHoldsEveryCommittedRow()
{
    SKIP_UNLESS_EMBEDDED();
    addOrders({QStringLiteral("Asma"), QStringLiteral("Bilal"), QStringLiteral("Chen")});

    // A counter's order screen with an edit not yet stored, and another
    // counter in the middle of storing an order.
    const std::unique_ptr<Connection> screen = connectToShop();
    RecordSet orders;
    KELMORA_VERIFY_OK(orders.open(QStringLiteral("select * from customer"), *screen));
    KELMORA_VERIFY_OK(orders.setField(QStringLiteral("cust_name"), QStringLiteral("Asma Changed")));
    const std::unique_ptr<Connection> counter = connectToShop();
    // The insert below stays in an open transaction while the tool runs: the backup must neither
    // wait for its end nor copy the row.
    QVERIFY(counter->database().transaction());
    addOrder(*counter, QStringLiteral("Not yet stored"));

    const Run run = admin({QStringLiteral("backup"), backupFile()});
    QCOMPARE(run.exitCode, 0);
    // The whole output is compared. The count of 3 shows that neither the changed name nor the
    // fourth order had any part in the copy.
    QCOMPARE(run.lines(),
             (QStringList{QStringLiteral("Copied the database %1 to %2 (readable by its owner only).").arg(shopDatabase(), backupFile()),
                          QStringLiteral("Checked the copy: integrity ok, every table and column the program uses; "
                                         "customer 3 rows, emp 0 rows, monthly_expend 0 rows, security 0 rows.")}));

    // SQLite lets one connection write at a time, so the counter has to commit before the order
    // screen can store its edit.
    QVERIFY(counter->database().commit());
    KELMORA_VERIFY_OK(orders.update());
    // Both writers finish their work after the backup: the shop then holds four orders with the
    // changed name, while the copy still has the three that were committed when it was made.
    QCOMPARE(ordersOfShop(), (QStringList{"Asma Changed", "Bilal", "Chen", "Not yet stored"}));
    QCOMPARE(ordersOfFile(backupFile()), (QStringList{"Asma", "Bilal", "Chen"}));
    QVERIFY(ownerOnly(backupFile()));
    // The backup is alone in the folder, so no unfinished copy or journal was left beside it.
    QCOMPARE(entriesOf(m_folder->path()), QStringList{QFileInfo(backupFile()).fileName()});
}

void TestBackup::backupKeepsAnExistingFileUnlessOverwriteIsGiven()
{
    SKIP_UNLESS_EMBEDDED();
    addOrders({QStringLiteral("Asma")});
    // Plain text and no database, so reading an order from the same path later proves that the
    // file was really replaced.
    writeFile(backupFile(), "last week's notes\n");

    const Run refused = admin({QStringLiteral("backup"), backupFile()});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.output.trimmed(), QStringLiteral("kelmora-admin: %1 exists already; it is left as it is. Name another "
                                                      "file, or add --overwrite to replace it.")
                                           .arg(backupFile()));
    // The refusal has to come before the file is opened for writing, or its text would already be
    // gone.
    QCOMPARE(contentOf(backupFile()), QByteArray("last week's notes\n"));

    QCOMPARE(admin({QStringLiteral("backup"), backupFile(), QStringLiteral("--overwrite")}).exitCode, 0);
    QCOMPARE(ordersOfFile(backupFile()), QStringList{QStringLiteral("Asma")});
    QCOMPARE(entriesOf(m_folder->path()), QStringList{QFileInfo(backupFile()).fileName()});
}

void TestBackup::backupThroughASymbolicLinkIsRefusedUnlessOverwriteReplacesTheLink_data()
{
    // A link with a missing target needs a row of its own, because a check that follows links
    // finds no file there and would take the name to be free.
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a link whose target is missing") << false;
    QTest::newRow("a link to another file") << true;
}

void TestBackup::backupThroughASymbolicLinkIsRefusedUnlessOverwriteReplacesTheLink()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(bool, targetExists);
    addOrders({QStringLiteral("Asma")});
    // The target lies in a subfolder, so a copy written through the link would land outside the
    // folder that the listing covers; the target is therefore checked by itself.
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("elsewhere")));
    const QString target = m_folder->filePath(QStringLiteral("elsewhere/everyone.db"));
    if (targetExists)
        writeFile(target, "another program's file\n");
    QVERIFY(QFile::link(target, backupFile()));
    // A link whose target is missing is listed only among the system entries.
    const auto everyEntry = [this] {
        return QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList before = everyEntry();

    // Run with the open umask, because this is the case in which a file written through a link
    // could end up readable by everyone.
    const Run refused = adminUnderOpenUmask({QStringLiteral("backup"), backupFile()});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.output.trimmed(),
             QStringLiteral("kelmora-admin: %1 is a symbolic link to %2; it is left as it is, and nothing is written "
                            "where it points. Name another file, or add --overwrite to replace the link itself.")
                 .arg(backupFile(), target));
    QVERIFY(QFileInfo(backupFile()).isSymLink());
    QCOMPARE(QFileInfo::exists(target), targetExists);
    if (targetExists)
        QCOMPARE(contentOf(target), QByteArray("another program's file\n"));
    // The refusal left no new entry, hidden or not, and the link is still there.
    QCOMPARE(everyEntry(), before);

    const Run replaced = adminUnderOpenUmask({QStringLiteral("backup"), backupFile(), QStringLiteral("--overwrite")});
    QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.output));
    QVERIFY2(replaced.output.contains(QStringLiteral("(readable by its owner only)")), qPrintable(replaced.output));
    // The path must now be a file of its own. Had the tool written through the link, the path
    // would still be a link and the target would hold the orders.
    QVERIFY(!QFileInfo(backupFile()).isSymLink());
    QVERIFY(ownerOnly(backupFile()));
    QCOMPARE(ordersOfFile(backupFile()), QStringList{QStringLiteral("Asma")});
    QCOMPARE(QFileInfo::exists(target), targetExists);
    if (targetExists)
        QCOMPARE(contentOf(target), QByteArray("another program's file\n"));
    // The backup took over the link's name, so the list of names is the same as before even though
    // the entry is another one.
    QCOMPARE(everyEntry(), before);
}

// Backup and export share the check of the file they are to write: a
// rename would put a file of ours in place of a device node or a FIFO.
void TestBackup::targetThatIsNoRegularFileIsRefusedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("overwrite");
    // The words by which the refusal names the kind of entry. Both devices share one text, since
    // the message speaks of the type and not of the particular device.
    QTest::addColumn<QString>("what");
    const QList<std::pair<const char*, QStringList>> commands{
        {"backup", {QStringLiteral("backup")}}, {"export", {QStringLiteral("export"), QStringLiteral("customer")}}};
    const QString device = QStringLiteral("a character device");
    const QList<std::pair<QString, QString>> entries{{QStringLiteral("fifo"), QStringLiteral("a FIFO (named pipe)")},
                                                     {QStringLiteral("null device"), device},
                                                     {QStringLiteral("full device"), device},
                                                     {QStringLiteral("folder"), QStringLiteral("a folder")}};
    // Two commands, four entries and two settings of --overwrite make 16 rows. The option must not
    // change the refusal: it allows a file to be replaced, not a device, a FIFO or a folder.
    for (const auto& [name, command] : commands) {
        for (const auto& [entry, what] : entries) {
            for (const bool overwrite : {true, false}) {
                QTest::addRow("%s to a %s%s", name, qPrintable(entry), overwrite ? " --overwrite" : "")
                    << command << entry << overwrite << what;
            }
        }
    }
}

void TestBackup::targetThatIsNoRegularFileIsRefusedBeforeAnythingIsWritten()
{
    QFETCH(QStringList, command);
    QFETCH(QString, entry);
    QFETCH(bool, overwrite);
    QFETCH(QString, what);
    // Export works with any engine, so the skip is for the backup rows only.
    if (command.first() == QLatin1String("backup"))
        SKIP_UNLESS_EMBEDDED();
    addOrders({QStringLiteral("Asma")});
    QString target = m_folder->filePath(QStringLiteral("target"));
    const QByteArray path = QFile::encodeName(target);
    if (entry == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (entry == QLatin1String("folder")) {
        QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("target")));
    } else if (::geteuid() == 0) {
        // On Linux the device 1,3 is the null device and 1,7 the full device. Root could really
        // replace the nodes under /dev, so as root the test makes nodes of its own in the
        // temporary folder and puts just those at risk.
        const dev_t device = entry == QLatin1String("null device") ? makedev(1, 3) : makedev(1, 7);
        QCOMPARE(::mknod(path.constData(), S_IFCHR | 0600, device), 0);
    } else {
        // Only root makes device nodes; a user's tool cannot replace the
        // system's own, so it is refused all the same.
        target = entry == QLatin1String("null device") ? QStringLiteral("/dev/null") : QStringLiteral("/dev/full");
    }
    struct stat before {};
    // lstat() looks at the entry without opening it. Opening the FIFO to read would block, as
    // there is no writer at its other end.
    QCOMPARE(::lstat(QFile::encodeName(target).constData(), &before), 0);
    const QStringList entriesBefore = entriesOf(QFileInfo(target).absolutePath());

    QStringList arguments = command << target;
    if (overwrite)
        arguments << QStringLiteral("--overwrite");
    const Run refused = admin(arguments);
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.output.trimmed(),
             QStringLiteral("kelmora-admin: %1 is %2, not a regular file; it is left as it is. Name a regular file.")
                 .arg(target, what));
    struct stat after {};
    QCOMPARE(::lstat(QFile::encodeName(target).constData(), &after), 0);
    // The mode includes the type of the entry. The inode shows that no new file was renamed into
    // its place, and st_rdev that a device node still leads to the same device.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(entriesOf(QFileInfo(target).absolutePath()), entriesBefore);
    if (entry == QLatin1String("folder"))
        QCOMPARE(entriesOf(target), QStringList());
}

void TestBackup::restoreOfAFileThatIsNoShopDatabaseChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    // The text goes through arg() for the file's path and is compared as the beginning of the
    // output. That lets the row of the damaged database stop before SQLite's own findings and the
    // row of two triggers before the rest of its second message.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("an empty file") << "empty" << "%1 is empty: it is no shop database.";
    QTest::newRow("a text file") << "text" << "%1 is not an SQLite database: it is no shop database.";
    QTest::newRow("an SQLite file without the tables")
        << "other" << "%1 is not a sound shop database: missing table customer; missing table emp; missing table "
                      "monthly_expend; missing table security.";
    QTest::newRow("a shop database without a column")
        << "narrow" << "%1 is not a sound shop database: missing column customer.price.";
    QTest::newRow("a damaged shop database") << "damaged" << "%1 is not a sound shop database: SQLite's integrity check "
                                                             "finds it damaged: ";
    // What would run or stand in the tables' place at the counter.
    QTest::newRow("a trigger that empties emp")
        << "trigger" << "%1 holds what the shop's tables do not need: trigger wipe on customer: the database runs "
                        "statements of its own whenever the program changes customer; drop it, or keep it with "
                        "--allow-trigger wipe if the shop made it.";
    // The columns can be read through the view as through the table, so the kind of the entry is
    // what gives it away.
    QTest::newRow("a view in a table's place")
        << "view" << "%1 holds what the shop's tables do not need: emp is a view, not a table: the program would read "
                     "and write through it.";
    QTest::newRow("a virtual table")
        << "virtual" << "%1 holds what the shop's tables do not need: virtual table notes: a table made by a module of "
                        "the engine, which the shop's tables do not need; drop it.";
    // The test creates wipe before stamp, yet stamp is expected first: the message does not follow
    // the order of creation.
    QTest::newRow("two triggers, each named")
        << "triggers" << "%1 holds what the shop's tables do not need: trigger stamp on emp: the database runs statements "
                         "of its own whenever the program changes emp; drop it, or keep it with --allow-trigger stamp if "
                         "the shop made it; trigger wipe on customer: ";
}

void TestBackup::restoreOfAFileThatIsNoShopDatabaseChangesNothing()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    addOrders({QStringLiteral("Asma"), QStringLiteral("Bilal")});
    const QString file = backupFile();
    if (kind == QLatin1String("empty")) {
        writeFile(file, {});
    } else if (kind == QLatin1String("text")) {
        writeFile(file, "receipt_no,cust_name\r\n1,Asma\r\n");
    } else if (kind == QLatin1String("other")) {
        // An SQLite file that is sound in itself but has none of the shop's tables, so the refusal
        // must come from the comparison with the tables the program uses.
        run(*connectToFile(file, EmbeddedDatabase::FileUse::MayCreate), QStringLiteral("create table notes (line text)"));
    } else {
        // The other kinds start from a good backup and get one kind of change, so that nothing
        // else can be the reason for the refusal.
        QCOMPARE(admin({QStringLiteral("backup"), file}).exitCode, 0);
        // Each statement gets a connection that is closed right after it, so the file on disk is
        // complete when it is read again or handed to the tool.
        const auto onCopy = [&](const QString& sql) { run(*connectToFile(file), sql); };
        // Restored into the shop, this would empty emp and set the prices to 0 at the first change
        // of an order.
        const QString wipe = QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON customer BEGIN DELETE FROM emp; "
                                            "UPDATE customer SET price = 0; END");
        if (kind == QLatin1String("narrow")) {
            onCopy(QStringLiteral("alter table customer drop column price"));
        } else if (kind == QLatin1String("trigger")) {
            onCopy(wipe);
        } else if (kind == QLatin1String("triggers")) {
            onCopy(wipe);
            onCopy(QStringLiteral("CREATE TRIGGER stamp AFTER INSERT ON emp BEGIN SELECT 1; END"));
        } else if (kind == QLatin1String("view")) {
            // Renaming the table and putting a view under the old name keeps the rows reachable,
            // so a check that merely selects from emp would succeed.
            onCopy(QStringLiteral("ALTER TABLE emp RENAME TO staff"));
            onCopy(QStringLiteral("CREATE VIEW emp AS SELECT * FROM staff"));
        } else if (kind == QLatin1String("virtual")) {
            // This needs an SQLite built with the fts5 module, both here and for the check that is
            // to recognise the table.
            onCopy(QStringLiteral("CREATE VIRTUAL TABLE notes USING fts5(body)"));
        } else {
            // Half a database: its last pages lost, as by a copy cut short.
            QByteArray content = contentOf(file);
            // The beginning of the file survives, so it is still recognised as an SQLite database;
            // what it lacks shows only when the pages themselves are checked.
            content.truncate(content.size() / 2);
            writeFile(file, content);
        }
    }
    const QByteArray before = contentOf(shopDatabase());
    const QStringList filesBefore = entriesOf(QFileInfo(shopDatabase()).absolutePath());
    // The backup is the user's only copy in such a case, so checking it must not change a byte of
    // it either.
    const QByteArray backupBefore = contentOf(file);

    const Run run = admin({QStringLiteral("restore"), file});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.startsWith(QStringLiteral("kelmora-admin: nothing was changed: ") + refusal.arg(file)),
             qPrintable(run.output));
    // Equal bytes, an equal listing and the orders read anew: the first also shows changes that a
    // query would not see.
    QCOMPARE(contentOf(shopDatabase()), before);
    QCOMPARE(entriesOf(QFileInfo(shopDatabase()).absolutePath()), filesBefore);
    QCOMPARE(contentOf(file), backupBefore);
    QCOMPARE(ordersOfShop(), (QStringList{"Asma", "Bilal"}));
}

void TestBackup::restoreReplacesTheDatabaseAndKeepsTheReplacedOne()
{
    SKIP_UNLESS_EMBEDDED();
    // Asma gets receipt 1 and goes into the backup; Bilal gets receipt 2 after it and is what the
    // restore takes away.
    addOrders({QStringLiteral("Asma")});
    QCOMPARE(admin({QStringLiteral("backup"), backupFile()}).exitCode, 0);
    addOrders({QStringLiteral("Bilal")});
    const QString folder = QFileInfo(shopDatabase()).absolutePath();
    const QStringList filesBefore = entriesOf(folder);

    const Run run = admin({QStringLiteral("restore"), backupFile(), QStringLiteral("--yes")});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.lines();
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(0), QStringLiteral("Checked %1: integrity ok, every table and column the program uses; customer 1 row, "
                                         "emp 0 rows, monthly_expend 0 rows, security 0 rows.")
                              .arg(backupFile()));
    // The shop gave out 2, while the numbering in the backup stands at 1 and would give 2 a second
    // time. The restored database is moved on to the shop's number, so the next order gets 3.
    QCOMPARE(lines.mid(1, 3),
             (QStringList{QStringLiteral("Replacing the database %1 with this backup:").arg(shopDatabase()),
                          QStringLiteral("  order 2, stored after this backup, will be gone."),
                          QStringLiteral("Receipt numbers up to 2 were given out; the restored database goes on after "
                                         "them: the next receipt number will be 3 (this backup alone would give 2 again).")}));
    // The name of the kept file carries a date of eight digits and a time of six, which the test
    // cannot know beforehand; the path is captured from the line instead.
    static const QRegularExpression kept(QStringLiteral("^Kept the database it replaces as (.*/kelmora-replaced-\\d{8}-\\d{6}\\.db)\\.$"));
    const QRegularExpressionMatch match = kept.match(lines.at(4));
    QVERIFY2(match.hasMatch(), qPrintable(lines.at(4)));
    QCOMPARE(lines.at(5), QStringLiteral("Restored it as the database %1.").arg(shopDatabase()));

    const QString keptFile = match.captured(1);
    // The replaced database stays in the folder of the shop's own, and with both orders: what the
    // account said "will be gone" can still be read there.
    QCOMPARE(QFileInfo(keptFile).absolutePath(), folder);
    QCOMPARE(ordersOfFile(keptFile), (QStringList{"Asma", "Bilal"}));
    // Exactly one name is added to the listing, so the working copy of the restore is gone. The
    // list is sorted again because entriesOf() returns names in order.
    QStringList filesAfter = QStringList(filesBefore) << QFileInfo(keptFile).fileName();
    filesAfter.sort();
    QCOMPARE(entriesOf(folder), filesAfter);
    QVERIFY(ownerOnly(shopDatabase()));
    // Restoring copies the backup and does not use it up: the same file could be restored again.
    QCOMPARE(ordersOfFile(backupFile()), QStringList{QStringLiteral("Asma")});

    // The program's record set works on the restored database.
    const std::unique_ptr<Connection> screen = connectToShop();
    RecordSet orders;
    KELMORA_VERIFY_OK(orders.open(QStringLiteral("select * from customer"), *screen));
    QCOMPARE(orders.recordCount(), 1);
    KELMORA_VERIFY_OK(orders.addNew());
    KELMORA_VERIFY_OK(orders.setField(QStringLiteral("cust_name"), QStringLiteral("Chen")));
    KELMORA_VERIFY_OK(orders.update());
    QCOMPARE(ordersOfShop(), (QStringList{"Asma", "Chen"}));
}

// Each backup is a good one changed with the sqlite3 tool, after which the
// catalogue still reads well and every new order is refused.
void TestBackup::backupThatCannotStoreANewOrderIsRefusedAndCheckSaysWhy_data()
{
    // Run with the sqlite3 program on the backup first and on the shop's own database afterwards,
    // so it has to fit both.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("problem");  // a pattern
    // The index key is the constant 1, so all orders above 1999 share one key and only one of them
    // fits. Order 2000 takes the place, and the next one, 2001, breaks the rule.
    QTest::newRow("a unique index that one order above 1999 fills")
        << "create unique index u3 on customer(1) where receipt_no>1999"
        << "customer: a new order cannot be stored: .*UNIQUE constraint failed: index 'u3'";
    // Edits the table's stored statement: substr() drops its last character, the closing bracket,
    // and the constraint is appended with a new one. Orders up to 2000 satisfy it, so the existing
    // rows pass and 2001 is the first to fail.
    QTest::newRow("customer rebuilt with a check that no order passes 2000")
        << "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 1) || "
           "', CHECK (receipt_no <= 2000))' WHERE name = 'customer'"
        << "customer: a new order cannot be stored: .*CHECK constraint failed";
    // Up to 2000 the comparison gives 0 and abs() returns 9223372036854775807. From 2001 on it
    // gives 1, and the absolute value of -9223372036854775808 does not fit into 64 bits, so the
    // insert fails while the index is computed.
    QTest::newRow("an index whose value overflows above 2000")
        << "create index ov on customer(abs(-9223372036854775807-(receipt_no>2000)))"
        << "customer: a new order cannot be stored: .*integer overflow";
    // 9223372036854775807 is the largest key SQLite can store. With the counter standing there, an
    // insert without a number has no next one to take, though no row in the table shows it.
    QTest::newRow("the counter at the largest number")
        << "update sqlite_sequence set seq = 9223372036854775807 where name = 'customer'"
        << "customer: receipt numbers are used up: the database has given out the largest of customer\\.receipt_no "
           "that it keeps, so a new order cannot be stored";
    QTest::newRow("an order at the largest number")
        << "insert into customer (receipt_no, cust_name) values (9223372036854775807, 'Last')"
        << "customer: receipt numbers are used up: ";
}

void TestBackup::backupThatCannotStoreANewOrderIsRefusedAndCheckSaysWhy()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(QString, sql);
    QFETCH(QString, problem);
    addOrders({QStringLiteral("Asma"), QStringLiteral("Bilal")});
    // Fixes the highest receipt number at 2000, so the next order would be 2001. The limits in the
    // data rows are set between these two numbers.
    run(*connectToShop(), QStringLiteral("insert into customer (receipt_no, cust_name) values (2000, 'Chen')"));
    // Keeps the shop's password from being a second finding, as the last line of check is expected
    // to count one problem.
    run(*connectToShop(), QStringLiteral("INSERT INTO security (password) VALUES ('Counter7')"));
    QCOMPARE(admin({QStringLiteral("backup"), backupFile()}).exitCode, 0);
    // The sqlite3 program runs several statements from one argument, which the row that edits the
    // stored table statement needs and a single QSqlQuery would refuse. It has to be installed
    // where the test runs.
    const auto changeWithSqlite3 = [&](const QString& file) {
        QProcess sqlite3;
        sqlite3.setProcessChannelMode(QProcess::MergedChannels);
        sqlite3.start(QStringLiteral("sqlite3"), {file, sql});
        QVERIFY2(sqlite3.waitForFinished(60000) && sqlite3.exitCode() == 0, sqlite3.readAll().constData());
    };
    changeWithSqlite3(backupFile());
    const QByteArray before = contentOf(shopDatabase());
    const QStringList filesBefore = entriesOf(QFileInfo(shopDatabase()).absolutePath());

    const Run refused = admin({QStringLiteral("restore"), backupFile(), QStringLiteral("--yes")});
    QCOMPARE(refused.exitCode, 1);
    // The path is escaped because its dots would match any character; the problem goes in as it
    // is, being a pattern already.
    const QRegularExpression refusal(QStringLiteral("^kelmora-admin: nothing was changed: %1 is not a sound shop "
                                                    "database: %2")
                                         .arg(QRegularExpression::escape(backupFile()), problem));
    // One line of output means that the tool stopped at the check and never came to compare the
    // two databases.
    QVERIFY2(refused.lines().size() == 1 && refusal.match(refused.lines().front()).hasMatch(), qPrintable(refused.output));
    QCOMPARE(contentOf(shopDatabase()), before);
    QCOMPARE(entriesOf(QFileInfo(shopDatabase()).absolutePath()), filesBefore);

    // The shop's own database changed so: check names the same problem.
    changeWithSqlite3(shopDatabase());
    const Run checked = admin({QStringLiteral("check")});
    QCOMPARE(checked.exitCode, 1);
    // Anchored at the start of the line, since check prints a problem without the prefix that a
    // refused restore puts before it.
    const QRegularExpression line(QLatin1Char('^') + problem);
    const QStringList lines = checked.lines();
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                         [&](const QString& output) { return line.match(output).hasMatch(); }),
             qPrintable(checked.output.right(600)));
    QCOMPARE(lines.last(), QStringLiteral("The database does not serve Kelmora DB: 1 problem above."));
    // SQLite reports a used-up numbering with its message for a full disk, which would send the
    // shop looking at the wrong thing.
    QVERIFY(!checked.output.contains(QLatin1String("disk is full")));
}

// Rows of a customer table without a key are told apart by their values
// only: two rows alike are two orders, not one.
void TestBackup::keylessOrdersAlikeAreCountedAsManyAsEachSideHolds()
{
    SKIP_UNLESS_EMBEDDED();
    {
        // The block closes the connection before the file is attached and restored further down.
        const std::unique_ptr<Connection> shop = connectToShop();
        QSqlQuery made(shop->database());
        QVERIFY(made.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'customer'")) && made.next());
        // Without the key, receipt_no is an ordinary column that may repeat. AUTOINCREMENT has to
        // go along with it, as SQLite accepts it only after PRIMARY KEY.
        static const QRegularExpression key(QStringLiteral("PRIMARY KEY( AUTOINCREMENT)?"),
                                            QRegularExpression::CaseInsensitiveOption);
        const QString keyless = made.value(0).toString().remove(key);
        made.finish();
        run(*shop, QStringLiteral("DROP TABLE customer"));
        run(*shop, keyless);
        // Three orders, all numbered 7: two of them are alike in every column, so neither a number
        // nor the values single one out.
        for (const char* name : {"Asma", "Asma", "Bilal"})
            run(*shop, QStringLiteral("INSERT INTO customer (receipt_no, cust_name) VALUES (7, ?)"), {QLatin1String(name)});
    }
    const std::unique_ptr<Connection> file = connectToFile(backupFile(), EmbeddedDatabase::FileUse::MayCreate);
    run(*file, QStringLiteral("ATTACH DATABASE ? AS shop"), {shopDatabase()});
    // CREATE TABLE AS copies column names and rows but no keys, so the backup's tables have no key
    // to compare by either.
    for (const char* table : {"customer", "emp", "monthly_expend", "security"})
        run(*file, QStringLiteral("CREATE TABLE %1 AS SELECT * FROM shop.%1").arg(QLatin1String(table)));
    // The backup holds Asma three times and Bilal not at all.
    run(*file, QStringLiteral("DELETE FROM customer WHERE cust_name = 'Bilal'"));
    run(*file, QStringLiteral("INSERT INTO customer (receipt_no, cust_name) VALUES (7, 'Asma')"));
    // Lets go of the shop's file, which this connection would otherwise still hold while the tool
    // works on it.
    run(*file, QStringLiteral("DETACH DATABASE shop"));

    const Run account = admin({QStringLiteral("restore"), backupFile()});
    QVERIFY2(account.exitCode == 1, qPrintable(account.output));
    // The shop has Asma twice and Bilal once, the backup Asma three times. Bilal is the one order
    // that goes, and 3 - 2 = 1 Asma comes back; a comparison that treats equal rows as one would
    // miss the second line.
    QCOMPARE(account.lines().mid(1, 3),
             (QStringList{QStringLiteral("Replacing the database %1 with this backup:").arg(shopDatabase()),
                          QStringLiteral("  1 order that this backup does not hold will be gone;"),
                          QStringLiteral("  1 order that the database no longer holds comes back.")}));
}

void TestBackup::shopsOwnTriggerIsBackedUpWithAWarningAndRestoredOnlyByName()
{
    SKIP_UNLESS_EMBEDDED();
    addOrders({QStringLiteral("Asma")});
    // A password to log on with, without which check finds a problem of its own.
    run(*connectToShop(), QStringLiteral("INSERT INTO security (password) VALUES ('Counter7')"));
    run(*connectToShop(), QStringLiteral("CREATE TRIGGER stamp AFTER INSERT ON emp BEGIN SELECT 1; END"));
    // The same sentence serves as a warning in the backup and as the reason in the refusal, so
    // both are checked against one text.
    const QString warning = QStringLiteral("trigger stamp on emp: the database runs statements of its own whenever the "
                                           "program changes emp; drop it, or keep it with --allow-trigger stamp if the "
                                           "shop made it");

    // The copy is the database as it is, said so.
    const Run copied = admin({QStringLiteral("backup"), backupFile()});
    QVERIFY2(copied.exitCode == 0, qPrintable(copied.output));
    // A trigger is no reason to go without a backup: the exit code is 0 and the warning is one
    // line among the others.
    QVERIFY2(copied.lines().contains(QStringLiteral("warning: ") + warning), qPrintable(copied.output));
    addOrders({QStringLiteral("Bilal")});

    const Run refused = admin({QStringLiteral("restore"), backupFile()});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.output.trimmed(), QStringLiteral("kelmora-admin: nothing was changed: %1 holds what the shop's tables "
                                                      "do not need: %2.")
                                           .arg(backupFile(), warning));
    QCOMPARE(ordersOfShop(), (QStringList{"Asma", "Bilal"}));

    // Naming the trigger settles that one finding; --yes is still needed, as it answers another
    // question.
    const Run restored = admin({QStringLiteral("restore"), backupFile(), QStringLiteral("--allow-trigger"), QStringLiteral("stamp"),
                                QStringLiteral("--yes")});
    QVERIFY2(restored.exitCode == 0, qPrintable(restored.output));
    QCOMPARE(ordersOfShop(), QStringList{QStringLiteral("Asma")});
    // Passing with the option and failing without it shows that the trigger came along into the
    // restored database.
    QCOMPARE(admin({QStringLiteral("check"), QStringLiteral("--allow-trigger"), QStringLiteral("stamp")}).exitCode, 0);
    QCOMPARE(admin({QStringLiteral("check")}).exitCode, 1);
}

void TestBackup::restoreIsRefusedWhileTheDatabaseIsHeldOpen_data()
{
    QTest::addColumn<bool>("storing");
    QTest::newRow("an order screen open") << false;
    QTest::newRow("a store in progress") << true;
}

void TestBackup::restoreIsRefusedWhileTheDatabaseIsHeldOpen()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(bool, storing);
    addOrders({QStringLiteral("Asma")});
    QCOMPARE(admin({QStringLiteral("backup"), backupFile()}).exitCode, 0);
    addOrders({QStringLiteral("Bilal")});
    const QString folder = QFileInfo(shopDatabase()).absolutePath();
    {
        const std::unique_ptr<Connection> counter = connectToShop();
        RecordSet orders;
        // The two rows hold the file in different ways: one with a transaction that has written an
        // order, the other with nothing more than an open record set.
        if (storing) {
            QVERIFY(counter->database().transaction());
            addOrder(*counter, QStringLiteral("Chen"));
        } else {
            KELMORA_VERIFY_OK(orders.open(QStringLiteral("select * from customer"), *counter));
        }
        // Listed once the connection is at work, because SQLite may keep a journal beside an open
        // database and that must not count as something the tool left.
        const QStringList filesBefore = entriesOf(folder);
        const Run run = admin({QStringLiteral("restore"), backupFile()});
        QCOMPARE(run.exitCode, 1);
        // The connection belongs to this test, so the process named in the message has to be the
        // test's own.
        QCOMPARE(run.output.trimmed(),
                 QStringLiteral("kelmora-admin: nothing was changed: The database %1 is open in process %2. Close Kelmora "
                                "DB wherever it uses this database (Exit on the main menu or a record screen) and any "
                                "other program that has the file open, then run restore again.")
                     .arg(shopDatabase())
                     .arg(QCoreApplication::applicationPid()));
        QCOMPARE(entriesOf(folder), filesBefore);
        // The commit must still succeed: the refused restore neither moved the file nor disturbed
        // the transaction that was under way.
        if (storing)
            QVERIFY(counter->database().commit());
    }
    QCOMPARE(ordersOfShop(), (storing ? QStringList{"Asma", "Bilal", "Chen"} : QStringList{"Asma", "Bilal"}));

    // Closed everywhere, the same restore goes through.
    QCOMPARE(admin({QStringLiteral("restore"), backupFile(), QStringLiteral("--yes")}).exitCode, 0);
    QCOMPARE(ordersOfShop(), QStringList{QStringLiteral("Asma")});
}

void TestBackup::serverShopIsGivenTheCommandsOfItsOwnTools()
{
    if (TestDatabase::engine() != Engine::PostgreSQL)
        QSKIP("a server's database: run with the PostgreSQL data source");
    addOrders({QStringLiteral("Asma")});
    // The space in the name makes quoting matter: without the quotes in the printed command, the
    // shell would split the path in two.
    const QString dump = m_folder->filePath(QStringLiteral("shop dump.pgdump"));

    const Run backup = admin({QStringLiteral("backup"), dump});
    // The tool makes no backup here, so it ends with 1 even though it prints what to run; a script
    // must not take this for success.
    QCOMPARE(backup.exitCode, 1);
    QVERIFY2(backup.output.startsWith(QStringLiteral("kelmora-admin: the data source kelmora uses the database ")),
             qPrintable(backup.output));
    const QString dumpCommand = commandIn(backup.lines(), QStringLiteral("pg_dump"));
    // The custom format is the one that pg_restore reads. The password is not part of the command
    // and has to reach it by another way.
    QCOMPARE(dumpCommand, QStringLiteral("pg_dump --host=%1 --port=%2 --username=%3 --format=custom --file='%4' %5")
                              .arg(qEnvironmentVariable("KELMORA_TEST_PG_HOST"), qEnvironmentVariable("KELMORA_TEST_PG_PORT"),
                                   qEnvironmentVariable("KELMORA_TEST_PG_USER"), dump,
                                   DataSourceRegistry::value(QStringLiteral("kelmora"), QStringLiteral("Database"))));
    QVERIFY(!QFile::exists(dump));

    // The printed commands do what they say, with the role's password.
    QProcessEnvironment withPassword = QProcessEnvironment::systemEnvironment();
    // The PostgreSQL programs take the password from this variable, so the printed commands run
    // without a question.
    withPassword.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("KELMORA_TEST_PG_PASSWORD"));
    // Runs a printed command through a shell, as somebody pasting it would, so its quoting is
    // tested as well. The output is shown only when the command fails.
    const auto shell = [&](const QString& command) {
        QProcess process;
        process.setProcessEnvironment(withPassword);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        process.waitForFinished(120000);
        if (process.exitCode() != 0)
            qWarning("%s: %s", qPrintable(command), process.readAll().constData());
        return process.exitCode();
    };
    QCOMPARE(shell(dumpCommand), 0);
    QVERIFY(QFileInfo(dump).size() > 0);
    addOrders({QStringLiteral("Bilal")});

    const Run restore = admin({QStringLiteral("restore"), dump});
    QCOMPARE(restore.exitCode, 1);
    const QString restoreCommand = commandIn(restore.lines(), QStringLiteral("pg_restore"));
    QVERIFY2(restoreCommand.startsWith(QStringLiteral("pg_restore --host=")), qPrintable(restore.output));
    QVERIFY(restoreCommand.endsWith(QStringLiteral(" '%1'").arg(dump)));
    QCOMPARE(shell(restoreCommand), 0);
    // Bilal was stored after the dump, so his absence shows that pg_restore replaced the table's
    // rows and did not add to them.
    QCOMPARE(ordersOfShop(), QStringList{QStringLiteral("Asma")});

    // Receipt 2 was handed out after the dump: the numbering the tool gives
    // to run after pg_restore goes on after it.
    QVERIFY2(restore.output.contains(QStringLiteral("Receipt numbers up to 2 were given out.")), qPrintable(restore.output));
    const QString numbering = commandIn(restore.lines(), QStringLiteral("psql"));
    QVERIFY2(!numbering.isEmpty(), qPrintable(restore.output));
    QCOMPARE(shell(numbering), 0);
    addOrders({QStringLiteral("Chen")});
    // Asma had 1 and Bilal 2, so Chen gets 3. The dump alone would bring back a numbering that
    // goes on with 2.
    QCOMPARE(TestDatabase::scalar(QStringLiteral("select receipt_no from customer where cust_name = 'Chen'")).toLongLong(), 3);
}

void TestBackup::restoreSaysWhatTheDatabaseHoldsThatTheBackupDoesNot_data()
{
    QTest::addColumn<QString>("since");
    // The lines expected between "Checked ..." and the last one, with %1 where the database's path
    // belongs. Within the list of losses a line ends with a semicolon and the last with a full
    // stop.
    QTest::addColumn<QStringList>("account");
    // Compared with the number a new order really gets after the restore, so the sentence printed
    // before it is held to its word.
    QTest::addColumn<qint64>("nextReceipt");
    const QString replacing = QStringLiteral("Replacing the database %1 with this backup:");
    // The backup ends at 3 and the shop goes on to 37, so the orders 4 to 37 go, the next number
    // is 38, and the backup by itself would start again at 4.
    QTest::newRow("orders stored after the backup")
        << "orders"
        << QStringList{replacing, "  orders 4 to 37, stored after this backup, will be gone.",
                       "Receipt numbers up to 37 were given out; the restored database goes on after them: the next "
                       "receipt number will be 38 (this backup alone would give 4 again)."}
        << qint64(38);
    // An order numbered 4 is stored and deleted again after the backup. No row of it is left, yet
    // its number was given out, so the numbering goes on at 5.
    QTest::newRow("orders changed and deleted, other tables grown")
        << "changes"
        << QStringList{replacing,
                       "  1 order changed since this backup goes back to what it was then;",
                       "  1 order that the database no longer holds comes back;",
                       "  employee entries 1 and 2, stored after this backup, will be gone;",
                       "  expenditure entry 1, stored after this backup, will be gone.",
                       "Receipt numbers up to 4 were given out; the restored database goes on after them: the next "
                       "receipt number will be 5 (this backup alone would give 4 again)."}
        << qint64(5);
    QTest::newRow("nothing since the backup")
        << "nothing"
        << QStringList{"The database %1 holds nothing that this backup does not.", "The next receipt number will be 4."}
        << qint64(4);
    QTest::newRow("the shop's password changed")
        << "password"
        << QStringList{replacing, "  the shop's password goes back to the one this backup holds.",
                       "The next receipt number will be 4."}
        << qint64(4);
    // A shop database made elsewhere: SQLite numbers such a table after its
    // highest stored key and keeps no counter that could be set.
    QTest::newRow("a customer table without a counter")
        << "no counter"
        << QStringList{replacing, "  orders 4 and 5, stored after this backup, will be gone.",
                       "The next receipt number will be 4, and receipt numbers up to 5, given out since this backup, "
                       "will be given again: this backup's customer table numbers a new order after its highest "
                       "stored receipt number."}
        << qint64(4);
}

void TestBackup::restoreSaysWhatTheDatabaseHoldsThatTheBackupDoesNot()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(QString, since);
    QFETCH(QStringList, account);
    QFETCH(qint64, nextReceipt);
    {
        const std::unique_ptr<Connection> shop = connectToShop();
        // Done before the first order is stored, because making the table again loses its rows.
        if (since == QLatin1String("no counter")) {
            QSqlQuery made(shop->database());
            QVERIFY(made.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'customer'")) && made.next());
            const QString withoutCounter = made.value(0).toString().remove(QStringLiteral(" AUTOINCREMENT"));
            made.finish();
            run(*shop, QStringLiteral("DROP TABLE customer"));
            run(*shop, withoutCounter);
        }
        // There has to be a password in the backup for the later one to count as changed; in the
        // other rows the table stays empty on both sides.
        if (since == QLatin1String("password"))
            run(*shop, QStringLiteral("INSERT INTO security (password) VALUES ('the first hash')"));
        for (const char* name : {"Asma", "Bilal", "Chen"})
            addOrder(*shop, QLatin1String(name));
    }
    QCOMPARE(admin({QStringLiteral("backup"), backupFile()}).exitCode, 0);
    {
        const std::unique_ptr<Connection> shop = connectToShop();
        if (since == QLatin1String("orders")) {
            for (int receipt = 4; receipt <= 37; ++receipt)
                addOrder(*shop, QStringLiteral("Order %1").arg(receipt));
        } else if (since == QLatin1String("changes")) {
            run(*shop, QStringLiteral("UPDATE customer SET price = 99 WHERE cust_name = 'Bilal'"));
            run(*shop, QStringLiteral("DELETE FROM customer WHERE cust_name = 'Asma'"));
            // Takes receipt number 4, which the next statement leaves without a row.
            addOrder(*shop, QStringLiteral("Dara"));
            run(*shop, QStringLiteral("DELETE FROM customer WHERE cust_name = 'Dara'"));
            run(*shop, QStringLiteral("INSERT INTO emp (emp_name, salary) VALUES ('Ehsan', 100), ('Farah', 200)"));
            run(*shop, QStringLiteral("INSERT INTO monthly_expend (material) VALUES (5)"));
        } else if (since == QLatin1String("password")) {
            run(*shop, QStringLiteral("UPDATE security SET password = 'the second hash'"));
        } else if (since == QLatin1String("no counter")) {
            // These two get 4 and 5. The backup's highest stored number is 3, so after the restore
            // 4 is given a second time, as the account says.
            addOrder(*shop, QStringLiteral("Dara"));
            addOrder(*shop, QStringLiteral("Ehsan"));
        }
    }
    const QString folder = QFileInfo(shopDatabase()).absolutePath();
    const QStringList filesBefore = entriesOf(folder);
    const QStringList ordersBefore = ordersOfShop();
    QStringList expected;
    // arg() is called only where there is a %1 to fill, since Qt prints a warning for a string
    // without one.
    for (const QString& line : account)
        expected << (line.contains(QLatin1String("%1")) ? line.arg(shopDatabase()) : line);

    // Without a terminal to ask on, the account is given and nothing changes.
    const Run refused = admin({QStringLiteral("restore"), backupFile()});
    QCOMPARE(refused.exitCode, 1);
    QStringList lines = refused.lines();
    QVERIFY2(lines.value(0).startsWith(QStringLiteral("Checked %1: ").arg(backupFile())), qPrintable(refused.output));
    // Leaves out the first line, about the check, and the last, with the refusal; what is between
    // them must match the account to the line.
    QCOMPARE(lines.mid(1, lines.size() - 2), expected);
    QCOMPARE(lines.last(), QStringLiteral("kelmora-admin: nothing was changed: the database is replaced only when that "
                                          "is confirmed on a terminal, or with --yes."));
    QCOMPARE(ordersOfShop(), ordersBefore);
    QCOMPARE(entriesOf(folder), filesBefore);

    const Run restored = admin({QStringLiteral("restore"), backupFile(), QStringLiteral("--yes")});
    QCOMPARE(restored.exitCode, 0);
    lines = restored.lines();
    // The run that does replace the database gives the same account as the one that was refused,
    // followed by lines of its own about the files.
    QCOMPARE(lines.mid(1, expected.size()), expected);
    // For these two rows the names are written out, because the point is which orders went; in the
    // others the database must simply equal the backup.
    QCOMPARE(ordersOfShop(), since == QLatin1String("no counter") || since == QLatin1String("orders")
                                 ? (QStringList{"Asma", "Bilal", "Chen"})
                                 : ordersOfFile(backupFile()));
    const std::unique_ptr<Connection> shop = connectToShop();
    // Inserted without a number, so the engine decides it by whatever the restore left as the
    // state of its numbering.
    addOrder(*shop, QStringLiteral("After the restore"));
    QSqlQuery receipt(shop->database());
    QVERIFY(receipt.exec(QStringLiteral("SELECT receipt_no FROM customer WHERE cust_name = 'After the restore'")));
    QVERIFY(receipt.next());
    QCOMPARE(receipt.value(0).toLongLong(), nextReceipt);
}

void TestBackup::restoreAccountsForEveryTableTheProgramOwns_data()
{
    QTest::addColumn<bool>("backupHasTheDayBook");
    // Tells whether the day book's tables were added before the backup or after it; in the second
    // case the backup has no such tables to compare with.
    QTest::addColumn<QStringList>("account");
    // The row counts of the backup, listed table by table. Without the day book the list ends
    // after the four tables of the basic shop.
    QTest::addColumn<QString>("checked");
    // With the tables on both sides, changed rows are told from new ones: the price and the
    // setting go back to older values, while the status and the payment disappear.
    QTest::newRow("the day's money, a status and a price since the backup")
        << true
        << QStringList{"  order status 2, stored after this backup, will be gone;",
                       "  payment 1, stored after this backup, will be gone;",
                       "  1 price changed since this backup goes back to what it was then;",
                       "  1 shop setting changed since this backup goes back to what it was then;",
                       "  1 payment method that this backup does not hold will be gone."}
        << "customer 3 rows, emp 0 rows, monthly_expend 0 rows, security 0 rows, order_status 0 rows, payment 0 rows, "
           "price_list 1 row, shop_setting 1 row, receipt_issued 1 row, payment_method 0 rows, day_close 0 rows, "
           "day_close_method 0 rows, garment_note 0 rows, message_sent 0 rows.";
    // The backup has none of these tables, so whatever the shop holds in them is lost. That is why
    // two prices and two settings are counted here as gone and not as changed.
    QTest::newRow("a backup from before the day book")
        << false
        << QStringList{"  1 order status that this backup does not hold will be gone;",
                       "  1 payment that this backup does not hold will be gone;",
                       "  2 prices that this backup does not hold will be gone;",
                       "  2 shop settings that this backup does not hold will be gone;",
                       "  1 payment method that this backup does not hold will be gone."}
        << "customer 3 rows, emp 0 rows, monthly_expend 0 rows, security 0 rows.";
}

// Backup taken; then an advance on receipt 2, receipt 2 marked ready, the
// shirt's price changed, the shop renamed and a payment method added.
void TestBackup::restoreAccountsForEveryTableTheProgramOwns()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(bool, backupHasTheDayBook);
    QFETCH(QStringList, account);
    QFETCH(QString, checked);
    addOrders({QStringLiteral("Asma"), QStringLiteral("Bilal"), QStringLiteral("Chen")});
    // Runs the tool's own command to add the tables, so what is tested is what a shop would have
    // and not a schema written for the test.
    const auto addDayBook = [this] { QCOMPARE(admin({QStringLiteral("add-day-book")}).exitCode, 0); };
    if (backupHasTheDayBook) {
        addDayBook();
        const std::unique_ptr<Connection> shop = connectToShop();
        run(*shop, QStringLiteral("INSERT INTO price_list (item, amount) VALUES ('Shirt', 80)"));
        run(*shop, QStringLiteral("INSERT INTO shop_setting (name, value) VALUES ('name', 'Saba Dry Cleaners')"));
    }
    QCOMPARE(admin({QStringLiteral("backup"), backupFile()}).exitCode, 0);
    // The same tables come after the backup here, filled with two prices and two settings to give
    // the counts in the account.
    if (!backupHasTheDayBook) {
        addDayBook();
        const std::unique_ptr<Connection> shop = connectToShop();
        run(*shop, QStringLiteral("INSERT INTO price_list (item, amount) VALUES ('Shirt', 80), ('Trouser', 100)"));
        run(*shop, QStringLiteral("INSERT INTO shop_setting (name, value) VALUES ('name', 'Saba'), ('time_zone', 'Asia/Karachi')"));
    }
    {
        const std::unique_ptr<Connection> shop = connectToShop();
        run(*shop, QStringLiteral("INSERT INTO payment (receipt_no, paid_at, amount, kind) "
                                  "VALUES (2, '2025-01-31T10:00:00Z', 300, 'advance')"));
        run(*shop, QStringLiteral("INSERT INTO order_status (receipt_no, ready_on) VALUES (2, '2025-01-31')"));
        // A changed price needs an older one in the backup, which exists only if the day book was
        // there first.
        if (backupHasTheDayBook) {
            run(*shop, QStringLiteral("UPDATE price_list SET amount = 90 WHERE item = 'Shirt'"));
            run(*shop, QStringLiteral("UPDATE shop_setting SET value = 'Saba and Sons' WHERE name = 'name'"));
        }
        run(*shop, QStringLiteral("INSERT INTO payment_method (name) VALUES ('easypaisa')"));
    }

    // Without --yes nothing is replaced, so the shop keeps its changes for the restore further
    // down.
    const Run refused = admin({QStringLiteral("restore"), backupFile()});
    QCOMPARE(refused.exitCode, 1);
    const QStringList lines = refused.lines();
    QCOMPARE(lines.value(0), QStringLiteral("Checked %1: integrity ok, every table and column the program uses; %2")
                                 .arg(backupFile(), checked));
    QCOMPARE(lines.value(1), QStringLiteral("Replacing the database %1 with this backup:").arg(shopDatabase()));
    // Compares just the losses; the line on receipt numbers that may follow is the matter of other
    // tests.
    QCOMPARE(lines.mid(2, account.size()), account);

    // The record of the last backup made is the database's, and stays.
    const auto lastBackup = [this] {
        // Gives an empty string both when there is no such row and when the table itself is
        // missing, as the query then returns nothing.
        const std::unique_ptr<Connection> shop = connectToShop();
        QSqlQuery query(shop->database());
        query.exec(QStringLiteral("SELECT value FROM shop_setting WHERE name = 'last_backup_at'"));
        return query.next() ? query.value(0).toString() : QString();
    };
    const QString recorded = lastBackup();
    // Where the shop had no settings table at the time of the backup, there was nowhere to record
    // it, so the value is empty in that row.
    QCOMPARE(recorded.isEmpty(), !backupHasTheDayBook);
    QCOMPARE(admin({QStringLiteral("restore"), backupFile(), QStringLiteral("--yes")}).exitCode, 0);
    // The other settings go back to the backup's values, but this one must survive the replacement
    // of the file it is stored in.
    QCOMPARE(lastBackup(), recorded);
    const std::unique_ptr<Connection> restored = connectToShop();
    QSqlQuery price(restored->database());
    if (backupHasTheDayBook) {
        QVERIFY(price.exec(QStringLiteral("SELECT amount FROM price_list WHERE item = 'Shirt'")) && price.next());
        // The price was 80 at the time of the backup and 90 before the restore.
        QCOMPARE(price.value(0).toInt(), 80);
    } else {
        // The tables added after the backup go with the replaced database; the restore does not
        // add them to the older one.
        QVERIFY(!restored->database().tables().contains(QStringLiteral("payment")));
    }
}

void TestBackup::restoreKeepsItsPromiseOfTheNextReceiptNumber_data()
{
    QTest::addColumn<bool>("counter");
    QTest::newRow("a customer table with a counter") << true;
    QTest::newRow("a customer table without one") << false;
}

// Orders 1 and 2 backed up; order 3 printed and deleted: the restored
// database never gives 3 again, whether or not its table keeps a counter.
void TestBackup::restoreKeepsItsPromiseOfTheNextReceiptNumber()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(bool, counter);
    // Comes before the day book and the first order, since the table is dropped and made again.
    if (!counter)
        dropCustomerCounter(*connectToShop());
    QCOMPARE(admin({QStringLiteral("add-day-book")}).exitCode, 0);
    QCOMPARE(storeOrderAsTheProgramDoes(QStringLiteral("Asma")), 1);
    QCOMPARE(storeOrderAsTheProgramDoes(QStringLiteral("Bilal")), 2);
    QCOMPARE(admin({QStringLiteral("backup"), backupFile()}).exitCode, 0);
    QCOMPARE(storeOrderAsTheProgramDoes(QStringLiteral("Chen")), 3);
    // The shop's highest stored number is now 2, the same as the backup's, so rows alone cannot
    // tell that 3 was given out.
    run(*connectToShop(), QStringLiteral("DELETE FROM customer WHERE receipt_no = 3"));

    const Run restored = admin({QStringLiteral("restore"), backupFile(), QStringLiteral("--yes")});
    QCOMPARE(restored.exitCode, 0);
    // Both rows expect this one sentence: with the day book in place, the promise holds for a
    // table without a counter too.
    QVERIFY2(restored.lines().contains(QStringLiteral("Receipt numbers up to 3 were given out; the restored database goes "
                                                      "on after them: the next receipt number will be 4 (this backup "
                                                      "alone would give 3 again).")),
             qPrintable(restored.output));
    // Stored through the record set on purpose. In a table without a counter SQLite would number
    // the order after the highest key, 2, and give 3 again; 4 takes the program's own numbering.
    QCOMPARE(storeOrderAsTheProgramDoes(QStringLiteral("After the restore")), 4);
}

void TestBackup::backupToAFolderThatIsNotThereIsRefused()
{
    SKIP_UNLESS_EMBEDDED();
    // Named but not created, as when a disk is not mounted.
    const QString folder = m_folder->filePath(QStringLiteral("usb"));
    const QString target = folder + QStringLiteral("/kelmora.db");

    const Run run = admin({QStringLiteral("backup"), target});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines(), QStringList{QStringLiteral("kelmora-admin: no backup was made: There is no folder %1; a backup "
                                                     "never makes one. Mount the disk the backup goes to, or make the "
                                                     "folder, and run backup again.")
                                          .arg(folder)});
    // A folder made by the tool would put the backup on the computer's own disk under the name of
    // the missing one, and it would look like a success.
    QVERIFY(!QFileInfo::exists(folder));
}

void TestBackup::restoreOfAFolderListsItsBackupsNewestFirst_data()
{
    QTest::addColumn<bool>("byOption");
    QTest::newRow("the folder named") << false;
    QTest::newRow("--list FOLDER") << true;
}

// Backups of any name, beside files that are none: a text, an SQLite file
// of another program, an unfinished copy.
void TestBackup::restoreOfAFolderListsItsBackupsNewestFirst()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(bool, byOption);
    const QString folder = m_folder->path();
    // Makes a backup and then dates the file back to 21:30 on a day of January 2025. The time is
    // set last, because writing the file would change it again.
    const auto backupAs = [&](const QString& name, int days) {
        const QString path = m_folder->filePath(name);
        QCOMPARE(admin({QStringLiteral("backup"), path}).exitCode, 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(2025, 1, days), QTime(21, 30)), QFileDevice::FileModificationTime));
    };
    addOrders({QStringLiteral("Asma")});
    // Made while the shop has one order; the two after it hold three, so the counts in the listing
    // show that each file was really read.
    backupAs(QStringLiteral("kelmora-2025-01-30-213000.db"), 30);
    addOrders({QStringLiteral("Bilal"), QStringLiteral("Chen")});
    backupAs(QStringLiteral("before the move.sqlite"), 31);
    // Made last but dated first, so it has to be listed at the end: neither the order of making
    // nor the names alone gives the expected list.
    backupAs(QStringLiteral("kelmora-2025-01-29-213000.db"), 29);
    writeFile(m_folder->filePath(QStringLiteral("notes.txt")), "the float was short by 20\n");
    run(*connectToFile(m_folder->filePath(QStringLiteral("other.db")), EmbeddedDatabase::FileUse::MayCreate),
        QStringLiteral("CREATE TABLE notes (line TEXT)"));
    // The content is that of a complete backup, so nothing but the name marks it as an unfinished
    // copy.
    writeFile(m_folder->filePath(QStringLiteral(".kelmora.db.partial-AbC123")),
              contentOf(m_folder->filePath(QStringLiteral("before the move.sqlite"))));
    const QStringList filesBefore = entriesOf(folder);

    const Run listed = admin(byOption ? QStringList{QStringLiteral("restore"), QStringLiteral("--list"), folder}
                                      : QStringList{QStringLiteral("restore"), folder});
    QVERIFY2(listed.exitCode == 0, qPrintable(listed.output));
    QCOMPARE(listed.lines(), (QStringList{QStringLiteral("Shop backups in %1, newest first:").arg(folder),
                                          QStringLiteral("  before the move.sqlite  2025-01-31 21:30  3 orders"),
                                          QStringLiteral("  kelmora-2025-01-30-213000.db  2025-01-30 21:30  1 order"),
                                          QStringLiteral("  kelmora-2025-01-29-213000.db  2025-01-29 21:30  3 orders"),
                                          QStringLiteral("Restore one with: kelmora-admin restore %1/FILE").arg(folder)}));
    // Reading the backups must not leave a journal or any other file beside them.
    QCOMPARE(entriesOf(folder), filesBefore);

    // A folder without backups is an error and not an empty list, so a script can tell the two
    // apart by the exit code.
    const QTemporaryDir empty;
    const Run none = admin({QStringLiteral("restore"), empty.path()});
    QCOMPARE(none.exitCode, 1);
    QCOMPARE(none.lines(), QStringList{QStringLiteral("kelmora-admin: there is no shop backup in %1.").arg(empty.path())});
}

void TestBackup::restoreOfADatabaseThatNoLongerOpensSaysSoAndGoesThrough()
{
    SKIP_UNLESS_EMBEDDED();
    addOrders({QStringLiteral("Asma")});
    QCOMPARE(admin({QStringLiteral("backup"), backupFile()}).exitCode, 0);
    // From here on the shop's file cannot be opened as a database at all, so the restore has
    // nothing to compare the backup with and must still go on.
    writeFile(shopDatabase(), "what a failing disk left\n");

    const Run run = admin({QStringLiteral("restore"), backupFile(), QStringLiteral("--yes")});
    QCOMPARE(run.exitCode, 0);
    // Both places of %1 are filled by the one arg(), as the path stands twice in the message.
    QCOMPARE(run.lines().value(1), QStringLiteral("The database %1 cannot be compared with this backup: %1 is not an SQLite "
                                                  "database: it is no shop database. Whatever it holds will be replaced.")
                                       .arg(shopDatabase()));
    QCOMPARE(ordersOfShop(), QStringList{QStringLiteral("Asma")});
    // Takes what follows " as " in the line about the kept file and cuts off the full stop, which
    // leaves the path.
    const QString keptAs = run.lines().value(2).section(QStringLiteral(" as "), 1).chopped(1);
    // The damaged file is kept byte for byte although it was unreadable; somebody may still get
    // data out of it.
    QCOMPARE(contentOf(keptAs), QByteArray("what a failing disk left\n"));
}

void TestBackup::restoreAsksOnATerminal_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("yes") << QByteArray("y\n") << true;
    QTest::newRow("no") << QByteArray("n\n") << false;
    // An empty line counts as no, as the capital N in the question says.
    QTest::newRow("just Enter") << QByteArray("\n") << false;
}

void TestBackup::restoreAsksOnATerminal()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(QByteArray, answer);
    QFETCH(bool, replaced);
    addOrders({QStringLiteral("Asma")});
    QCOMPARE(admin({QStringLiteral("backup"), backupFile()}).exitCode, 0);
    addOrders({QStringLiteral("Bilal")});

    // The account has to be on the screen before the question, so that the answer is given with
    // the losses in view.
    const Run run = adminOnTerminal({QStringLiteral("restore"), backupFile()}, answer);
    QVERIFY2(run.output.contains(QStringLiteral("  order 2, stored after this backup, will be gone.\n")), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("Replace the database %1 with this backup? [y/N] ").arg(shopDatabase())),
             qPrintable(run.output));
    // A restore that was declined ends with 1, like one that was refused, so a caller can tell
    // that the database was not replaced.
    QCOMPARE(run.exitCode, replaced ? 0 : 1);
    QCOMPARE(run.output.contains(QStringLiteral("\nNothing was changed.\n")), !replaced);
    QCOMPARE(ordersOfShop(), (replaced ? QStringList{"Asma"} : QStringList{"Asma", "Bilal"}));
}

void TestBackup::restoreInterruptedAfterEachStepLeavesADatabase_data()
{
    QTest::addColumn<ShopRestore::Step>("step");
    // Whether the backup is already in the database's place when the run stops; kept tells whether
    // the old database has been put aside by then.
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("kept");
    QTest::newRow("copied") << ShopRestore::Step::Copied << false << false;
    QTest::newRow("checked") << ShopRestore::Step::Checked << false << false;
    QTest::newRow("compared") << ShopRestore::Step::Compared << false << false;
    QTest::newRow("numbered") << ShopRestore::Step::Numbered << false << false;
    QTest::newRow("locked") << ShopRestore::Step::Locked << false << false;
    // The one step at which both exist: the old database has its kept copy but is also still in
    // place, so there is no moment without one.
    QTest::newRow("kept") << ShopRestore::Step::Kept << false << true;
    QTest::newRow("replaced") << ShopRestore::Step::Replaced << true << true;
}

void TestBackup::restoreInterruptedAfterEachStepLeavesADatabase()
{
    SKIP_UNLESS_EMBEDDED();
    QFETCH(ShopRestore::Step, step);
    QFETCH(bool, restored);
    QFETCH(bool, kept);
    addOrders({QStringLiteral("Asma")});
    QCOMPARE(admin({QStringLiteral("backup"), backupFile()}).exitCode, 0);
    addOrders({QStringLiteral("Bilal")});
    TestDatabase::reconnect();
    const QString folder = QFileInfo(shopDatabase()).absolutePath();
    const QStringList filesBefore = entriesOf(folder);
    {
        // The restore runs inside the test and not in the tool, because the stop after a step is
        // set on the object itself.
        const Result<ShopStore> store = ShopBackup::locate(AppSettings::connection());
        KELMORA_VERIFY_OK(store);
        ShopRestore restore(store.value(), backupFile());
        restore.stopAfter(step);
        // The early steps belong to prepare() and the later ones to replace(), so the stop may
        // come from either. The second is called only if the first went through.
        Outcome outcome = restore.prepare();
        if (outcome.ok())
            outcome = restore.replace().outcome();
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.error().description, QStringLiteral("The restore was stopped after a step, as asked."));
    }

    // The database in place is the one replaced, or the backup, and whole.
    const QStringList before{QStringLiteral("Asma"), QStringLiteral("Bilal")};
    QCOMPARE(ordersOfShop(), restored ? QStringList{QStringLiteral("Asma")} : before);
    // Names that were not in the folder before the restore; it is called again after the second
    // run and then gives the files of both.
    const auto madeSince = [&] {
        QStringList made = entriesOf(folder);
        for (const QString& file : filesBefore)
            made.removeAll(file);
        return made;
    };
    const QStringList keptFiles = madeSince().filter(QRegularExpression(QStringLiteral("^kelmora-replaced-")));
    QCOMPARE(keptFiles.size(), kept ? 1 : 0);
    if (kept)
        QCOMPARE(ordersOfFile(QDir(folder).filePath(keptFiles.front())), before);

    // The next run removes what the interrupted one left behind.
    const Run again = admin({QStringLiteral("restore"), backupFile(), QStringLiteral("--yes")});
    QVERIFY2(again.exitCode == 0, qPrintable(again.output));
    QCOMPARE(ordersOfShop(), QStringList{QStringLiteral("Asma")});
    const QStringList leftBehind = madeSince();
    // The second run keeps the database it replaces, which makes one file. Where the stopped run
    // had already kept one, that stays as well and there are two.
    QCOMPARE(leftBehind.size(), kept ? 2 : 1);
    for (const QString& file : leftBehind)
        QVERIFY2(file.startsWith(QLatin1String("kelmora-replaced-")), qPrintable(file));
}

void TestBackup::leftoversOfAnInterruptedRunAreRemovedByTheNextOne()
{
    SKIP_UNLESS_EMBEDDED();
    addOrders({QStringLiteral("Asma")});
    // What a backup killed midway leaves: its copy, with SQLite's journal.
    const QString leftover = m_folder->filePath(QStringLiteral(".shop-backup.db.partial-Xy12Zq"));
    writeFile(leftover, "half a copy");
    // Named after the copy with "-journal" added, as SQLite does; it has to be removed together
    // with the copy.
    writeFile(leftover + QStringLiteral("-journal"), "its journal");
    // Another backup, still running, holds its copy; a file of the shop's own
    // that only looks alike is the shop's.
    PartialFile running;
    // running stays in scope until the end of the test and stands for a backup still at work, so
    // its file must survive the run below.
    KELMORA_VERIFY_OK(running.create(m_folder->filePath(QStringLiteral("other.db")), QStringLiteral("partial")));
    writeFile(m_folder->filePath(QStringLiteral(".notes.partial-old")), "notes");

    QCOMPARE(admin({QStringLiteral("backup"), backupFile()}).exitCode, 0);
    // The running backup's copy, the shop's own file and the new backup stay; the old copy and its
    // journal are missing from the list, and nothing more is expected.
    QStringList expected{QFileInfo(running.path()).fileName(), QStringLiteral(".notes.partial-old"),
                         QFileInfo(backupFile()).fileName()};
    expected.sort();
    QCOMPARE(entriesOf(m_folder->path()), expected);
}

void TestBackup::backupKilledMidwayLeavesACopyThatTheNextBackupRemoves()
{
    SKIP_UNLESS_EMBEDDED();
    addOrders({QStringLiteral("Asma")});
    const QStringList before = entriesOf(m_folder->path());
    // Finds copies by the beginning of their name, since the rest of it is different in each run.
    const auto copiesInProgress = [&] {
        return entriesOf(m_folder->path()).filter(QRegularExpression(QStringLiteral("^\\.shop-backup\\.db\\.partial-")));
    };
    {
        // A connection that holds the database to itself keeps the backup
        // waiting for it with its copy begun, where it is killed.
        std::unique_ptr<Connection> holder = connectToShop();
        // In this mode the connection keeps its locks when a transaction ends, and BEGIN EXCLUSIVE
        // takes the lock at once and not at the first write.
        run(*holder, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        run(*holder, QStringLiteral("BEGIN EXCLUSIVE"));
        QProcess backup;
        // Started directly and not through admin(), which would wait for an end that cannot come
        // while the lock is held.
        backup.start(m_admin, {QStringLiteral("backup"), backupFile()});
        QVERIFY(backup.waitForStarted());
        // Polls until the copy appears in the folder, so the kill hits a backup that has begun and
        // not one that is still starting.
        QTRY_VERIFY_WITH_TIMEOUT(!copiesInProgress().isEmpty(), 60000);
        backup.kill();
        QVERIFY(backup.waitForFinished());
        // Shows that the tool was ended by the signal; had it finished by itself, the test would
        // prove nothing about leftovers.
        QCOMPARE(backup.exitStatus(), QProcess::CrashExit);
        QCOMPARE(copiesInProgress().size(), 1);
        run(*holder, QStringLiteral("ROLLBACK"));
    }
    TestDatabase::reconnect();

    const Run again = admin({QStringLiteral("backup"), backupFile()});
    QVERIFY2(again.exitCode == 0, qPrintable(again.output));
    QCOMPARE(ordersOfFile(backupFile()), QStringList{QStringLiteral("Asma")});
    // The folder holds what it held at the start and the finished backup; the copy of the killed
    // run is gone.
    QStringList expected = before + QStringList{QFileInfo(backupFile()).fileName()};
    expected.sort();
    QCOMPARE(entriesOf(m_folder->path()), expected);
}

void TestBackup::restoresCopyLeftWithItsLogAndIndexIsRemovedByTheNextRestore()
{
    SKIP_UNLESS_EMBEDDED();
    addOrders({QStringLiteral("Asma")});
    QCOMPARE(admin({QStringLiteral("backup"), backupFile()}).exitCode, 0);
    TestDatabase::reconnect();
    const QString folder = QFileInfo(shopDatabase()).absolutePath();
    const QStringList before = entriesOf(folder);
    // What a restore killed while checking its copy leaves beside the
    // database: the copy, opened in write-ahead mode, with SQLite's log and
    // index beside it; and an index whose copy was already gone.
    const QString copy = QDir(folder).filePath(QStringLiteral(".%1.restore-Qw34Er").arg(QFileInfo(shopDatabase()).fileName()));
    QVERIFY(QFile::copy(backupFile(), copy));
    // The mode is stored in the file, so the copy stays in write-ahead mode after this connection
    // has closed. SQLite removes its log and index on closing, which is why the two are written by
    // hand below.
    run(*connectToFile(copy), QStringLiteral("PRAGMA journal_mode=WAL"));
    writeFile(copy + QStringLiteral("-wal"), "its log");
    writeFile(copy + QStringLiteral("-shm"), "its index");
    // Its random part differs from the copy's, so no copy goes with it, and it has to be found by
    // its own name.
    const QString lone = QDir(folder).filePath(QStringLiteral(".%1.restore-Ty56Ui-shm").arg(QFileInfo(shopDatabase()).fileName()));
    writeFile(lone, "an index alone");

    const Run again = admin({QStringLiteral("restore"), backupFile(), QStringLiteral("--yes")});
    QVERIFY2(again.exitCode == 0, qPrintable(again.output));
    QStringList left = entriesOf(folder);
    for (const QString& file : before)
        left.removeAll(file);
    // Of everything that was not there before, one file is left: the database that this restore
    // replaced.
    QCOMPARE(left.size(), 1);
    QVERIFY2(left.front().startsWith(QLatin1String("kelmora-replaced-")), qPrintable(left.front()));
}

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(TestBackup)
#include "tst_backup.moc"
