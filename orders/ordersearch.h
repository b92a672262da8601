#pragma once

#include "searchdialog.h"

#include <QString>

#include <span>

// The fields the order search can narrow the orders by, in the order its
// OK button tests the options.
enum class OrderSearchField { ReceiptNumber, CustomerName, Address, Phone, OrderDate, DeliveryDate };

// The order search's options, one for each field, in the order of the
// fields; the delivery date also stands for no option selected.
std::span<const SearchOption> orderSearchOptions();

// The record-set filter for a search: the typed value, blanks around it
// removed, tested for the field's kind first. A receipt number or a date that
// fails its test gives a filter no row satisfies; texts are matched anywhere
// in the column ("*" around them), the operator's own "*" staying a wildcard.
QString orderSearchFilter(OrderSearchField field, const QString& typed);
