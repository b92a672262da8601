#pragma once

#include "dataerror.h"

#include <QString>
#include <QStringList>

#include <optional>

// The rules of the order record that do not depend on the screen: the
// total quantity, and how an other item's name and quantity share a column.
namespace OrderRecord {
// The total of the 30 quantity texts (27 garments, then the three other
// items), each read by its leading number, added in double precision and
// rounded half to even; a total outside 32 bits is an overflow error.
Result<qint32> CalculateTotQty(const QStringList& quantityTexts);

// A quantity box's count: its locale reading rounded down; nothing when the
// text is not numeric.
std::optional<double> flooredCount(const QString& quantityText);

// The stored text of an other item: the name as typed, ":", the count.
QString joinOtherItem(const QString& name, double count);

// The quantity and name parts of a stored other-item text, split at its last
// colon, so that a name holding a colon comes back whole. A text without a
// colon is all quantity.
QString GetOtherQty(const QString& stored);
QString GetOtherName(const QString& stored);
}  // namespace OrderRecord
