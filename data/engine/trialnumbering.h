#pragma once

#include "columncatalogue.h"
#include "dataerror.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Connection;
class Dialect;

// How a trial store inside a transaction that is rolled back leaves the
// numbering of a table as it found it. SQLite keeps its counters in a table,
// which the rollback puts back; a PostgreSQL sequence hands out numbers
// outside every transaction, so the trial holds off other connections'
// stores in the table while it runs and sets each sequence it drew from back
// to where it stood, and a user who may not set a sequence is not tried on
// its table. Also says how many numbers a numbered column has left.
class TrialNumbering {
public:
    virtual ~TrialNumbering() = default;

    // The numbering of the dialect's engine.
    static std::unique_ptr<TrialNumbering> of(const Dialect& dialect);

    // Where a numbered column's sequence stood before the trial.
    struct Kept {
        QString sequence;
        qint64 next = 0;
    };

    // Inside the trial's transaction, before its store: keeps other
    // connections from storing in the table until the transaction ends, and
    // notes where the columns' sequences stand. Nothing when the user may
    // draw from a sequence but not set it back: a trial would use a number.
    virtual Result<std::optional<QList<Kept>>> hold(Connection& connection, const QString& table,
                                     const QList<ColumnFacts>& columns) const = 0;
    // After the store, failed or not, still inside the transaction.
    virtual Outcome setBack(Connection& connection, const QList<Kept>& kept) const = 0;

    // How many numbers the database can still give a new row of the column
    // that numbers itself; nothing when the column does not.
    virtual Result<std::optional<qint64>> numbersLeft(Connection& connection, const QString& table,
                                                      const ColumnFacts& column) const = 0;
};
