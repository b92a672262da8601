/*
 * Reads each statement on a thread and ODBC connection of its own, under one shared environment,
 * and times the lot from before the first thread starts until the last is joined, so connecting
 * counts too. The threads share only atomics for results: the amount copied, the first statement's
 * first-rows time and a failure mark. One failed range, or nothing copied at all, turns both times
 * into -1.
 */
#include "odbcfetchloop.h"

#include <QElapsedTimer>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {
// SQL_NO_DATA does not count as success, which is what ends the fetch loop.
bool succeeded(SQLRETURN returned)
{
    return returned == SQL_SUCCESS || returned == SQL_SUCCESS_WITH_INFO;
}

// One range: every value copied into one buffer, with its end.
bool readRange(SQLHENV environment, const QByteArray& connectionText, const QByteArray& statement, int firstRows,
               const QElapsedTimer& timer, std::atomic<qint64>* firstRowsNs, std::atomic<qint64>& copied)
{
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT rows = SQL_NULL_HSTMT;
    bool ok = succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection))
              && succeeded(SQLDriverConnect(connection, nullptr, (SQLCHAR*)connectionText.constData(), SQL_NTS,
                                            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))
              && succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection, &rows))
              && succeeded(SQLExecDirect(rows, (SQLCHAR*)statement.constData(), SQL_NTS));
    SQLSMALLINT columns = 0;
    ok = ok && succeeded(SQLNumResultCols(rows, &columns));
    std::vector<char> bytes;
    std::vector<quint32> ends;
    char buffer[4096];
    qint64 rowsRead = 0;
    SQLRETURN fetched = SQL_SUCCESS;
    while (ok && succeeded(fetched = SQLFetch(rows))) {
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
            SQLLEN length = 0;
            SQLRETURN got = SQL_SUCCESS_WITH_INFO;
            // A text longer than the buffer comes in pieces.
            while (got == SQL_SUCCESS_WITH_INFO) {
                // Each call goes on where the last one for this column stopped: a value of 10000
                // bytes gives lengths of 10000, 5905 and 1810, and so pieces of 4095, 4095 and
                // 1810.
                got = SQLGetData(rows, c, SQL_C_CHAR, buffer, sizeof buffer, &length);
                if (!succeeded(got) || length == SQL_NULL_DATA)
                    break;
                // The driver ends every piece with a zero byte, so a full buffer holds one byte
                // less of text than its size.
                const SQLLEN piece = (length == SQL_NO_TOTAL || length >= SQLLEN(sizeof buffer))
                                         ? SQLLEN(sizeof buffer) - 1
                                         : length;
                bytes.insert(bytes.end(), buffer, buffer + piece);
            }
            // A NULL adds no bytes, so its end repeats the one before.
            ends.push_back(quint32(bytes.size()));
        }
        if (++rowsRead == firstRows && firstRowsNs)
            *firstRowsNs = timer.nsecsElapsed();
    }
    // An error ends the loop as well; only SQL_NO_DATA means the range was read to its end.
    ok = ok && fetched == SQL_NO_DATA;
    if (!ok) {
        SQLCHAR state[6] = {};
        SQLCHAR message[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const bool onRows = rows != SQL_NULL_HSTMT;
        // Must come before the handles are freed, as the diagnostics belong to them.
        SQLGetDiagRec(onRows ? SQL_HANDLE_STMT : SQL_HANDLE_DBC, onRows ? rows : connection, 1, state, &native,
                      message, sizeof message, &length);
        fprintf(stderr, "ODBC loop: %s %s\n", reinterpret_cast<char*>(state), reinterpret_cast<char*>(message));
    }
    copied += qint64(bytes.size() + ends.size());
    if (rows != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, rows);
    if (connection != SQL_NULL_HDBC) {
        SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
    }
    return ok;
}
}  // namespace

OdbcFetchLoop::Times OdbcFetchLoop::read(const QString& connectionText, const std::vector<QString>& statements,
                                         int firstRows)
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    const QByteArray text = connectionText.toUtf8();
    std::atomic<qint64> firstRowsNs{0};
    std::atomic<qint64> copied{0};
    std::atomic<bool> failed{false};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        // i is copied because the loop changes it; the references hold because every thread is
        // joined before the function returns.
        readers.emplace_back([&, i] {
            if (!readRange(environment, text, statements[i].toUtf8(), firstRows, timer, i == 0 ? &firstRowsNs : nullptr,
                           copied))
                failed = true;
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    if (failed || copied.load() == 0)
        return Times{-1, -1};
    // A first range with fewer than firstRows rows leaves 0 here, and the whole time stands in.
    return Times{ms, firstRowsNs.load() > 0 ? double(firstRowsNs.load()) / 1e6 : ms};
}
