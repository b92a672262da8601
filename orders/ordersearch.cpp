/*
 * Holds the order search's options as a constant table and builds a filter from the chosen field's
 * column and value kind.
 */
#include "ordersearch.h"

#include <array>

namespace {
using K = SearchValueKind;

constexpr std::array Options{
    SearchOption{"optReceiptNo", "Receipt Number", "receipt_no", K::WholeNumber},
    SearchOption{"optCustName", "Customer Name", "cust_name", K::Text},
    SearchOption{"optAddress", "Address", "address", K::Text},
    SearchOption{"optPhone", "Phone Number ", "phone", K::Text},
    SearchOption{"optOrderDate", "Order Date", "order_date", K::Date},
    SearchOption{"optDelivDate", "Delivery Date", "deliv_date", K::Date},
};
}  // namespace

std::span<const SearchOption> orderSearchOptions()
{
    return Options;
}

QString orderSearchFilter(OrderSearchField field, const QString& typed)
{
    // The enum value is the index, so the rows must keep the order of OrderSearchField: Phone is
    // 3, the fourth row.
    const SearchOption& option = Options[std::size_t(field)];
    return SearchFilterOrNothing(QLatin1String(option.column), option.kind, typed);
}
