// kelmora-admin schedule-backup: the systemd user timer and service of the
// nightly backup, checked by systemd's own verifier, and the service's
// command run as systemd would run it, on the shop's engine; installing
// writes the units where the user's systemd reads them and --remove takes
// them away.

#include "adminprocess.h"
#include "connection.h"
#include "settings.h"
#include "shopsettings.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// The words of a unit's command line, read as systemd reads the double
// quotes, backslashes and doubled % and $ that the tool writes.
QStringList unitWords(const QString& line)
{
    // Works in two passes: the first splits the line at blanks outside double quotes, the second
    // undoes the doubled signs in each finished word. So "nightly 100%% $$HOME \"a\"" in quotes
    // comes back as the one word nightly 100% $HOME "a".
    QStringList words;
    QString word;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // A backslash escapes only inside quotes, and the next character is taken as it stands, so
        // \" does not end the quoted part. A backslash that ends the line has nothing to escape
        // and is kept.
        if (quoted && c == u'\\' && i + 1 < line.size())
            word += line.at(++i);
        else if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u' ') {
            // Each blank outside quotes ends a word, so two blanks in a row would give an empty
            // word between them.
            words << word;
            word.clear();
        } else
            word += c;
    }
    // The last word has no blank after it and is added here. An empty line therefore gives one
    // empty word, and first() on the result has something to return.
    words << word;
    for (QString& each : words) {
        // Undoubling waits until the words are split, and replaces pairs from the left: %%%%
        // becomes %%, not %.
        each.replace(QStringLiteral("%%"), QStringLiteral("%"));
        each.replace(QStringLiteral("$$"), QStringLiteral("$"));
    }
    return words;
}

// Returns what follows the first line that begins with the key and its equals sign, whatever
// section it stands in, or a null string when there is none. With the sign included, a longer key
// that merely begins alike does not match.
QString valueOf(const QString& unit, const QString& key)
{
    for (const QString& line : unit.split(u'\n')) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return {};
}
}  // namespace

