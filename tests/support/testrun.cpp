#include "testrun.h"

#include <QObject>
#include <QRegularExpression>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {
QtMessageHandler qtTestHandler = nullptr;
std::mutex handling;
std::atomic<int> warningsOutsideTests{0};

const QRegularExpression& connectionWarning()
{
    static const QRegularExpression warning(QStringLiteral("duplicate connection name|is still in use"));
    return warning;
}

void failOnConnectionWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The warnings may come from any thread, and Qt Test's own handling of
    // them is not guarded.
    const std::lock_guard lock(handling);
    // Qt Test forgets the warnings to fail on after each test function, so
    // this one is named to it as it comes, and Qt Test fails the test.
    if (type == QtWarningMsg && message.contains(connectionWarning())) {
        if (QTest::currentTestFunction())
            QTest::failOnWarning(connectionWarning());
        else
            ++warningsOutsideTests;
    }
    qtTestHandler(type, context, message);
}
}  // namespace

int TestRun::exec(QObject& test, int argc, char** argv)
{
    // QTest::qExec is qInit, qRun and qCleanup, and qInit installs Qt Test's
    // message handler: no other call lets a handler see the messages first,
    // so the three are called here, the check installed after the first.
    QTest::qInit(&test, argc, argv);
    qtTestHandler = qInstallMessageHandler(failOnConnectionWarnings);
    int failed = QTest::qRun();
    QTest::qCleanup();
    if (failed == 0 && warningsOutsideTests > 0) {
        std::fputs("Qt SQL warned about a connection outside the test functions.\n", stderr);
        failed = 1;
    }
    return failed;
}
