/*
 * Gathers the lists of one day from the day book and offers small sums over them. read() fetches
 * orders, has the book add their balances, and gives up at the first failure, so a caller gets the
 * whole day or an error. Rack places are not part of read(); putRacks() adds them to a list
 * afterwards.
 */
#include "daylists.h"

#include <algorithm>

namespace {
Result<QList<OrderBalance>> withBalances(const DayBook& book, const Result<QList<DayBookOrder>>& orders)
{
    if (!orders.ok())
        return orders.error();
    return book.balancesOf(orders.value());
}
}  // namespace

Result<DayLists> DayLists::read(const DayBook& book, const QDate& day)
{
    DayLists lists;
    lists.day = day;
    // Pairs each list with the DayBook method that fills it, so the three share one loop and one
    // way to fail.
    const std::pair<QList<OrderBalance>*, Result<QList<DayBookOrder>> (DayBook::*)(const QDate&) const> daily[] = {
        {&lists.due, &DayBook::dueOn}, {&lists.taken, &DayBook::takenOn}, {&lists.collected, &DayBook::collectedOn}};
    for (const auto& [list, read] : daily) {
        const Result<QList<OrderBalance>> orders = withBalances(book, (book.*read)(day));
        if (!orders.ok())
            return orders.error();
        *list = orders.value();
    }
    const Result<QList<OrderBalance>> ready = book.readyWaiting();
    if (!ready.ok())
        return ready.error();
    lists.ready = ready.value();
    const Result<Takings> takings = book.takingsOn(day);
    if (!takings.ok())
        return takings.error();
    lists.takings = takings.value();
    return lists;
}

Result<Amount> DayLists::chargesOf(const QList<OrderBalance>& orders)
{
    Amount sum;
    for (const OrderBalance& order : orders) {
        if (!order.order.charges)
            continue;
        const Result<Amount> grown = sum.plus(*order.order.charges);
        if (!grown.ok())
            return grown.error();
        sum = grown.value();
    }
    return sum;
}

int DayLists::daysWaited(const DayBookOrder& order, const QDate& today)
{
    if (!order.readyOn || !order.readyOn->isValid())
        return 0;
    // Ready on the 3rd and asked on the 7th gives 4; ready on the 9th would give -2, which is
    // raised to 0.
    return int(std::max<qint64>(0, order.readyOn->daysTo(today)));
}

void DayLists::putRacks(QList<OrderBalance>& orders, const QHash<qint64, QString>& racks)
{
    if (racks.isEmpty())
        return;
    for (OrderBalance& balance : orders) {
        // An order of this sort that is missing from the map gets an empty rack, replacing
        // whatever it held.
        if (balance.order.readyOn && !balance.order.collectedAt)
            balance.order.rack = racks.value(balance.order.receiptNo);
    }
}

int DayLists::longestWait(const QList<OrderBalance>& ready, const QDate& today)
{
    int longest = 0;
    for (const OrderBalance& order : ready)
        longest = std::max(longest, daysWaited(order.order, today));
    return longest;
}
