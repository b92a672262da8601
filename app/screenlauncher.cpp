#include "screenlauncher.h"

#include "frmcustomer.h"
#include "frmemp.h"
#include "frmexpenditure.h"

namespace {
template <typename Screen>
void openRecordScreen(std::function<void()> showFreshMenu)
{
    auto* screen = new Screen(std::move(showFreshMenu));
    // A screen that cannot load has asked the program to end already.
    if (!screen->Load()) {
        delete screen;
        return;
    }
    screen->show();
}
}  // namespace

void openCustomerScreen(std::function<void()> showFreshMenu)
{
    openRecordScreen<frmCustomer>(std::move(showFreshMenu));
}

void openEmployeeScreen(std::function<void()> showFreshMenu)
{
    openRecordScreen<frmEmp>(std::move(showFreshMenu));
}

void openExpenditureScreen(std::function<void()> showFreshMenu)
{
    openRecordScreen<frmExpenditure>(std::move(showFreshMenu));
}
