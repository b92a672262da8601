#include "accesskeys.h"
#include "frmlogin.h"
#include "frmmain.h"

#include <QApplication>

// The program starts on the log-on dialog and reads no command line.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("kelmora"));
    EnableAccessKeys();
    // Windows hide and show one another; the program ends only by Exit or by
    // closing the log-on dialog without logging on.
    application.setQuitOnLastWindowClosed(false);

    frmLogin login([] { frmMain::showFresh(); });
    login.show();
    return application.exec();
}
