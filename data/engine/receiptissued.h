#pragma once

#include "columncatalogue.h"
#include "dataerror.h"

#include <QString>

#include <optional>

class Connection;

// The highest receipt number the program has given out, kept in a table of
// the program's own (added with the day book) beside the shop's orders, so
// that no receipt number is given twice: where the engine would number a
// new order by the highest stored plus one, the newest order deleted would
// hand its number, and its payments and status, to the next. A new order's
// store asks it inside its own write transaction; without the table the
// engine numbers new orders as it always did.
class ReceiptIssued {
public:
    static constexpr const char* Table = "receipt_issued";

    explicit ReceiptIssued(Connection& connection);

    // Makes the table where it is missing (its schema step), in one
    // transaction; one that exists is left as it is.
    static Outcome install(Connection& connection);

    // The highest receipt number the database has given out: its highest
    // stored, the engine's counter behind the key, the highest this table
    // keeps and the day book's rows of orders deleted since, whichever is
    // highest; 0 for none.
    static Result<qint64> givenOut(Connection& connection);
    // Makes the database go on after that number, where it stands below it:
    // the engine's counter behind the key and this table's row are set to
    // it. In the caller's transaction, if it is in one.
    static Outcome carryOn(Connection& connection, qint64 givenOut);

    // Inside the new order's transaction, before its insert: holds the
    // table's row against other counters until the transaction ends, and
    // gives the number the insert must store, above every one given out;
    // none when the engine's own numbering never gives one twice, or when
    // the database has no such table.
    Result<std::optional<qint64>> numberToStore();
    // After the insert, in the same transaction: the number the order was
    // stored with becomes the highest given out. A number given out before
    // (the engine's trigger or sequence chose it) is refused, so that the
    // order is not stored.
    Outcome noteStored(qint64 receiptNo);

private:
    Result<bool> countsPastDeleted();

    Connection& m_connection;
    // Whether this transaction keeps the highest number, and the number read.
    bool m_kept = false;
    std::optional<qint64> m_highest;
    // Read once: a table's numbering does not change while it is open.
    std::optional<bool> m_countsPastDeleted;
};
