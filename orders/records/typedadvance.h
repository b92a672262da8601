#pragma once

#include "amount.h"

#include <QString>

// The advance typed with a new order, read as the order's charges are read
// (an amount by the locale reading, to four decimals) and checked against
// the charges typed beside it: an empty box, or 0, takes no advance, and an
// advance is never negative nor more than the charges, since the balance
// would then be below 0.
class TypedAdvance {
public:
    enum class Verdict { NoAdvance, Taken, NotAnAmount, AboveCharges };

    static TypedAdvance read(const QString& typedAdvance, const QString& typedCharges);

    Verdict verdict = Verdict::NoAdvance;
    Amount amount;  // Taken and AboveCharges
};
