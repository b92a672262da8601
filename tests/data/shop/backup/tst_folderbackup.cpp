// kelmora-admin backup --to FOLDER --keep N on the shop's database: a dated
// backup that holds the shop's orders, readable by its owner only, the
// folder kept to the newest N of its kind; a folder that is not there is
// refused and never made; check tells when the last good backup was made.

#include "adminprocess.h"
#include "backuprecord.h"
#include "connection.h"
#include "datasourceregistry.h"
#include "embeddeddatabase.h"
#include "settings.h"
#include "shopsettings.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {
// Runs kelmora-admin's backup and check on a fresh shop and judges them by exit code, output, the
// files left in a temporary folder and the backup record in the shop's database. init() makes the
// database, its settings and the folder anew for each test row, so no row meets the backups or
// record of another. The helpers hide the engine: they choose the file ending and read the
// customers back from an SQLite copy or a PostgreSQL dump, so one test body serves both. The tests
// that turn on a server's password skip themselves on SQLite.
bool onServer()
{
    return TestDatabase::engine() == Engine::PostgreSQL;
}

QString suffix()
{
    return onServer() ? QStringLiteral(".dump") : QStringLiteral(".db");
}

// The ending this engine's backups do not have: a file planted with it must survive the pruning,
// however old its date.
QString otherSuffix()
{
    return onServer() ? QStringLiteral(".db") : QStringLiteral(".dump");
}

// A failed QVERIFY returns from this helper alone: the test is marked as failed, but its body goes
// on.
void plant(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("an older backup");
}

// The names of the customers the backup holds: the SQLite copy read through
// the driver, the dump's rows as pg_restore writes them out.
QString customersIn(const QString& backup)
{
    if (!onServer()) {
        Connection connection;
        const QString driver = DataSourceRegistry::value(QStringLiteral("kelmora"), QStringLiteral("Driver"));
        // The failure comes back as text, so the caller's search for a customer's name fails and
        // prints the reason.
        if (!connection.openDriverText(EmbeddedDatabase::connectionText(backup, driver)).ok())
            return QStringLiteral("no connection");
        // Declared after the connection and so destroyed before it, as a query must not outlive
        // the connection it reads through.
        QSqlQuery query(connection.database());
        query.exec(QStringLiteral("select cust_name from customer"));
        QStringList names;
        while (query.next())
            names << query.value(0).toString();
        return names.join(QLatin1Char(','));
    }
    QProcess restore;
    // Given no database to restore into, pg_restore writes the archive out as an SQL script;
    // --file=- sends that to standard output, where the customer's rows can be searched as text.
    restore.start(QStringLiteral("pg_restore"),
                  {QStringLiteral("--data-only"), QStringLiteral("--table=customer"), QStringLiteral("--file=-"), backup});
    // Waits up to a minute. A pg_restore that never started gives empty output, which fails the
    // caller's search for a name.
    restore.waitForFinished(60000);
    return QString::fromUtf8(restore.readAllStandardOutput());
}

// Reads the record over a connection of its own, with the test's settings and not those handed to
// an admin run. An empty result stands for no record, and also for a connection or a read that
// failed.
std::optional<BackupRecord> recorded()
{
    Connection connection;
    if (!connection.open(AppSettings::connection()).ok())
        return std::nullopt;
    const Result<std::optional<BackupRecord>> record = BackupRecord::read(connection);
    return record.ok() ? record.value() : std::nullopt;
}
}  // namespace

