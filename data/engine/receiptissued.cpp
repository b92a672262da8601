/*
 * Keeps receipt numbers from being given twice by comparing the places that know the highest one:
 * the customer table's key, the program's own table, the day book and the engine's counter. For a
 * new order numberToStore runs before the insert and noteStored after it, in the same transaction
 * and on the same object, because the second relies on what the first remembered there. givenOut
 * and carryOn are static and need no such order: one reads the highest number of a database, the
 * other raises a database to a given number.
 */
#include "receiptissued.h"

#include "connection.h"
#include "customertable.h"
#include "dialect.h"
#include "schemasteps.h"
#include "sqlfailure.h"
#include "transactionguard.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <memory>

namespace {
// Takes the greatest first column over all rows and skips nulls, so one query may bring several
// maxima joined by UNION ALL: rows of 7, null and 12 give 12. The max() of an empty table is a
// single null row and gives no value, which callers can tell from 0.
Result<std::optional<qint64>> highestOf(QSqlQuery& query)
{
    if (!query.exec())
        return sqlFailure(query.lastError());
    std::optional<qint64> highest;
    while (query.next()) {
        if (!query.value(0).isNull())
            highest = std::max(highest.value_or(query.value(0).toLongLong()), query.value(0).toLongLong());
    }
    // next() also returns false when a fetch fails, so the error is looked at after the loop;
    // otherwise a read broken off halfway would pass for a lower maximum.
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    return highest;
}

Outcome run(Connection& connection, const QString& statement)
{
    QSqlQuery query(connection.database());
    if (!query.exec(statement))
        return sqlFailure(query.lastError());
    return {};
}

Result<std::optional<qint64>> highestIn(Connection& connection, const QString& statement)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    query.prepare(statement);
    return highestOf(query);
}

// The facts of the customer table's key; none without the table or the key.
Result<std::optional<ColumnFacts>> keyFacts(Connection& connection, const ColumnCatalogue& catalogue)
{
    const Result<QList<ColumnFacts>> columns = catalogue.columns(connection, QLatin1String(CustomerTable::Name));
    if (!columns.ok())
        return columns.error();
    for (const ColumnFacts& column : columns.value()) {
        if (column.name.compare(QLatin1String(CustomerTable::Key), Qt::CaseInsensitive) == 0)
            return std::optional<ColumnFacts>(column);
    }
    // A missing key is a success without a value, so callers can tell it from a catalogue that
    // could not be read.
    return std::optional<ColumnFacts>();
}
}  // namespace

ReceiptIssued::ReceiptIssued(Connection& connection) : m_connection(connection) {}

Outcome ReceiptIssued::install(Connection& connection)
{
    TransactionGuard transaction(connection.database());
    if (!transaction.begun())
        return transaction.error();
    // A failing step returns before the commit, so the steps are committed together or not at all.
    for (const QString& statement : SchemaSteps::statements(SchemaSteps::ReceiptsIssued, connection.dialect())) {
        if (const Outcome done = run(connection, statement); !done.ok())
            return done;
    }
    return transaction.commit();
}

Result<qint64> ReceiptIssued::givenOut(Connection& connection)
{
    const Dialect& dialect = connection.dialect();
    const std::unique_ptr<ColumnCatalogue> catalogue = ColumnCatalogue::of(dialect);
    const Result<std::optional<ColumnFacts>> key = keyFacts(connection, *catalogue);
    if (!key.ok())
        return key.error();
    const QStringList present = connection.database().tables();
    const auto has = [&present](const char* table) { return present.contains(QLatin1String(table), Qt::CaseInsensitive); };
    // Only tables found in the database are read, since a statement naming a missing one would
    // fail the whole call.
    QStringList reads;
    if (key.value())
        reads << QStringLiteral("SELECT max(%1) FROM %2")
                     .arg(dialect.quoted(QLatin1String(CustomerTable::Key)), dialect.quoted(QLatin1String(CustomerTable::Name)));
    if (has(Table))
        reads << QStringLiteral("SELECT max(highest) FROM %1").arg(dialect.quoted(QLatin1String(Table)));
    for (const char* dayBook : {"payment", "order_status"}) {
        if (has(dayBook))
            reads << QStringLiteral("SELECT max(receipt_no) FROM %1").arg(dialect.quoted(QLatin1String(dayBook)));
    }
    qint64 highest = 0;
    for (const QString& read : reads) {
        const Result<std::optional<qint64>> found = highestIn(connection, read);
        if (!found.ok())
            return found.error();
        // An absent maximum counts as 0. With 41 in the customer table, 45 in this table and 43 in
        // payment, the loop ends at 45; an engine counter at 50 then lifts the result to 50.
        highest = std::max(highest, found.value().value_or(0));
    }
    if (key.value()) {
        const Result<std::optional<qint64>> counter =
            catalogue->counterGivenOut(connection, QLatin1String(CustomerTable::Name), *key.value());
        if (!counter.ok())
            return counter.error();
        highest = std::max(highest, counter.value().value_or(0));
    }
    return highest;
}

