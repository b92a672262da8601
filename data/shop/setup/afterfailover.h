#pragma once

#include "dataerror.h"

#include <QString>

#include <vector>

class Connection;

// A standby promoted to the shop's server: every sequence of the tables in
// the shop's schema (the receipt numbers' among them) set past every number
// the promoted server knows was used, so that no number is given twice:
// the highest stored, the sequence's own, and for the receipt numbers the
// highest the program gave out (receipt_issued) and those its day book
// still holds. skip numbers more are passed over for numbers the old server
// may have given to orders the standby never received (asynchronous
// replication); with a synchronous standby nothing was lost and none is
// needed.
class AfterFailover {
public:
    struct Advanced {
        QString table;
        QString column;
        qint64 next = 0;  // the number the next row gets
    };

    // Fails on a server that is itself a standby (in recovery).
    static Result<std::vector<Advanced>> advance(Connection& connection, qint64 skip);
};
