/*
 * Tries to store one new row in each table the program adds rows to, and takes it back again.
 * Trial begins a transaction for each table, builds a row of sample values from the columns
 * present, inserts it behind a savepoint and never commits. Because numbering can move on even
 * when a row is taken back, its state is held before the insert and set back after it. The payment
 * is tried in the order's transaction, as it needs the receipt number just stored. Refused rows
 * become problems in the report; other failures end the trial with an error.
 */
#include "storetrial.h"

#include "columncatalogue.h"
#include "connection.h"
#include "customertable.h"
#include "dialect.h"
#include "passwordcolumn.h"
#include "receiptissued.h"
#include "schema.h"
#include "sqlfailure.h"
#include "tableshape.h"
#include "transactionguard.h"
#include "trialnumbering.h"
#include "valueconversion.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
// One column of a trial row. The value stays in its written form until insert() converts it by the
// kind, so the trial passes through the same conversion as an entry would.
struct Written {
    QString column;
    ColumnKind kind;
    QVariant value;  // as the screens write it
};

// The words for one table in the report. The noun is also what storeIn() puts into the stored list
// and summary() looks for, so two tables must not share one.
struct TrialTable {
    const char* table;
    const char* noun;     // one new row
    const char* numbers;  // what its numbered column holds
};
// The order here is the order in which summary() names the rows. A table added to the trial needs
// a line of its own to be reported in its own words.
constexpr TrialTable TrialTables[] = {
    {"customer", "order", "receipt numbers"},
    {"emp", "employee entry", "employee numbers"},
    {"monthly_expend", "expenditure entry", "expenditure numbers"},
    {"payment", "payment", "payment numbers"},
};

const TrialTable& trialTableOf(const QString& table)
{
    const auto found = std::find_if(std::begin(TrialTables), std::end(TrialTables),
                                    [&](const TrialTable& known) { return table == QLatin1String(known.table); });
    return found == std::end(TrialTables) ? TrialTables[0] : *found;
}

// A value of the kind such as an operator types it.
QVariant typedValue(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::Real:
        // Reads as a whole number and as a real one, so both kinds can share it.
        return QStringLiteral("1");
    case ColumnKind::Amount:
        return QStringLiteral("150.50");
    case ColumnKind::Date:
        return QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    case ColumnKind::Text:
        break;
    }
    return QStringLiteral("Trial");
}

// The columns of a shop table the program writes into a new row: all it
// knows but the number the database gives.
QList<Written> newRowOf(const TableSpec& spec, const TableShape& shape)
{
    QList<Written> row;
    for (const ColumnSpec& column : spec.columns) {
        const QString name = QLatin1String(column.name);
        // The numbered key is left out so that the database gives it, or so that run() can append
        // it without naming it twice. A known column that this database lacks is left out too,
        // since naming it would fail the insert for a reason that is not the trial's concern.
        if (name == QLatin1String(spec.numberedKey) || !shape.hasColumn(name))
            continue;
        row.append({name, column.kind, typedValue(column.kind)});
    }
    return row;
}

// What the day book stores for a payment on an order.
QList<Written> paymentOf(qint64 receipt, const TableShape& shape)
{
    // The receipt is the trial order's own, so a database that ties payments to orders finds the
    // order in the same transaction. The time is written as text in UTC, such as
    // 2024-05-01T09:30:00Z.
    const QList<Written> payment{
        {QStringLiteral("receipt_no"), ColumnKind::Integer, receipt},
        {QStringLiteral("paid_at"), ColumnKind::Text,
         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))},
        {QStringLiteral("amount"), ColumnKind::Amount, QStringLiteral("150.50")},
        {QStringLiteral("kind"), ColumnKind::Text, QStringLiteral("advance")},
    };
    QList<Written> present;
    for (const Written& column : payment) {
        if (shape.hasColumn(column.column))
            present << column;
    }
    return present;
}

// The engine's refusal of a trial store is what the trial looks for, and it
// becomes the problem reported; Qt's ODBC driver would also print it as a
// warning of its own. Other messages pass on as before.
class RefusalsUnprinted {
public:
    // Qt has one message handler for the whole process, a plain function, so the previous one is
    // kept in a static. One object may live at a time: a second would take handle() for the
    // previous handler, and handle() would then call itself without end.
    RefusalsUnprinted() { s_previous = qInstallMessageHandler(&RefusalsUnprinted::handle); }
    ~RefusalsUnprinted() { qInstallMessageHandler(s_previous); }
    RefusalsUnprinted(const RefusalsUnprinted&) = delete;
    RefusalsUnprinted& operator=(const RefusalsUnprinted&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Both the type and the beginning of the text must match; a warning of any other wording
        // still reaches the previous handler.
        if (type == QtWarningMsg && message.startsWith(QLatin1String("QODBCResult::exec: Unable to execute statement")))
            return;
        if (s_previous)
            s_previous(type, context, message);
        else
            fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }

