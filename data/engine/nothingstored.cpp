#include "nothingstored.h"

#include <QLatin1StringView>

#include <algorithm>
#include <initializer_list>

namespace {
bool saysAnyOf(const QString& text, std::initializer_list<QLatin1StringView> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&text](QLatin1StringView word) { return text.contains(word, Qt::CaseInsensitive); });
}

// The driver's failures and the one the program gives when the database
// failed without a number of its own; the rest are the program's.
bool fromTheDatabase(qint64 number)
{
    if (number == ErrorNumber::DatabaseFailure)
        return true;
    return std::find(std::begin(ErrorNumbers::Every), std::end(ErrorNumbers::Every), number)
           == std::end(ErrorNumbers::Every);
}

// What the driver's text tells of the cause; empty when it tells none.
QString causeFor(const QString& text)
{
    if (NothingStored::tellsUnreachable(text))
        return QStringLiteral("The shop's database server cannot be reached: nothing was stored; try again.");
    if (saysAnyOf(text, {QLatin1StringView("no space left on device"), QLatin1StringView("could not extend file"),
                         QLatin1StringView("database or disk is full"), QLatin1StringView("disk full"),
                         QLatin1StringView("disk quota exceeded")}))
        return QStringLiteral("The database's disk is full: nothing was stored; try again once room is made on it.");
    if (saysAnyOf(text, {QLatin1StringView("lock timeout"), QLatin1StringView("deadlock detected"),
                         QLatin1StringView("could not serialize"), QLatin1StringView("could not obtain lock")}))
        return QStringLiteral("Another counter is working on this order: nothing was stored; try again.");
    return {};
}
}  // namespace

DataError NothingStored::told(DataError failure)
{
    // A failure that says so itself already (the embedded database kept
    // busy by another counter) needs no second telling.
    if (!failure.headline.isEmpty() || failure.description.contains(QLatin1String("Nothing was stored"), Qt::CaseInsensitive))
        return failure;
    // A driver's number may be one the program gives too (SQLite's 13 for a
    // full disk), so a cause the text names decides first.
    failure.headline = causeFor(failure.description);
    if (failure.headline.isEmpty() && fromTheDatabase(failure.number))
        failure.headline = QStringLiteral("Nothing was stored; try again.");
    return failure;
}

bool NothingStored::tellsUnreachable(const QString& driverText)
{
    return saysAnyOf(driverText,
                     {QLatin1StringView("could not connect"), QLatin1StringView("connection refused"),
                      QLatin1StringView("connection to server"), QLatin1StringView("server closed the connection"),
                      QLatin1StringView("no connection to the server"), QLatin1StringView("terminating connection"),
                      QLatin1StringView("could not send"), QLatin1StringView("could not receive"),
                      QLatin1StringView("connection to the database was lost"),
                      QLatin1StringView("communication link failure"), QLatin1StringView("timeout expired"),
                      QLatin1StringView("no route to host"), QLatin1StringView("network is unreachable")});
}

Outcome NothingStored::told(const Outcome& outcome)
{
    return outcome.ok() ? outcome : Outcome(told(outcome.error()));
}
