#pragma once

#include "dataerror.h"

#include <QHash>
#include <QString>

#include <optional>

class Connection;

// Where a ready order waits on the shop's racks ("B-12"), kept in the
// order's status. A shop asks for it at Ready by its setting; a database
// whose status has no rack column (made before it, or elsewhere) has no
// rack places, and everything else works as before.
namespace RackPlaces {
// The shop's setting: "yes" asks for a rack place when an order is marked ready.
constexpr const char* SettingKey = "rack_places";
constexpr qsizetype MaxLength = 20;
constexpr const char* TooLongMessage = "Type the rack place in at most 20 characters (B-12).";

// Whether the order's status can hold a rack place; read afresh.
Result<bool> available(Connection& connection);
// The order's rack place; empty when it has none, or where there are none.
Result<QString> of(Connection& connection, qint64 receiptNo);
// The rack places of the ready orders not collected, by receipt number,
// read in one statement (those waiting are few); none where there are none.
Result<QHash<qint64, QString>> ofWaiting(Connection& connection);
// Writes the rack place of an order whose status row exists, inside the
// caller's transaction.
Outcome store(Connection& connection, qint64 receiptNo, const QString& rack);
// The rack place as typed, its blanks trimmed; none when it is too long.
std::optional<QString> typed(const QString& text);
// How a rack place stands beside an order's status.
QString shown(const QString& rack);
}  // namespace RackPlaces
