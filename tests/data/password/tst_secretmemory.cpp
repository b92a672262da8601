/*
 * Checks that a process can turn off its own core dumps, and that wiping a QString or QByteArray
 * empties that object and leaves other strings with the same characters alone. The wipe test runs
 * once for each row of its data function; the row names how the text is made, because implicit
 * sharing and read-only literals decide which buffer may be overwritten.
 */
#include "secretmemory.h"

#include "testrun.h"

#include <QTest>

#include <sys/prctl.h>
#include <sys/resource.h>

// The passwords a program holds: no core dump of it, and texts overwritten
// without harm to other copies of them.
class SecretMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void coreDumpsAreTurnedOff();
    void wipeEmptiesTheTextAndSparesOtherCopies_data();
    void wipeEmptiesTheTextAndSparesOtherCopies();
};

void SecretMemoryTest::coreDumpsAreTurnedOff()
{
    // As a shell with "ulimit -c unlimited" would start the program.
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_CORE, &before), 0);
    // A process may raise its soft limit up to the hard one without privileges, so zeros found
    // later are not just the shell's default.
    before.rlim_cur = before.rlim_max;
    QCOMPARE(setrlimit(RLIMIT_CORE, &before), 0);
    QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);

    QVERIFY(SecretMemory::forbidCoreDumps());

    rlimit after{};
    QCOMPARE(getrlimit(RLIMIT_CORE, &after), 0);
    QCOMPARE(after.rlim_cur, rlim_t(0));
    QCOMPARE(after.rlim_max, rlim_t(0));
    QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
}

void SecretMemoryTest::wipeEmptiesTheTextAndSparesOtherCopies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a text of its own") << "own";
    QTest::newRow("a copy of another text") << "copy";
    QTest::newRow("a literal in read-only memory") << "literal";
    QTest::newRow("a shortened text") << "shortened";
    QTest::newRow("an empty text") << "empty";
}

void SecretMemoryTest::wipeEmptiesTheTextAndSparesOtherCopies()
{
    QFETCH(QString, kind);
    const QString original = QString::fromLatin1("58zephyrbox");
    QString text;
    // The row "empty" matches no branch and leaves text null; "shortened" keeps the first 11
    // characters, exactly the same text as the others.
    if (kind == u"own")
        text = QString::fromLatin1("58zephyrbox");
    else if (kind == u"copy")
        text = original;
    else if (kind == u"literal")
        text = QStringLiteral("58zephyrbox");
    else if (kind == u"shortened")
        text = QString::fromLatin1("58zephyrbox-and-more").left(11);
    QByteArray bytes = text.toUtf8();

    SecretMemory::wipe(text);
    SecretMemory::wipe(bytes);

    QVERIFY(text.isEmpty());
    QVERIFY(bytes.isEmpty());
    // In the row "copy" both strings share one buffer until one is changed, so overwriting it in
    // place would show here.
    QCOMPARE(original, QStringLiteral("58zephyrbox"));
}

KELMORA_TEST_MAIN_APPLESS(SecretMemoryTest)
#include "tst_secretmemory.moc"
