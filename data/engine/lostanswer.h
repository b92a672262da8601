#pragma once

#include "dataerror.h"

#include <QString>

class Connection;

// A write whose commit went unanswered (TransactionGuard::answerLost): the
// database may have committed it all the same. Every writer asks it again
// the same way, on the connection opened anew, and tells the operator what
// it found in the same words.
class LostAnswer {
public:
    // failure: the commit's; advice: what the operator is to do when the
    // database cannot be asked again.
    LostAnswer(Connection& connection, DataError failure, QString advice);

    // The connection opened again to ask on; false when the database cannot
    // be reached (notKnown() says so).
    bool reconnect() const;

    // Found done: "The database's answer to <write> was lost on the way. The
    // program asked it again: <found>."
    static QString stored(const QString& write, const QString& found);
    // Found not done: the commit's failure, then what was found.
    DataError notStored(const QString& found) const;
    // Not asked: the commit's failure, that whether it was stored is not
    // known, and the advice.
    DataError notKnown() const;

private:
    Connection& m_connection;
    DataError m_failure;
    QString m_advice;
};