class TestFolderBackup : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TestDatabase::recreate();
        // A shop set up by this program keeps its settings, the record of
        // its last backup among them, in its database.
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(ShopSettings::install(connection));
        // A new folder for each row, so counts of the files in it begin at nothing.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }
    // Destroying the QTemporaryDir deletes the folder with the backups in it, before the next
    // row's init() makes another.
    void cleanup() { m_folder.reset(); }

    // Older backups of the engine's kind beyond the newest N go; those of
    // the other kind and files of other names stay.
    void datedBackupHoldsTheShopAndTheFolderKeepsTheNewest()
    {
        TestDatabase::insert(QStringLiteral("customer"), {{QStringLiteral("cust_name"), QStringLiteral("Asma Tariq")}});
        const QDir folder(m_folder->path());
        // Three planted backups and the one made by the run are four. With --keep 2 those of 01-01
        // and 01-02 go, and 01-03 stays beside the new one.
        for (const char* day : {"01", "02", "03"})
            plant(folder.filePath(QStringLiteral("kelmora-2020-01-%1-213000").arg(QLatin1String(day)) + suffix()));
        // Each differs from a dated backup in one way or more: the first is older than those
        // planted above but has the other engine's ending, the second has the right ending but no
        // date, the third has neither.
        const QStringList others = {QStringLiteral("kelmora-2019-12-31-213000") + otherSuffix(),
                                    QStringLiteral("kelmora-latest") + suffix(), QStringLiteral("notes.txt")};
        for (const QString& other : others)
            plant(folder.filePath(other));

        const AdminRun run = runAdmin({QStringLiteral("backup"), QStringLiteral("--to"), m_folder->path(),
                                       QStringLiteral("--keep"), QStringLiteral("2")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));

        // The 2 in the pattern begins a year, which leaves out kelmora-latest, and the suffix
        // leaves out the other engine's file. The date's fixed width makes order by name order by
        // time, so first() is the oldest kept and last() the one just made.
        const QStringList dated = folder.entryList({QStringLiteral("kelmora-2*") + suffix()}, QDir::Files, QDir::Name);
        QCOMPARE(dated.size(), 2);
        QCOMPARE(dated.first(), QStringLiteral("kelmora-2020-01-03-213000") + suffix());
        const QString made = folder.filePath(dated.last());
        // The backslash that ends the literal escapes the dot that begins the suffix: the pattern
        // ends in \.db$ or \.dump$, not in a dot that matches any character.
        QVERIFY2(QRegularExpression(QStringLiteral("^kelmora-\\d{4}-\\d{2}-\\d{2}-\\d{6}\\") + suffix() + u'$')
                     .match(dated.last())
                     .hasMatch(),
                 qPrintable(dated.last()));
        for (const QString& other : others)
            QVERIFY2(folder.exists(other), qPrintable(other));
        QVERIFY2(run.output.contains(QStringLiteral("Removed the older backup %1.").arg(folder.filePath(QStringLiteral("kelmora-2020-01-01-213000") + suffix()))),
                 qPrintable(run.output));
        QVERIFY2(customersIn(made).contains(QStringLiteral("Asma Tariq")), qPrintable(customersIn(made)));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(made).constData(), &status), 0);
        // The mask drops the file type bits from st_mode. What remains must be exactly read and
        // write for the owner, so one bit for the group or for others fails the test.
        QCOMPARE(status.st_mode & 0777, 0600u);
        // A name that begins with a dot is hidden on Unix, and without QDir::Hidden the list would
        // be empty whether or not a partial file was left.
        QCOMPARE(folder.entryList({QStringLiteral(".*partial*")}, QDir::Files | QDir::Hidden), QStringList());

        const std::optional<BackupRecord> record = recorded();
        QVERIFY(record);
        QCOMPARE(record->file, made);
        const AdminRun check = runAdmin({QStringLiteral("check")});
        // The time comes from the record, turned to local time and cut to the minute as check
        // prints it, so the test does not depend on when the backup ran.
        QVERIFY2(check.output.contains(QStringLiteral("last good backup: ") + record->madeAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(", ") + made),
                 qPrintable(check.output));
        QVERIFY2(!check.output.contains(QStringLiteral("warning: the last good backup")), qPrintable(check.output));
    }

    void folderThatCannotTakeBackupsIsRefusedAndNeverMade_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plantAFile");
        QTest::addColumn<QString>("said");
        // Two levels are missing here, media and usb in it, so that a run which made just the
        // parent would show too.
        QTest::newRow("missing folder") << QStringLiteral("media/usb") << false << QStringLiteral("does not exist");
        QTest::newRow("a file") << QStringLiteral("usb") << true << QStringLiteral("is no folder");
    }

    void folderThatCannotTakeBackupsIsRefusedAndNeverMade()
    {
        QFETCH(QString, name);
        QFETCH(bool, plantAFile);
        QFETCH(QString, said);
        const QString target = m_folder->filePath(name);
        if (plantAFile)
            plant(target);

        const AdminRun run = runAdmin({QStringLiteral("backup"), QStringLiteral("--to"), target, QStringLiteral("--keep"),
                                       QStringLiteral("3")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.startsWith(QStringLiteral("kelmora-admin: no backup was made: ")) && run.output.contains(said),
                 qPrintable(run.output));
        // Holds for both rows: the missing path must still be missing, and the planted file must
        // not have been replaced by a folder.
        QCOMPARE(QFileInfo(target).isDir(), false);
        QCOMPARE(QFileInfo::exists(m_folder->filePath(QStringLiteral("media"))), false);
        QVERIFY(!recorded());
    }

    // The server refuses the settings' password: the dump fails, says so,
    // leaves no file and records nothing.
    void dumpRefusedByTheServerLeavesNothing()
    {
        if (!onServer())
            QSKIP("a server's database: run with the PostgreSQL data source");
        // A copy of the settings in use, so that the password is the one thing that differs and
        // the run still reaches the same server and database.
        QFile::copy(qEnvironmentVariable(AppSettings::ConfigFileVariable), m_folder->filePath(QStringLiteral("wrong.ini")));
        {
            // QSettings writes its changes out when it is destroyed at the end of this block, so
            // the file is complete before the admin run reads it.
            QSettings wrong(m_folder->filePath(QStringLiteral("wrong.ini")), QSettings::IniFormat);
            wrong.setValue(QStringLiteral("connection/password"), QStringLiteral("not-the-password"));
        }
        // A folder of its own for the backups: wrong.ini lies beside it, not in it, and the folder
        // can be expected to be empty afterwards.
        const QString backups = m_folder->filePath(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(backups));
        // Starts from the whole environment, so that the run keeps what it needs to find its
        // programs, and changes one variable. This process keeps the good settings, with which
        // recorded() connects below.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(AppSettings::ConfigFileVariable), m_folder->filePath(QStringLiteral("wrong.ini")));

        const AdminRun run = runAdmin({QStringLiteral("backup"), QStringLiteral("--to"), backups, QStringLiteral("--keep"),
                                       QStringLiteral("3")},
                                      environment);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QStringLiteral("kelmora-admin: no backup was made: pg_dump of the database ")),
                 qPrintable(run.output));
        QVERIFY(!run.output.contains(QStringLiteral("not-the-password")));
        // Hidden files are listed too, so a partial dump left under a dotted name would fail this.
        QCOMPARE(QDir(backups).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!recorded());
    }

    // The password reaches pg_dump whole, whatever it holds: nothing of it
    // is read as a separator or another setting.
    void roleWithAnyPasswordIsDumped_data()
    {
        QTest::addColumn<QString>("password");
        // In C++ the doubled backslash is one: the password is a:b\c;d=e. Colon and backslash have
        // a meaning in PostgreSQL's password file, and the semicolon and equals sign in connection
        // texts.
        QTest::newRow("separators") << QStringLiteral("a:b\\c;d=e");
        QTest::newRow("quotes and blanks") << QStringLiteral("it's \"so\" $HOME");
    }

    void roleWithAnyPasswordIsDumped()
    {
        if (!onServer())
            QSKIP("a server's database: run with the PostgreSQL data source");
        QFETCH(QString, password);
        // Roles belong to the whole PostgreSQL server, not to one database, so each row needs a
        // name of its own: the count tells the rows of one run apart, the process id tells runs
        // apart.
        static int roles = 0;
        const QString role = QStringLiteral("kelmora_dump_%1_%2").arg(QCoreApplication::applicationPid()).arg(++roles);
        TestDatabase::createServerRole(role, password);
        const QString schema = TestDatabase::scalar(QStringLiteral("select current_schema()")).toString();
        // The role needs USAGE to reach anything in the schema, and SELECT on the tables and the
        // sequences, as pg_dump reads both. These grants cover what exists now: a table made after
        // them would be closed to the role.
        TestDatabase::exec(QStringLiteral("GRANT USAGE ON SCHEMA \"%1\" TO %2").arg(schema, role));
        TestDatabase::exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA \"%1\" TO %2").arg(schema, role));
        TestDatabase::exec(QStringLiteral("GRANT SELECT ON ALL SEQUENCES IN SCHEMA \"%1\" TO %2").arg(schema, role));
        TestDatabase::insert(QStringLiteral("customer"), {{QStringLiteral("cust_name"), QStringLiteral("Bilal Ahmed")}});
        const QString settings = m_folder->filePath(QStringLiteral("role.ini"));
        QFile::copy(qEnvironmentVariable(AppSettings::ConfigFileVariable), settings);
        {
            QSettings written(settings, QSettings::IniFormat);
            written.setValue(QStringLiteral("connection/user"), role);
            written.setValue(QStringLiteral("connection/password"), password);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(AppSettings::ConfigFileVariable), settings);

        const AdminRun run = runAdmin({QStringLiteral("backup"), QStringLiteral("--to"), m_folder->path(),
                                       QStringLiteral("--keep"), QStringLiteral("1")},
                                      environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY(!run.output.contains(password));
        const QStringList dumps = QDir(m_folder->path()).entryList({QStringLiteral("kelmora-2*.dump")}, QDir::Files);
        // The folder holds role.ini as well, which the pattern passes over. With --keep 1 the new
        // dump is itself the one kept.
        QCOMPARE(dumps.size(), 1);
        QVERIFY(customersIn(m_folder->filePath(dumps.first())).contains(QStringLiteral("Bilal Ahmed")));
    }

    void checkWarnsOfABackupOlderThanTwoDays_data()
    {
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("warned");
        // A negative number of hours means that no record is written at all: check then says so,
        // without a warning.
        QTest::newRow("none") << -1 << QStringLiteral("last good backup: none recorded") << false;
        // One hour short of two days, so still without a warning.
        QTest::newRow("47 hours") << 47 << QStringLiteral("last good backup: ") << false;
        QTest::newRow("3 days") << 72 << QStringLiteral("last good backup: ") << true;
    }

    void checkWarnsOfABackupOlderThanTwoDays()
    {
        QFETCH(int, hoursAgo);
        QFETCH(QString, said);
        QFETCH(bool, warned);
        if (hoursAgo >= 0) {
            Connection connection;
            QVERIFY(connection.open(AppSettings::connection()).ok());
            // The record alone is written, and no file is made at this path. For 47 hours the time
            // is 169,200 seconds back, for 72 hours 259,200.
            KELMORA_VERIFY_OK(BackupRecord::write(connection, BackupRecord{QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo),
                                                                   QStringLiteral("/media/usb/kelmora-old.db")}));
        }
        const AdminRun check = runAdmin({QStringLiteral("check")});
        QVERIFY2(check.output.contains(said), qPrintable(check.output));
        // Compared with the row's flag, so the test fails on a missing warning as well as on one
        // too many. When check runs, the oldest record is a little over 72 hours old, given as 3
        // days.
        QCOMPARE(check.output.contains(QStringLiteral("warning: the last good backup was made 3 days ago")), warned);
    }

private:
    // Held by pointer so that init() can put a new folder in its place for each row; empty between
    // cleanup() and the next init().
    std::unique_ptr<QTemporaryDir> m_folder;
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(TestFolderBackup)
#include "tst_folderbackup.moc"
