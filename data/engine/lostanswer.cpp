/*
 * Puts into words what became of a write whose commit went unanswered: a caller reconnects, asks
 * the database, then picks stored, notStored or notKnown by what it learned.
 */
#include "lostanswer.h"

#include "connection.h"

LostAnswer::LostAnswer(Connection& connection, DataError failure, QString advice)
    : m_connection(connection), m_failure(std::move(failure)), m_advice(std::move(advice))
{
}

bool LostAnswer::reconnect() const
{
    // Suspicion is raised before the connection is made usable; why that fails is dropped, as only
    // ok() is returned.
    m_connection.suspectLost();
    return m_connection.makeUsable().ok();
}

QString LostAnswer::stored(const QString& write, const QString& found)
{
    return QStringLiteral("The database's answer to %1 was lost on the way. The program asked it again: %2.")
        .arg(write, found);
}

DataError LostAnswer::notStored(const QString& found) const
{
    // The commit's own number is kept, so a caller telling failures apart by number still can.
    return DataError{m_failure.number,
                     m_failure.description + QStringLiteral("\nThe program asked the database again: ") + found};
}

DataError LostAnswer::notKnown() const
{
    return DataError{m_failure.number,
                     m_failure.description
                         + QStringLiteral("\nThe database's answer was lost on the way and it cannot be asked again "
                                          "now, so whether this was stored is not known. ")
                         + m_advice};
}
