/*
 * Decides whether a column's storage can give the program's values of one kind back unchanged. The
 * kind picks the case; inside it, the storages that serve return nothing and those that distort
 * values return the words saying how. A pairing that no test settles breaks out to the closing
 * answer, so nothing passes unless a case accepts it.
 */
#include "columnfit.h"

std::optional<QString> ColumnFit::misfit(ColumnKind kind, ColumnStorage storage)
{
    using S = ColumnStorage;
    switch (kind) {
    case ColumnKind::Text:
        if (storage == S::Text || storage == S::Bytes)
            return std::nullopt;
        if (storage == S::Date)
            return QStringLiteral("reads texts back as dates");
        // NumberOrText is refused here too: it keeps digits as a number, so the leading zero is
        // lost, while Integer accepts it.
        if (storage != S::Other)
            return QStringLiteral("keeps a text of digits as a number (a phone 0300 comes back as 300)");
        break;
    case ColumnKind::Integer:
        if (storage == S::Text || storage == S::WholeNumber || storage == S::Number || storage == S::NumberOrText)
            return std::nullopt;
        if (storage == S::Bytes)
            return QStringLiteral("reads whole numbers back as bytes");
        if (storage == S::Date)
            return QStringLiteral("reads whole numbers back as dates");
        break;
    case ColumnKind::Amount:
    case ColumnKind::Real:
        if (storage == S::Text || storage == S::Number || storage == S::NumberOrText || storage == S::Bytes)
            return std::nullopt;
        if (storage == S::WholeNumber)
            return QStringLiteral("keeps or reads amounts without their decimals");
        if (storage == S::Date)
            return QStringLiteral("reads amounts back as dates");
        break;
    case ColumnKind::Date:
        if (storage == S::Date || storage == S::Text || storage == S::NumberOrText)
            return std::nullopt;
        if (storage == S::Bytes)
            return QStringLiteral("reads dates back as bytes");
        if (storage != S::Other)
            return QStringLiteral("reads dates back as numbers (01/02/2020 as 2020)");
        break;
    }
    // Reached with Other under each kind.
    return QStringLiteral("cannot hold any value the program writes there");
}
