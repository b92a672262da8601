// psqlODBC's communication log stays unwritten, as the data source's
// CommLog=0 asks, though the driver list turns it on (as Debian's does):
// neither while the program's connections are open nor when the last of
// them closes.

#include "adminprocess.h"
#include "testdatabase.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace {
QString counterProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kelmora-test-counter");
}

// psqlODBC names its log after the program, the user and the process.
QStringList logsOf(qint64 pid)
{
    const passwd* user = getpwuid(getuid());
    const QString pattern = QStringLiteral("psqlodbc_*_%1%2.log").arg(QString::fromLocal8Bit(user->pw_name)).arg(pid);
    return QDir(QStringLiteral("/tmp")).entryList({pattern}, QDir::Files | QDir::System);
}
}  // namespace

class DriverLogsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestDatabase::recreate(); }

    void programLeavesNoDriverLog_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        // What the program prints only once it has worked on the database.
        QTest::addColumn<QString>("worked");
        // The order screen reads through a second connection made from its
        // own, and closes both when it goes.
        QTest::newRow("order screen") << counterProgram() << QStringList{QStringLiteral("counter")}
                                      << QByteArray("last\nquit\n") << QStringLiteral("ready");
        QTest::newRow("one connection's write")
            << counterProgram() << QStringList{QStringLiteral("hold"), QStringLiteral("customer"), QStringLiteral("0")}
            << QByteArray() << QStringLiteral("holding");
        QTest::newRow("kelmora-admin check") << adminProgram() << QStringList{QStringLiteral("check")} << QByteArray()
                                             << QStringLiteral("Every stored value reads as its column's kind.");
    }

    void programLeavesNoDriverLog()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("only psqlODBC writes such a log");
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QString, worked);

        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
        const qint64 pid = process.processId();
        process.write(input);
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(300000));
        const QString output = QString::fromUtf8(process.readAll());
        const QStringList logs = logsOf(pid);
        for (const QString& log : logs)
            QFile::remove(QStringLiteral("/tmp/") + log);

        QVERIFY2(process.exitStatus() == QProcess::NormalExit && output.contains(worked), qPrintable(output));
        QVERIFY2(logs.isEmpty(), qPrintable(logs.join(QLatin1Char(' '))));
    }
};

KELMORA_TEST_MAIN_CORE_EVERY_ENGINE(DriverLogsTest)
#include "tst_driverlogs.moc"