    static inline QtMessageHandler s_previous = nullptr;
};

// Holds what the trials of all tables share: the connection, the dialect's catalogue and
// numbering, and the report. run() picks the tables, storeIn() guards the numbering around one
// row, and insert() does the storing.
class Trial {
public:
    explicit Trial(Connection& connection)
        : m_connection(connection), m_catalogue(ColumnCatalogue::of(connection.dialect())),
          m_numbering(TrialNumbering::of(connection.dialect()))
    {
    }

    Outcome run()
    {
        for (const TableSpec& spec : Schema::tables()) {
            if (QLatin1String(spec.name) == QLatin1String(PasswordColumn::Table))
                continue;  // the program changes its one row, and adds none
            // Begun anew for each table and left without a commit, so its rows are gone before the
            // next table is tried. The guard must stay in the loop body for that.
            TransactionGuard transaction(m_connection);
            if (!transaction.begun())
                return transaction.error();
            // A new order takes the number the program would give it, above
            // every one given out, where the engine's numbering alone would not.
            std::optional<qint64> receiptNo;
            if (QLatin1String(spec.name) == QLatin1String(CustomerTable::Name)) {
                ReceiptIssued receipts(m_connection);
                const Result<std::optional<qint64>> toStore = receipts.numberToStore();
                if (!toStore.ok())
                    return toStore.error();
                receiptNo = toStore.value();
            }
            // The row is built by a function because its columns depend on the shape, which
            // storeIn() reads first.
            const Result<std::optional<qint64>> number = storeIn(QLatin1String(spec.name), [&](const TableShape& shape) {
                QList<Written> row = newRowOf(spec, shape);
                // Appended when a number was handed out above; otherwise the column stays out of
                // the statement and the engine numbers the order.
                if (receiptNo)
                    row.append({QLatin1String(spec.numberedKey), ColumnKind::Integer, *receiptNo});
                return row;
            }, QLatin1String(spec.numberedKey));
            if (!number.ok())
                return number.error();
            // Without an order and its number there is nothing to pay on, so the payment is not
            // tried, and no problem is added for it.
            if (QLatin1String(spec.name) != QLatin1String(CustomerTable::Name) || !number.value())
                continue;
            m_report.receiptNumber = number.value();
            // Still inside the order's transaction: after the guard's end the order would no
            // longer be there for the payment to name.
            const Result<std::optional<qint64>> paid = storeIn(QStringLiteral("payment"), [&](const TableShape& shape) {
                return paymentOf(*number.value(), shape);
            }, QStringLiteral("payment_id"));
            if (!paid.ok())
                return paid.error();
        }
        return {};
    }

