// kelmora-admin reset-password: a forgotten shop password replaced by one
// typed twice on the terminal without echo, or taken from
// KELMORA_INITIAL_PASSWORD; only its hash is stored, nothing secret is
// printed, an empty security table gets its row, and a refused password
// changes nothing.

#include "adminprocess.h"
#include "passwordhash.h"
#include "testdatabase.h"

#include <QElapsedTimer>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
QString storedPassword()
{
    return TestDatabase::scalar(QStringLiteral("select password from security")).toString();
}

// Stores the hash, as the program does, so that PasswordHash::matches can be used on the row. The
// result of hash is dereferenced at once, so pass only a password that it can hash.
void storePassword(const QString& password)
{
    TestDatabase::exec(QStringLiteral("insert into security (password) values (?)"), {*PasswordHash::hash(password)});
}

// A null string and an empty one differ here: null leaves the variable out, empty sets it to
// nothing. The variable is removed first so that one set in the shell running the tests never
// reaches the tool.
QProcessEnvironment withPassword(const QString& password)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("KELMORA_INITIAL_PASSWORD"));
    if (!password.isNull())
        environment.insert(QStringLiteral("KELMORA_INITIAL_PASSWORD"), password);
    return environment;
}

// What reset-password printed, and what its terminal showed of the typing.
struct TerminalRun {
    // Stays -1 when no terminal could be opened or the tool did not end normally, so it is
    // mistaken for neither success (0) nor refusal (1).
    int exitCode = -1;
    QString output;
    QByteArray terminal;
};

// Runs reset-password on a terminal of its own, typing each line once its
// prompt has been shown.
TerminalRun typeOnTerminal(const QList<QByteArray>& lines)
{
    // The tool's input is the terminal, while its output goes through QProcess's pipe. Prompts and
    // echoed typing thus arrive apart, and whatever is read from the master end is what the
    // terminal showed.
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return {};
    QProcess process;
    process.setProcessEnvironment(withPassword(QString()));
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before the tool starts, and the order matters: only a session leader can
    // take a controlling terminal, so setsid comes before TIOCSCTTY. The terminal then replaces
    // standard input, and the two descriptors that are no longer needed are closed.
    process.setChildProcessModifier([master, slave] {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, STDIN_FILENO);
        ::close(master);
        ::close(slave);
    });
    process.start(adminProgram(), {QStringLiteral("reset-password")});
    process.waitForStarted();
    QString output;
    const QStringList prompts = {QStringLiteral("New shop password: "), QStringLiteral("The same again: ")};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QElapsedTimer waited;
        waited.start();
        // Typing waits for the prompt because a terminal echoes what arrives before the program
        // has switched echo off. The wait also ends when the tool exits or after 30 seconds, so a
        // missing prompt cannot hang the test. Output is gathered across rounds, and the prompts
        // differ, so the first cannot pass for the second.
        while (!output.contains(prompts.value(i)) && process.state() == QProcess::Running && waited.elapsed() < 30000) {
            process.waitForReadyRead(100);
            output += QString::fromUtf8(process.readAll());
        }
        ::write(master, lines[i].constData(), size_t(lines[i].size()));
    }
    process.waitForFinished(60000);
    output += QString::fromUtf8(process.readAll());
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // The master was made non-blocking just above because this process still holds the slave end
    // open. Without that, read would wait for more once the echo was drained; now it fails and the
    // loop ends.
    QByteArray terminal;
    char buffer[256];
    for (ssize_t read; (read = ::read(master, buffer, sizeof buffer)) > 0;)
        terminal.append(buffer, qsizetype(read));
    ::close(master);
    ::close(slave);
    return TerminalRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, output, terminal};
}
}  // namespace

class ResetPasswordTest : public QObject {
    Q_OBJECT

private slots:
    // The security table starts without a row, so a test that needs a forgotten password stores
    // one first.
    void init() { TestDatabase::recreate(); }

