#pragma once

#include "daybook.h"

#include <QDate>
#include <QHash>
#include <QList>

// Everything the day book shows of one day: the orders due, the ready ones
// waiting (whatever their day), the orders taken and collected, and the
// day's takings, each order with what was paid for it.
struct DayLists {
    QDate day;
    QList<OrderBalance> due;
    QList<OrderBalance> ready;
    QList<OrderBalance> taken;
    QList<OrderBalance> collected;
    Takings takings;

    static Result<DayLists> read(const DayBook& book, const QDate& day);

    // The charges of the orders; an order without charges adds nothing.
    static Result<Amount> chargesOf(const QList<OrderBalance>& orders);
    // The days a ready order has waited by the given day (0 when it became
    // ready that day or later).
    static int daysWaited(const DayBookOrder& order, const QDate& today);
    // Puts their rack places (RackPlaces::ofWaiting) on the orders of a
    // list that are ready and not collected.
    static void putRacks(QList<OrderBalance>& orders, const QHash<qint64, QString>& racks);
    // The longest of those waits; 0 for no orders.
    static int longestWait(const QList<OrderBalance>& ready, const QDate& today);
};
