#pragma once

#include "dataerror.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// What putting a backup in place of the embedded database would change:
// what the database holds that the backup does not, table by table, and how
// the receipt numbers go on after it. The database is only read.
struct TableAccount {
    QString table;
    bool compared = false;  // both hold the table
    QString key;            // the key both share; empty: rows compared whole
    QList<std::pair<qint64, qint64>> goneKeys;  // first and last of each run of keys only the database holds
    qint64 gone = 0;      // rows only the database holds
    bool goneAreNewer = false;  // each of their keys lies above the backup's highest
    qint64 changed = 0;   // rows of the same key holding other values
    qint64 comeBack = 0;  // rows only the backup holds
    // The highest number the database and the backup gave out for the key
    // (its highest key, or the engine's counter of a table that never
    // gives a number twice, whichever is higher); whether the backup's
    // table numbers by such a counter, which can be set.
    std::optional<qint64> givenOutByDatabase;
    std::optional<qint64> givenOutByBackup;
    bool backupKeepsACounter = false;
    // Whether the backup keeps the highest receipt number given out in a
    // table of the program's own, which can be set as well.
    bool backupKeepsGivenOut = false;
    bool numbersByKey = false;  // the key is the engine's own row number

    // Whether the restored database must be set to go on after the numbers
    // the database gave out.
    bool mustGoOn() const;
};

struct RestoreAccount {
    QString database;
    std::optional<QString> unreadable;  // why the database could not be compared
    QList<TableAccount> tables;
    bool passwordChanges = false;
    // The receipt numbers that trial orders got on the backup as it is and
    // on it set to go on numbering: what the account promises, and nothing
    // it has not tried.
    std::optional<qint64> receiptOfBackupAlone;
    std::optional<qint64> nextReceipt;

    const TableAccount* table(const QString& name) const;
    bool losesNothing() const;
    // The account for the operator, one line each: what would be gone, what
    // goes back, and the next receipt number.
    QStringList lines() const;
};

namespace RestoreAccounts {
// Compares the database file with a copy of a backup (the copy is opened,
// and the database attached to it read).
Result<RestoreAccount> compare(const QString& database, const QString& backupCopy, const QString& driver);

// Sets the copy's counters so that each table goes on after the numbers
// the database gave out: a receipt number handed to a customer is never
// given again.
Outcome goOnNumbering(const QString& backupCopy, const QString& driver, const RestoreAccount& account);
}  // namespace RestoreAccounts
