#include "accesskeys.h"
#include "frmlogin.h"
#include "frmmain.h"
#include "kelmoraversion.h"
#include "openconnections.h"
#include "processtuning.h"
#include "programexit.h"
#include "programwindow.h"
#include "secretmemory.h"
#include "startupupgrade.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
enum ExitCode { Success = 0, NoDisplay = 1, UsageError = 2 };

constexpr const char* Usage =
    "Usage: kelmora [--help | --version]\n"
    "Kelmora DB, the shop's counter program. It starts on the log-on dialog and\n"
    "takes no other arguments: the data source and its log-on come from the\n"
    "settings file that kelmora-admin setup writes.\n";

// Whether Qt has anything to show windows on. A platform chosen through
// QT_QPA_PLATFORM (offscreen, vnc, ...) counts as one.
bool displayNamed()
{
    for (const char* variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    return false;
}

// Qt ends the program with a fatal message (and a core dump) when the named
// display cannot be opened; while the application starts, such a message ends
// it with a status instead.
void startupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg) {
        std::fputs("kelmora: the display cannot be opened; start the program from a desktop session.\n", stderr);
        std::fflush(stderr);
        std::_Exit(NoDisplay);
    }
}
// For the benchmark's start-up figure: with KELMORA_REPORT_SHOWN naming a
// file, one line goes there once the log-on dialog is shown and the event
// loop runs.
void reportShownWhenAsked()
{
    const QString path = qEnvironmentVariable("KELMORA_REPORT_SHOWN");
    if (path.isEmpty())
        return;
    QTimer::singleShot(0, [path] {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write("log-on dialog shown\n");
    });
}
}  // namespace

// The program starts on the log-on dialog. It reads no command line: only
// --help and --version are answered, anything else is refused.
int main(int argc, char** argv)
{
    // The process will hold the database password and the typed shop
    // password: no core dump may carry them away.
    (void)SecretMemory::forbidCoreDumps();
    if (argc > 1) {
        if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
            std::fputs(Usage, stdout);
            return Success;
        }
        if (argc == 2 && (!std::strcmp(argv[1], "--version") || !std::strcmp(argv[1], "-v"))) {
            std::printf("kelmora %s\n", KelmoraVersion::Text);
            return Success;
        }
        std::fprintf(stderr, "kelmora: takes no arguments besides --help and --version.\n");
        return UsageError;
    }
    if (!displayNamed()) {
        std::fputs("kelmora: there is no display to show the program on (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                   "kelmora: start it from a desktop session, or on a virtual display with: xvfb-run -a kelmora\n",
                   stderr);
        return NoDisplay;
    }

    ProcessTuning::apply();
    // Only the program's name reaches Qt, which would otherwise take options
    // such as -platform from the command line.
    int qtArgc = 1;
    const QtMessageHandler previousHandler = qInstallMessageHandler(startupMessageHandler);
    QApplication application(qtArgc, argv);
    qInstallMessageHandler(previousHandler);
    application.setApplicationName(QStringLiteral("kelmora"));
    application.setApplicationVersion(QLatin1String(KelmoraVersion::Text));
    enableAccessKeys();
    application.setWindowIcon(ProgramWindow::icon());
    // Windows hide and show one another, each showing the next before it
    // hides or closes; once no window is left visible the program ends.
    ProgramExit::whenLastWindowCloses(application);

    // A newer program installed over an older one brings the shop's
    // database up to date at its first log-on, after a backup.
    frmLogin login([] {
        StartupUpgrade().run(nullptr);
        frmMain::showFresh();
    });
    login.show();
    reportShownWhenAsked();
    const int status = application.exec();
    // Exit leaves the screens hidden, not closed, with their connections open.
    OpenConnections::closeAll();
    return status;
}
