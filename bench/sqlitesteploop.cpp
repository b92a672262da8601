/*
 * Splits the customer table into equal spans of rowids and steps through each on its own thread
 * and connection, copying the values into vectors. The lowest and highest rowid are looked up
 * before the clock starts, while the opening of each thread's connection is timed. If a range does
 * not reach its end, the whole reading starts over with a new timer, so the times returned come
 * from a complete pass.
 */
#include "sqlitesteploop.h"

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <atomic>
#include <thread>
#include <vector>

SqliteStepLoop::Times SqliteStepLoop::read(const QString& file, int threads, int firstRows)
{
    const QByteArray path = QFile::encodeName(file);
    sqlite3* db = nullptr;
    sqlite3_stmt* range = nullptr;
    // No mutex is needed, as each connection stays within one thread.
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Two subselects let SQLite find each end straight from the rowid tree; min and max in a
    // single SELECT would scan the table.
    sqlite3_prepare_v2(db, "SELECT (SELECT min(rowid) FROM customer), (SELECT max(rowid) FROM customer)", -1, &range,
                       nullptr);
    sqlite3_step(range);
    const qint64 first = sqlite3_column_int64(range, 0);
    const qint64 last = sqlite3_column_int64(range, 1);
    sqlite3_finalize(range);
    sqlite3_close(db);

    std::atomic<qint64> checksum{0};
    std::atomic<bool> failed{false};
    std::atomic<qint64> firstRowsNs{0};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> readers;
    for (int i = 0; i < threads; ++i) {
        // Multiplying before dividing spreads the remainder and leaves no gap or overlap: rowids 1
        // to 10 on 3 threads give 1-3, 4-6 and 7-10. Gaps in the rowids make the row counts
        // differ.
        const qint64 from = first + (last - first + 1) * i / threads;
        const qint64 to = first + (last - first + 1) * (i + 1) / threads - 1;
        readers.emplace_back([&, from, to] {
            sqlite3* connection = nullptr;
            sqlite3_stmt* rows = nullptr;
            sqlite3_open_v2(path.constData(), &connection, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            sqlite3_prepare_v2(connection, "SELECT * FROM customer WHERE rowid BETWEEN ? AND ?", -1, &rows, nullptr);
            sqlite3_bind_int64(rows, 1, from);
            sqlite3_bind_int64(rows, 2, to);
            // Every value copied out, as the snapshot keeps it: numbers in
            // an array, texts' bytes in a buffer with their ends.
            std::vector<qint64> numbers;
            std::vector<double> reals;
            std::vector<char> bytes;
            std::vector<quint32> ends;
            qint64 sum = 0;
            qint64 rowsRead = 0;
            const int columns = sqlite3_column_count(rows);
            int stepped = SQLITE_OK;
            while ((stepped = sqlite3_step(rows)) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    // Asked for every value, because in SQLite the type belongs to the value and
                    // not to the column.
                    switch (sqlite3_column_type(rows, c)) {
                    case SQLITE_INTEGER:
                        numbers.push_back(sqlite3_column_int64(rows, c));
                        break;
                    case SQLITE_FLOAT:
                        reals.push_back(sqlite3_column_double(rows, c));
                        break;
                    case SQLITE_TEXT: {
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, c));
                        // The length is asked for after the text, so it counts the bytes of the
                        // UTF-8 form. The pointer lasts only until the next step, hence the copy.
                        bytes.insert(bytes.end(), text, text + sqlite3_column_bytes(rows, c));
                        ends.push_back(quint32(bytes.size()));
                        break;
                    }
                    default:
                        // A NULL gets an end but no bytes: "ab", NULL and "cde" leave the ends 2,
                        // 2 and 5.
                        ends.push_back(quint32(bytes.size()));
                        break;
                    }
                }
                // Only a range starting at the lowest rowid reports its first rows.
                if (++rowsRead == firstRows && from == first)
                    firstRowsNs = timer.nsecsElapsed();
            }
            sum = qint64(numbers.size() + reals.size() + bytes.size() + ends.size());
            if (stepped != SQLITE_DONE)
                failed = true;
            sqlite3_finalize(rows);
            sqlite3_close(connection);
            checksum += sum;
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // A range that stopped early (the database busy) would look fast: read again.
    if (failed)
        return read(file, threads, firstRows);
    // With fewer than firstRows rows in the first range no time was set, and the whole time is
    // given.
    return Times{ms, firstRowsNs.load() > 0 ? double(firstRowsNs.load()) / 1e6 : ms};
}
