#pragma once

#include "customermessages.h"
#include "daybook.h"

#include <QDateTime>
#include <QTimeZone>

#include <optional>

class Connection;
class QLabel;
class QWidget;

// The day book telling an order's customer: the shop's message settings,
// a message filled from its texts, sent its way and recorded, and the line
// beside the order saying what was told last. Failures are shown to the
// operator in parent's boxes and never undo what the operator did.
namespace CustomerTelling {
// The shop's message settings; none, after the error box, when they cannot
// be read.
std::optional<CustomerMessages::Settings> settings(QWidget* parent, Connection& connection);
// The ready message, or the reminder when waiting; nothing without a way set.
void tell(QWidget* parent, Connection& connection, const OrderAccount& account, bool waiting, const QDateTime& now);
// The latest message told of the order, in the shop's clock, so that nobody
// sends twice by mistake; the label cleared when there is none.
void showLastTold(QLabel* label, Connection& connection, qint64 receiptNo, const QTimeZone& shopZone);
}  // namespace CustomerTelling
