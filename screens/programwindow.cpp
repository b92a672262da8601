#include "programwindow.h"

// The resource lives in a static library: it is linked in only when named.
static void initialiseResource()
{
    Q_INIT_RESOURCE(programwindow);
}

QIcon ProgramWindow::icon()
{
    static const QIcon programIcon = [] {
        initialiseResource();
        return QIcon(QStringLiteral(":/icons/kelmora.png"));
    }();
    return programIcon;
}