    StoreTrialReport& report() { return m_report; }

private:
    // Stores the row inside the transaction begun, up to a savepoint that a
    // failed store goes back to, so that the numbering can be set back after
    // it. The number the database gave the numbered column; nothing when
    // the table is missing, the store failed (a problem then) or the column
    // got no number.
    template <typename RowOf>
    Result<std::optional<qint64>> storeIn(const QString& table, const RowOf& rowOf, const QString& numberedColumn)
    {
        const Result<TableShape> shape = TableShapes::read(m_connection, table);
        if (!shape.ok())
            return shape.error();
        // A missing table gives no number and no problem.
        if (!shape.value().exists)
            return std::optional<qint64>();
        const Result<QList<ColumnFacts>> columns = m_catalogue->columns(m_connection, table);
        if (!columns.ok())
            return columns.error();
        const auto numbered = std::find_if(columns.value().begin(), columns.value().end(), [&](const ColumnFacts& column) {
            return column.name.compare(numberedColumn, Qt::CaseInsensitive) == 0;
        });
        const std::optional<ColumnFacts> numberedFacts =
            numbered == columns.value().end() ? std::nullopt : std::optional<ColumnFacts>(*numbered);
        // Must come before the insert, since afterwards the numbering has moved and its earlier
        // state can no longer be read.
        const Result<std::optional<QList<TrialNumbering::Kept>>> kept =
            m_numbering->hold(m_connection, table, columns.value());
        if (!kept.ok())
            return kept.error();
        if (!kept.value())
            return std::optional<qint64>();  // not tried: it would use a number for good
        std::optional<qint64> left;
        if (numberedFacts) {
            // Asked before the insert too, because the trial row may itself take the last number.
            const Result<std::optional<qint64>> numbers = m_numbering->numbersLeft(m_connection, table, *numberedFacts);
            if (!numbers.ok())
                return numbers.error();
            left = numbers.value();
        }
        const TrialTable& trial = trialTableOf(table);
        // Exactly 0 left means used up. No answer, or no numbered column, is not taken for 0.
        const bool usedUp = left && *left == 0;
        // The row is tried even when the numbers are used up: whether it goes in decides how the
        // problem below is worded.
        const Result<std::optional<qint64>> stored = insert(table, rowOf(shape.value()), numberedFacts);
        // Done after a store that worked and after one that failed, and before either is reported,
        // so that no return below leaves the numbering moved. It relies on insert() having gone
        // back to its savepoint, as some engines take no further statement in a transaction after
        // a failed one.
        if (const Outcome setBack = m_numbering->setBack(m_connection, *kept.value()); !setBack.ok())
            return setBack.error();
        // Comes before the test for failure, so that the cause is named instead of the engine's
        // message. Returning no number also keeps a payment from being tried on such an order.
        if (usedUp) {
            // SQLite gives a table without a counter a number at random
            // below its highest then, if it finds one unused.
            m_report.problems << QStringLiteral("%1: %2 are used up: the database has given out the largest of %1.%3 "
                                                "that it keeps, so a new %4 %5")
                                     .arg(table, QLatin1String(trial.numbers), numberedFacts->name,
                                          QLatin1String(trial.noun),
                                          stored.ok() ? QStringLiteral("would get any number left below it")
                                                      : QStringLiteral("cannot be stored"));
            return std::optional<qint64>();
        }
        if (!stored.ok()) {
            // A driver's message can run over several lines; simplified() folds its white space so
            // that the problem stays one line.
            m_report.problems << QStringLiteral("%1: a new %2 cannot be stored: %3")
                                     .arg(table, QLatin1String(trial.noun), stored.error().description.simplified());
            return std::optional<qint64>();
        }
        // Counts as stored even when no number could be read back; the caller sees that from the
        // empty result.
        m_report.stored << QLatin1String(trial.noun);
        return stored;
    }

    Result<std::optional<qint64>> insert(const QString& table, const QList<Written>& row,
                                         const std::optional<ColumnFacts>& numbered)
    {
        const Dialect& dialect = m_connection.dialect();
        QStringList names;
        QStringList markers;
        QVariantList binds;
        for (const Written& column : row) {
            // A value that cannot be converted ends the trial of this row before any savepoint is
            // set, and storeIn() reports it like a refusal of the database.
            const Result<FieldValue> value = ValueConversion::fromWritten(column.value, column.kind);
            if (!value.ok())
                return value.error();
            names << dialect.quoted(column.column);
            markers << dialect.parameter(column.kind);
            binds << ValueConversion::toParameter(value.value());
        }
        // Where the engine can return stored rows the number comes back with the insert itself;
        // elsewhere readBackNumber() looks it up afterwards.
        const bool returns = numbered && dialect.capabilities().returnsStoredRows;
        // With no column to write, an empty list in brackets would not be accepted everywhere, so
        // the statement asks for a row of defaults. The three lists are filled in the same loop,
        // which keeps names, markers and bound values in step.
        QString statement = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(dialect.quoted(table))
                                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                  .arg(dialect.quoted(table), names.join(QLatin1String(", ")),
                                                       markers.join(QLatin1String(", ")));
        if (returns)
            statement += QStringLiteral(" RETURNING %1").arg(dialect.quoted(numbered->name));
        QSqlQuery savepoint(m_connection.database());
        // Set before the insert is prepared, so that a failure of either step can be undone
        // without losing what the transaction holds already, such as the order under a payment.
        if (!savepoint.exec(QStringLiteral("SAVEPOINT store_trial")))
            return sqlFailure(savepoint.lastError());
        QSqlQuery query(m_connection.database());
        query.setForwardOnly(true);
        bool done = query.prepare(statement);
        for (const QVariant& bind : binds)
            query.addBindValue(bind);
        {
            const RefusalsUnprinted quiet;
            // A statement that could not be prepared is not run; done stays false and the error of
            // the preparation is the one reported.
            done = done && query.exec();
        }
        if (!done) {
            // Taken before anything else touches the query, because finishing it could clear the
            // error that the report needs.
            const DataError failed = sqlFailure(query.lastError());
            query.finish();
            // Where the failure ended the whole transaction there is no
            // savepoint left, and nothing to go back to.
            QSqlQuery back(m_connection.database());
            back.exec(QStringLiteral("ROLLBACK TO SAVEPOINT store_trial"));
            return failed;
        }
        // The row is in, but there is no numbered column to read.
        if (!numbered)
            return std::optional<qint64>();
        if (returns) {
            // The insert was to return its row, so no row here is handed on as a failure.
            if (!query.next())
                return sqlFailure(query.lastError());
            return numberIn(query.value(0));
        }
        return readBackNumber(table, *numbered);
    }

