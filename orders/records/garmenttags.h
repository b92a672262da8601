#pragma once

#include "dataerror.h"
#include "garmentcatalogue.h"
#include "garmentnotes.h"

#include <QDate>
#include <QList>
#include <QString>

class Connection;

// One piece of an order, as its tag names it: its kind, its place among
// the order's pieces (n of N) and the note on its kind.
struct GarmentPiece {
    QString kind;  // "Shirt", or an other item's own name
    int number = 0;
    int of = 0;
    QString note;
};

// An order's tags: one for every piece its counts hold, in the order of the
// garment catalogue, then the other items; a count of 0 or less gives none.
struct OrderTags {
    qint64 receiptNo = 0;
    QString name;
    QDate orderDate;
    QDate delivDate;
    bool express = false;
    // The kinds the order counts, by column and name, each once.
    QList<std::pair<QString, QString>> kinds;
    QList<GarmentPiece> pieces;
};

namespace GarmentTags {
// The most pieces one count holds: its box takes four digits.
constexpr int MostOfOneKind = 9999;

// An order taken for delivery the same day or the next is an express one.
bool isExpress(const QDate& ordered, const QDate& delivered);
// The tags of the stored order, with the notes of its kinds; an order that
// does not exist is refused as the operator's slip.
Result<OrderTags> of(Connection& connection, qint64 receiptNo);
}  // namespace GarmentTags
