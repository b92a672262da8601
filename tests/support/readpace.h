#pragma once

#include <QString>

#include <chrono>

class Connection;
class RecordSet;

// The pace of a table's background read for tests that act while its rows
// are read, the same on every engine: a pause per so many rows delivered.
// The reader pauses after each block, and a block holds as many rows as fit
// its buffer, which the engine's column widths decide (a few dozen orders on
// PostgreSQL, whose texts are wide, hundreds on SQLite); so the pause after
// a block is the pace's pause for the rows of one block.
struct ReadPace {
    std::chrono::milliseconds pause{0};
    int rows = 1;

    // The pause after each block of the table's read on the connection's
    // engine; the table must hold more than one block of rows. At least a
    // millisecond while the pace pauses at all.
    std::chrono::milliseconds pauseAfterBlock(Connection& connection, const QString& table) const;
    // Paces the table reads of the set's opens that follow, with stagger
    // between the starts of the row ranges.
    void apply(RecordSet& set, Connection& connection, const QString& table,
               std::chrono::milliseconds stagger = {}) const;
};

// The rows the table reader hands out per block of the table's read on the
// connection's engine: those of its first block.
int rowsPerBlock(Connection& connection, const QString& table);
