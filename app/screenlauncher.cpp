#include "screenlauncher.h"

#include "frmcustomer.h"
#include "programwindow.h"

#include <QWidget>

namespace {
// Stands in for a record screen that is not built yet: an empty window of
// the screen's name.
void showEmptyScreen(const char* name)
{
    auto* screen = new QWidget;
    screen->setObjectName(QString::fromLatin1(name));
    screen->setWindowTitle(QString::fromLatin1(name));
    screen->setWindowIcon(ProgramWindow::icon());
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
}
}  // namespace

void openCustomerScreen(std::function<void()> showFreshMenu)
{
    auto* screen = new frmCustomer(std::move(showFreshMenu));
    // A screen that cannot load has asked the program to end already.
    if (!screen->Load()) {
        delete screen;
        return;
    }
    screen->show();
}

void openEmployeeScreen(std::function<void()>)
{
    showEmptyScreen("frmEmp");
}

void openExpenditureScreen(std::function<void()>)
{
    showEmptyScreen("frmExpenditure");
}