// Each test starts with a fresh shop database and a temporary folder that serves as the
// configuration folder. The tool gets this through m_environment, so units are written below the
// temporary folder and not in the configuration of whoever runs the tests.
class TestScheduleBackup : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TestDatabase::recreate();
        Connection connection;
        KELMORA_VERIFY_OK(connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(ShopSettings::install(connection));
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        // Backups go into a folder whose name holds what a unit file would
        // otherwise read as its own: blanks, a specifier, a variable.
        m_backups = m_folder->filePath(QStringLiteral("nightly 100% $HOME \"a\""));
        // The folder has to exist before the tool is run: a missing one is refused, as the "no
        // folder" row below shows.
        QVERIFY(QDir().mkpath(m_backups));
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder->filePath(QStringLiteral("config")));
    }
    // Destroying the QTemporaryDir deletes the units and backups with it. Qt Test calls cleanup
    // after a failed test too, so nothing is carried into the next one.
    void cleanup() { m_folder.reset(); }

    void printedUnitsVerifyAndTheServiceMakesTheNightsBackup()
    {
        const AdminRun printed = runAdmin({QStringLiteral("schedule-backup"), QStringLiteral("--to"), m_backups,
                                           QStringLiteral("--keep"), QStringLiteral("7"), QStringLiteral("--at"),
                                           QStringLiteral("06:15"), QStringLiteral("--print")},
                                          m_environment);
        QVERIFY2(printed.exitCode == 0, qPrintable(printed.output));
        const QString unitFolder = m_folder->filePath(QStringLiteral("config/systemd/user"));
        // The output is one "# path" line before each unit's text. Splitting at the mark leaves
        // two parts, each with the path as its first line and the unit below it. This holds only
        // while no unit has "# " in its own text; another one would change the number of parts.
        const QStringList parts = printed.output.split(QStringLiteral("# "), Qt::SkipEmptyParts);
        QCOMPARE(parts.size(), 2);
        const QString service = parts.at(0).section(u'\n', 1);
        const QString timer = parts.at(1).section(u'\n', 1);
        QCOMPARE(parts.at(0).section(u'\n', 0, 0), unitFolder + QStringLiteral("/kelmora-backup.service"));
        QCOMPARE(parts.at(1).section(u'\n', 0, 0), unitFolder + QStringLiteral("/kelmora-backup.timer"));
        QCOMPARE(valueOf(timer, QStringLiteral("OnCalendar")), QStringLiteral("*-*-* 06:15:00"));
        // With --print the tool must only show the units, so not even their folder may have been
        // made.
        QVERIFY(!QFileInfo::exists(unitFolder));

        // systemd's verifier reads the units as the user's systemd would,
        // the command's program among them.
        const QString verifyFolder = m_folder->filePath(QStringLiteral("verify"));
        // systemd expects a runtime folder that belongs to the user alone, hence the owner-only
        // permissions set next.
        QVERIFY(QDir().mkpath(verifyFolder + QStringLiteral("/runtime")));
        QFile::setPermissions(verifyFolder + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The files keep their real names because systemd takes a unit's type from its suffix, and
        // a timer that names no unit starts the service of the same name. Each QFile closes at the
        // end of its round, so the text is on disk before the verifier reads it.
        for (const auto& [name, text] : {std::pair{QStringLiteral("kelmora-backup.service"), service},
                                         std::pair{QStringLiteral("kelmora-backup.timer"), timer}}) {
            QFile unit(verifyFolder + u'/' + name);
            QVERIFY(unit.open(QIODevice::WriteOnly));
            unit.write(text.toUtf8());
        }
        if (QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty())
            QWARN("systemd-analyze is not installed: the units are not verified");
        else {
            QProcess verify;
            QProcessEnvironment environment = m_environment;
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), verifyFolder + QStringLiteral("/runtime"));
            verify.setProcessEnvironment(environment);
            verify.setWorkingDirectory(verifyFolder);
            verify.setProcessChannelMode(QProcess::MergedChannels);
            verify.start(QStringLiteral("systemd-analyze"),
                         {QStringLiteral("verify"), QStringLiteral("--user"), QStringLiteral("./kelmora-backup.timer"),
                          QStringLiteral("./kelmora-backup.service")});
            QVERIFY(verify.waitForFinished(60000));
            const QString said = QString::fromLocal8Bit(verify.readAll());
            // Silence is required as well as exit code 0, since the verifier can warn about a line
            // it ignores and still succeed.
            QVERIFY2(verify.exitCode() == 0 && said.isEmpty(), qPrintable(said));
        }

        // The service's command, with its environment, as the timer starts it.
        const QStringList command = unitWords(valueOf(service, QStringLiteral("ExecStart")));
        QCOMPARE(command.first(), QFileInfo(adminProgram()).canonicalFilePath());
        // The folder must come back exactly as it was given, quotes, % and $ included. The time of
        // day is not among the words, as it belongs to the timer.
        QCOMPARE(command.mid(1), (QStringList{QStringLiteral("backup"), QStringLiteral("--to"), m_backups,
                                              QStringLiteral("--keep"), QStringLiteral("7")}));
        // Starts from an empty environment and not from the test's own, so a setting that the
        // backup needs but the service does not carry makes the run below fail.
        QProcessEnvironment asSystemdRunsIt;
        asSystemdRunsIt.insert(QStringLiteral("HOME"), QDir::homePath());
        asSystemdRunsIt.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        for (const QString& line : service.split(u'\n')) {
            if (line.startsWith(QStringLiteral("Environment="))) {
                // 12 is the length of "Environment=". One assignment is read from each such line,
                // and it is cut at its first equals sign only, so A=b=c sets A to b=c.
                const QString assignment = unitWords(line.mid(12)).first();
                asSystemdRunsIt.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
            }
        }
        QProcess backup;
        backup.setProcessEnvironment(asSystemdRunsIt);
        backup.setProcessChannelMode(QProcess::MergedChannels);
        backup.start(command.first(), command.mid(1));
        QVERIFY(backup.waitForFinished(120000));
        QVERIFY2(backup.exitCode() == 0, backup.readAll().constData());
        QCOMPARE(QDir(m_backups).entryList({QStringLiteral("kelmora-2*")}, QDir::Files).size(), 1);
    }

    // Without a user's systemd to talk to (a container, a session without
    // one) the units are written all the same and the tool says what to run.
    void installedUnitsAreWhereSystemdReadsThemAndRemoveTakesThemAway()
    {
        const QString unitFolder = m_folder->filePath(QStringLiteral("config/systemd/user"));
        const AdminRun installed = runAdmin({QStringLiteral("schedule-backup"), QStringLiteral("--to"), m_backups,
                                             QStringLiteral("--keep"), QStringLiteral("7")},
                                            m_environment);
        // A failing exit code is accepted only when the output names the command to run by hand.
        // The unit files must be there in either case.
        QVERIFY2(installed.exitCode == 0
                     || installed.output.contains(QStringLiteral("systemctl --user enable --now kelmora-backup.timer")),
                 qPrintable(installed.output));
        QVERIFY(QFileInfo::exists(unitFolder + QStringLiteral("/kelmora-backup.service")));
        QVERIFY(QFileInfo::exists(unitFolder + QStringLiteral("/kelmora-backup.timer")));

        const AdminRun removed = runAdmin({QStringLiteral("schedule-backup"), QStringLiteral("--remove")}, m_environment);
        QVERIFY2(removed.exitCode == 0, qPrintable(removed.output));
        // Only files are listed, so a subfolder left behind does not count, and a unit folder that
        // is gone altogether passes too.
        QCOMPARE(QDir(unitFolder).entryList(QDir::Files), QStringList());
    }

    // Options that make no sense end with exit code 2, while a well-formed call whose folder is
    // missing ends with 1.
    void scheduleThatCannotRunIsRefused_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("hour 25") << QStringList{"--keep", "7", "--at", "25:00"} << 2 << "--at takes a time of day";
        QTest::newRow("9pm") << QStringList{"--keep", "7", "--at", "9pm"} << 2 << "--at takes a time of day";
        QTest::newRow("keep 0") << QStringList{"--keep", "0"} << 2 << "--keep takes a whole number";
        QTest::newRow("no keep") << QStringList{} << 2 << "needs --to FOLDER and --keep N";
        QTest::newRow("no folder") << QStringList{"--keep", "7", "--to", "/nonexistent/usb"} << 1 << "does not exist";
    }

    void scheduleThatCannotRunIsRefused()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QStringList arguments = {QStringLiteral("schedule-backup")};
        // The backup folder is added here and not in the table because Qt Test calls the _data
        // function before init, when m_backups is not yet set. A row with its own --to keeps it.
        if (!options.contains(QStringLiteral("--to")))
            arguments << QStringLiteral("--to") << m_backups;
        const AdminRun run = runAdmin(arguments + options, m_environment);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.output.contains(said), qPrintable(run.output));
        // A refusal must come before anything is written, so the folder above the units must be
        // missing as well.
        QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("config/systemd"))));
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_backups;
    QProcessEnvironment m_environment;
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(TestScheduleBackup)
#include "tst_schedulebackup.moc"