    void passwordFromTheEnvironmentReplacesTheForgottenOne()
    {
        storePassword(QStringLiteral("Forgotten1"));

        // The blanks around the password are deliberate: the stored hash must match Laundry9
        // without them, which shows that they are trimmed.
        const AdminRun run = runAdmin({QStringLiteral("reset-password")}, withPassword(QStringLiteral(" Laundry9 ")));

        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(!run.output.contains(QStringLiteral("Laundry9")), qPrintable(run.output));
        QVERIFY2(run.lines().contains(QStringLiteral("Stored the new shop password's hash in the security table of "
                                                     "kelmora; log on with it.")),
                 qPrintable(run.output));
        // Still one row, so the new hash took the place of the old one and was not added beside
        // it.
        QCOMPARE(TestDatabase::count(QStringLiteral("security")), 1);
        QVERIFY(PasswordHash::isHash(storedPassword()));
        QVERIFY(PasswordHash::matches(storedPassword(), QStringLiteral("Laundry9")));
        QVERIFY(!PasswordHash::matches(storedPassword(), QStringLiteral("Forgotten1")));
    }

    void emptySecurityTableGetsItsRow()
    {
        const AdminRun run = runAdmin({QStringLiteral("reset-password")}, withPassword(QStringLiteral("Laundry9")));

        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QCOMPARE(TestDatabase::count(QStringLiteral("security")), 1);
        QVERIFY(PasswordHash::matches(storedPassword(), QStringLiteral("Laundry9")));
        const AdminRun check = runAdmin({QStringLiteral("check")});
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    }

    void refusedPasswordChangesNothing_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("message");
        // The password has 13 letters, one more than the 12 that the message must name.
        QTest::newRow("longer than the log-on box") << QStringLiteral("abcdefghijklm") << QStringLiteral("12");
        QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("KELMORA_INITIAL_PASSWORD");
        // The null string leaves the variable unset, so this row reaches the branch that wants a
        // terminal and does not find one.
        QTest::newRow("neither terminal nor variable")
            << QString() << QStringLiteral("reset-password reads the new password from the terminal");
    }

    void refusedPasswordChangesNothing()
    {
        QFETCH(QString, given);
        QFETCH(QString, message);
        storePassword(QStringLiteral("Counter7"));
        const QString before = storedPassword();

        // A valid password given twice is passed along in each row, so a tool that took it and did
        // not refuse would be caught by the checks below.
        const AdminRun run = runAdmin({QStringLiteral("reset-password")}, withPassword(given), "Laundry9\nLaundry9\n");

        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(message), qPrintable(run.output));
        QVERIFY2(!run.output.contains(QStringLiteral("Stored")), qPrintable(run.output));
        QCOMPARE(storedPassword(), before);
    }

    void typedTwiceOnTheTerminalWithoutEcho_data()
    {
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("stored");
        // The first line typed is Laundry9 in both rows; only the repeat varies.
        QTest::newRow("the same twice") << QByteArray("Laundry9\n") << true;
        QTest::newRow("two that differ") << QByteArray("Laundry8\n") << false;
    }

    void typedTwiceOnTheTerminalWithoutEcho()
    {
        if (TestDatabase::engine() != Engine::SQLite)
            QSKIP("the same on every engine: run with the SQLite data source");
        QFETCH(QByteArray, second);
        QFETCH(bool, stored);
        storePassword(QStringLiteral("Forgotten1"));
        TestDatabase::reconnect();

        const TerminalRun run = typeOnTerminal({QByteArray("Laundry9\n"), second});

        QCOMPARE(run.exitCode, stored ? 0 : 1);
        QVERIFY2(run.output.contains(QStringLiteral("New shop password: ")), qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("The same again: ")), qPrintable(run.output));
        // Looks for the part that Laundry9 and Laundry8 share, so an echo of either line is found.
        QVERIFY2(!run.terminal.contains("Laundry"), run.terminal.constData());
        QVERIFY2(!run.output.contains(QStringLiteral("Laundry")), qPrintable(run.output));
        if (!stored)
            QVERIFY2(run.output.contains(QStringLiteral("the two passwords typed differ; nothing was changed.")),
                     qPrintable(run.output));
        // Exactly one of the two passwords may match afterwards: the new one if both lines agreed,
        // otherwise still the old one.
        QCOMPARE(PasswordHash::matches(storedPassword(), QStringLiteral("Laundry9")), stored);
        QCOMPARE(PasswordHash::matches(storedPassword(), QStringLiteral("Forgotten1")), !stored);
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(ResetPasswordTest)
#include "tst_resetpassword.moc"
