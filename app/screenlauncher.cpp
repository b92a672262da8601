#include "screenlauncher.h"

#include "frmcustomer.h"
#include "frmemp.h"
#include "frmexpenditure.h"
#include "ordersearch.h"

namespace {
// beforeShowing, when given, works on the loaded screen before it shows.
template <typename Screen>
bool openRecordScreen(std::function<void()> back, const std::function<void(Screen&)>& beforeShowing = {})
{
    auto* screen = new Screen(std::move(back));
    // A screen that cannot load has asked the program to end already.
    if (!screen->Load()) {
        delete screen;
        return false;
    }
    if (beforeShowing)
        beforeShowing(*screen);
    screen->show();
    return true;
}
}  // namespace

void openCustomerScreen(std::function<void()> showFreshMenu)
{
    openRecordScreen<frmCustomer>(std::move(showFreshMenu));
}

bool openOrderScreen(qint64 receiptNo, std::function<void()> back)
{
    return openRecordScreen<frmCustomer>(std::move(back), [receiptNo](frmCustomer& orders) {
        orders.FilterRecordSet(orderSearchFilter(OrderSearchField::ReceiptNumber, QString::number(receiptNo)));
    });
}

void openEmployeeScreen(std::function<void()> showFreshMenu)
{
    openRecordScreen<frmEmp>(std::move(showFreshMenu));
}

void openExpenditureScreen(std::function<void()> showFreshMenu)
{
    openRecordScreen<frmExpenditure>(std::move(showFreshMenu));
}