Outcome ReceiptIssued::carryOn(Connection& connection, qint64 givenOut)
{
    if (givenOut <= 0)
        return {};
    const Dialect& dialect = connection.dialect();
    const std::unique_ptr<ColumnCatalogue> catalogue = ColumnCatalogue::of(dialect);
    const Result<std::optional<ColumnFacts>> key = keyFacts(connection, *catalogue);
    if (!key.ok())
        return key.error();
    // The engine's counter and the table's row are raised independently: a database without the
    // key still gets its row, and one without the table still gets its counter raised.
    if (key.value()) {
        if (const Outcome raised = catalogue->raiseCounter(connection, QLatin1String(CustomerTable::Name), *key.value(), givenOut);
            !raised.ok())
            return raised;
    }
    if (!connection.database().tables().contains(QLatin1String(Table), Qt::CaseInsensitive))
        return {};
    const QString table = dialect.quoted(QLatin1String(Table));
    const Result<std::optional<qint64>> kept = highestIn(connection, QStringLiteral("SELECT max(highest) FROM %1").arg(table));
    if (!kept.ok())
        return kept.error();
    // The row is never lowered: a kept 45 stays when givenOut is 40. Without a kept value a row is
    // inserted, because an UPDATE on an empty table would change nothing.
    if (kept.value() && *kept.value() >= givenOut)
        return {};
    return run(connection, kept.value() ? QStringLiteral("UPDATE %1 SET highest = %2").arg(table).arg(givenOut)
                                        : QStringLiteral("INSERT INTO %1 (highest) VALUES (%2)").arg(table).arg(givenOut));
}

Result<bool> ReceiptIssued::countsPastDeleted()
{
    if (m_countsPastDeleted)
        return *m_countsPastDeleted;
    const Result<QList<ColumnFacts>> columns =
        ColumnCatalogue::of(m_connection.dialect())->columns(m_connection, QLatin1String(CustomerTable::Name));
    if (!columns.ok())
        return columns.error();
    bool counts = false;
    for (const ColumnFacts& column : columns.value()) {
        if (column.name.compare(QLatin1String(CustomerTable::Key), Qt::CaseInsensitive) == 0)
            counts = column.countsPastDeleted;
    }
    // Remembered only after the catalogue was read, so a failed read is tried again at the next
    // call.
    m_countsPastDeleted = counts;
    return counts;
}

Result<std::optional<qint64>> ReceiptIssued::numberToStore()
{
    // What an earlier order left is cleared first, so that an early return below cannot leave
    // noteStored comparing with a number from another transaction.
    m_kept = false;
    m_highest.reset();
    // Read afresh: another counter may have added the table since.
    // The database's last error is not cleared by a listing that succeeds, so
    // it says nothing here: a connection that fails meets its error in the
    // statements below.
    const QStringList present = m_connection.database().tables();
    if (!present.contains(QLatin1String(Table), Qt::CaseInsensitive))
        return std::optional<qint64>();
    const Dialect& dialect = m_connection.dialect();
    // The row held makes a second counter's new order wait here, and then
    // read the number this one gave.
    QSqlQuery held(m_connection.database());
    held.setForwardOnly(true);
    held.prepare(QStringLiteral("SELECT highest FROM %1").arg(dialect.quoted(QLatin1String(Table)))
                 + dialect.lockForUpdate());
    const Result<std::optional<qint64>> highest = highestOf(held);
    if (!highest.ok())
        return highest.error();
    // Set before the numbering is asked about: where the engine chooses the number itself this
    // returns none, yet noteStored must still check that number and record it.
    m_kept = true;
    m_highest = highest.value();
    const Result<bool> counts = countsPastDeleted();
    if (!counts.ok())
        return counts.error();
    if (counts.value())
        return std::optional<qint64>();
    // Above the orders stored and the day book's rows of orders deleted
    // since, whatever made them; each is read by its key or index.
    QSqlQuery stored(m_connection.database());
    stored.setForwardOnly(true);
    stored.prepare(QStringLiteral("SELECT max(%1) FROM %2 UNION ALL SELECT max(receipt_no) FROM payment "
                                  "UNION ALL SELECT max(receipt_no) FROM order_status")
                       .arg(dialect.quoted(QLatin1String(CustomerTable::Key)),
                            dialect.quoted(QLatin1String(CustomerTable::Name))));
    const Result<std::optional<qint64>> highestSeen = highestOf(stored);
    if (!highestSeen.ok())
        return highestSeen.error();
    // The kept number may lag behind the orders stored, and those behind orders deleted since, so
    // the greater of the two counts. With 45 kept and 47 seen the new order gets 48; with nothing
    // anywhere it gets 1.
    return std::optional<qint64>(std::max(m_highest.value_or(0), highestSeen.value().value_or(0)) + 1);
}

Outcome ReceiptIssued::noteStored(qint64 receiptNo)
{
    // Without the table numberToStore left m_kept false, and there is nothing to check or record.
    if (!m_kept)
        return {};
    // An equal number is refused too: with 45 kept, 46 is the lowest accepted. The insert has
    // already run by now, so the caller must roll back on this failure.
    if (m_highest && receiptNo <= *m_highest)
        return DataError{ErrorNumber::DatabaseFailure,
                         QStringLiteral("The new order was not stored: the database numbered it %1, and the receipt "
                                        "numbers up to %2 were given out already, to orders deleted since among "
                                        "them. kelmora-admin check tells how the customer table numbers its orders.")
                             .arg(receiptNo)
                             .arg(*m_highest)};
    // The UPDATE has no WHERE, as the table is taken to hold a single row. m_highest keeps the
    // number read earlier, so the next order must begin with numberToStore again.
    const QString table = m_connection.dialect().quoted(QLatin1String(Table));
    return run(m_connection, m_highest ? QStringLiteral("UPDATE %1 SET highest = %2").arg(table).arg(receiptNo)
                                       : QStringLiteral("INSERT INTO %1 (highest) VALUES (%2)").arg(table).arg(receiptNo));
}