    // Found by the engine's own row number, which the store just gave.
    Result<std::optional<qint64>> readBackNumber(const QString& table, const ColumnFacts& numbered)
    {
        const Dialect& dialect = m_connection.dialect();
        const Result<TableShape> shape = TableShapes::read(m_connection, table);
        if (!shape.ok())
            return shape.error();
        // Empty when the table has no row number of the engine's own to search by; the row then
        // counts as stored without a known number.
        const QString rowId = dialect.engineRowIdColumn(m_connection.database(), table, shape.value().columns);
        if (rowId.isEmpty())
            return std::optional<qint64>();
        // Read before any other insert on this connection, which would replace it.
        const Result<qint64> stored = dialect.lastInsertedRowId(m_connection.database());
        if (!stored.ok())
            return stored.error();
        QSqlQuery query(m_connection.database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                          .arg(dialect.quoted(numbered.name), dialect.quoted(table), rowId));
        query.addBindValue(stored.value());
        if (!query.exec())
            return sqlFailure(query.lastError());
        // No row can mean two things: a valid last error is passed on as a failure, and without
        // one the number is simply unknown.
        if (!query.next())
            return query.lastError().isValid() ? Result<std::optional<qint64>>(sqlFailure(query.lastError()))
                                               : std::optional<qint64>();
        return numberIn(query.value(0));
    }

    // Null is tested apart from the conversion, so that it does not pass for 0. A value 17 gives
    // 17; Null or a text such as "abc" gives nothing.
    static std::optional<qint64> numberIn(const QVariant& value)
    {
        bool whole = false;
        const qint64 number = value.toLongLong(&whole);
        return value.isNull() || !whole ? std::nullopt : std::optional<qint64>(number);
    }

    Connection& m_connection;
    std::unique_ptr<ColumnCatalogue> m_catalogue;
    std::unique_ptr<TrialNumbering> m_numbering;
    StoreTrialReport m_report;
};
}  // namespace

QString StoreTrialReport::summary() const
{
    if (stored.isEmpty())
        return {};
    QStringList inOrder;
    // Goes by the table of words and not by the order of storing, and names a noun once even if it
    // was stored twice.
    for (const TrialTable& table : TrialTables) {
        if (stored.contains(QLatin1String(table.noun)))
            inOrder << QLatin1String(table.noun);
    }
    // From here on the name means the sorted list and hides the member of the same name.
    const QStringList& stored = inOrder;
    // One noun stands alone; more are joined with commas and a last "and": "order, employee entry
    // and payment". The list is not empty here, as the early return saw to that.
    QString what = stored.size() == 1 ? stored.front()
                                      : stored.mid(0, stored.size() - 1).join(QLatin1String(", ")) + QStringLiteral(" and ")
                                            + stored.back();
    QString line = QStringLiteral("A trial new %1 %2 stored and taken back")
                       .arg(what, stored.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"));
    // Present when a trial order was stored and its number was read, giving an ending such as ":
    // the next receipt number is 42".
    if (receiptNumber)
        line += QStringLiteral(": the next receipt number is %1").arg(*receiptNumber);
    return line + QLatin1Char('.');
}

Result<StoreTrialReport> StoreTrial::run(Connection& connection)
{
    Trial trial(connection);
    // An error means that the trial itself could not be carried out. Refused rows are no error:
    // they are in the report's problems.
    if (const Outcome tried = trial.run(); !tried.ok())
        return tried.error();
    return trial.report();
}
