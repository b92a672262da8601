#include "accesskeys.h"
#include "frmlogin.h"
#include "frmmain.h"
#include "programexit.h"
#include "programwindow.h"

#include <QApplication>

// The program starts on the log-on dialog and reads no command line.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("kelmora"));
    EnableAccessKeys();
    application.setWindowIcon(ProgramWindow::icon());
    // Windows hide and show one another, each showing the next before it
    // hides or closes; once no window is left visible the program ends.
    ProgramExit::whenLastWindowCloses(application);

    frmLogin login([] { frmMain::showFresh(); });
    login.show();
    return application.exec();
}
