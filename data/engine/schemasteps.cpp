#include "schemasteps.h"

#include "dialect.h"
#include "schema.h"

namespace {
QStringList shopTables(const Dialect& dialect)
{
    QStringList statements;
    for (const TableSpec& table : Schema::tables()) {
        QStringList columns;
        const QString key = QLatin1String(table.numberedKey);
        bool keyListed = false;
        for (const ColumnSpec& column : table.columns) {
            const bool isKey = key == QLatin1String(column.name);
            keyListed = keyListed || isKey;
            columns << dialect.quoted(QLatin1String(column.name)) + QLatin1Char(' ')
                           + (isKey ? dialect.numberedKey() : dialect.declaredType(column.kind));
        }
        if (!keyListed)
            columns.prepend(dialect.quoted(key) + QLatin1Char(' ') + dialect.numberedKey());
        statements << QStringLiteral("CREATE TABLE %1 (%2)")
                          .arg(dialect.quoted(QLatin1String(table.name)), columns.join(QLatin1String(", ")));
    }
    // The performance figures and the reports select by these dates.
    statements << QStringLiteral("CREATE INDEX customer_order_date ON customer (order_date)")
               << QStringLiteral("CREATE INDEX emp_date ON emp (\"date\")")
               << QStringLiteral("CREATE INDEX monthly_expend_date ON monthly_expend (\"date\")");
    return statements;
}

// Times are UTC, written YYYY-MM-DDTHH:MM:SSZ, so that counters whose clocks
// keep other time zones agree and the text sorts as the time.
QStringList dayBook(const Dialect& dialect)
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS order_status (receipt_no INTEGER PRIMARY KEY, ready_on DATE, "
                       "collected_at VARCHAR(20), note VARCHAR(255))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS order_status_waiting ON order_status (ready_on) "
                       "WHERE collected_at IS NULL"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS order_status_collected ON order_status (collected_at)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS payment (payment_id %1, receipt_no INTEGER NOT NULL, "
                       "paid_at VARCHAR(20) NOT NULL, amount NUMERIC(19,4) NOT NULL, "
                       "kind VARCHAR(10) NOT NULL CHECK (kind IN ('advance', 'balance', 'refund')))")
            .arg(dialect.numberedKey()),
        QStringLiteral("CREATE INDEX IF NOT EXISTS payment_paid_at ON payment (paid_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS payment_receipt_no ON payment (receipt_no)"),
        // The day's lists and the customer's orders find orders by these.
        QStringLiteral("CREATE INDEX IF NOT EXISTS customer_order_date ON customer (order_date)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS customer_deliv_date ON customer (deliv_date)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS customer_phone ON customer (%1)")
            .arg(dialect.beginningsIndexed(QStringLiteral("phone"))),
    };
}

// A payment's day is the shop's day it counts to: the day it was taken, or
// the next day not closed when it was taken after that day's close. A
// payment stored before the day was kept counts to the day of its time.
QStringList dayClose()
{
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS payment_day ON payment (day)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS payment_method (name VARCHAR(40) PRIMARY KEY)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS day_close (day DATE PRIMARY KEY, opening_float NUMERIC(19,4) NOT NULL, "
                       "counted NUMERIC(19,4) NOT NULL, expected NUMERIC(19,4) NOT NULL, closed_at VARCHAR(20) NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS day_close_method (day DATE NOT NULL, method VARCHAR(40) NOT NULL, "
                       "total NUMERIC(19,4) NOT NULL, PRIMARY KEY (day, method))"),
    };
}

// A note per garment kind of an order, and each message sent to a customer
// about an order, with its outcome; both keyed by the receipt number as the
// day book's tables are.
QStringList piecesAndMessages(const Dialect& dialect)
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS garment_note (receipt_no INTEGER NOT NULL, item VARCHAR(40) NOT NULL, "
                       "note VARCHAR(255) NOT NULL, PRIMARY KEY (receipt_no, item))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS message_sent (message_id %1, receipt_no INTEGER NOT NULL, "
                       "sent_at VARCHAR(20) NOT NULL, way VARCHAR(20) NOT NULL, text VARCHAR(1000) NOT NULL, "
                       "outcome VARCHAR(255) NOT NULL)")
            .arg(dialect.numberedKey()),
        QStringLiteral("CREATE INDEX IF NOT EXISTS message_sent_receipt ON message_sent (receipt_no)"),
    };
}

QStringList priceList()
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS price_list (item VARCHAR(40) PRIMARY KEY, "
                           "amount NUMERIC(19,4) NOT NULL)")};
}

// One row a setting, so that a later setting needs no new column.
QStringList shopSettings()
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS shop_setting (name VARCHAR(40) PRIMARY KEY, "
                           "value VARCHAR(1000))")};
}

// Its one row starts at the highest receipt number the database shows,
// the day book's rows of orders deleted since included; a shop without any
// gets its row with its first order.
QStringList receiptsIssued()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS receipt_issued (highest BIGINT NOT NULL)"),
        QStringLiteral("INSERT INTO receipt_issued (highest) SELECT seen.highest FROM (SELECT coalesce(max(n), 0) AS "
                       "highest FROM (SELECT max(receipt_no) AS n FROM customer UNION ALL SELECT max(receipt_no) "
                       "FROM payment UNION ALL SELECT max(receipt_no) FROM order_status) numbers) seen "
                       "WHERE seen.highest > 0 AND NOT EXISTS (SELECT 1 FROM receipt_issued)"),
    };
}
}  // namespace

QStringList SchemaSteps::tablesOf(int step)
{
    switch (step) {
    case ShopTables: {
        QStringList names;
        for (const TableSpec& table : Schema::tables())
            names << QLatin1String(table.name);
        return names;
    }
    case DayBook:
        return {QStringLiteral("order_status"), QStringLiteral("payment")};
    case PriceList:
        return {QStringLiteral("price_list")};
    case ShopSettings:
        return {QStringLiteral("shop_setting")};
    case ReceiptsIssued:
        return {QStringLiteral("receipt_issued")};
    case DayClose:
        return {QStringLiteral("payment_method"), QStringLiteral("day_close"), QStringLiteral("day_close_method")};
    case PiecesAndMessages:
        return {QStringLiteral("garment_note"), QStringLiteral("message_sent")};
    default:
        return {};
    }
}

QStringList SchemaSteps::tablesAfter(int step)
{
    QStringList tables;
    for (int later = step + 1; later <= Latest; ++later)
        tables << tablesOf(later);
    return tables;
}

QStringList SchemaSteps::allTables()
{
    return tablesAfter(0);
}

QStringList SchemaSteps::statements(int step, const Dialect& dialect)
{
    switch (step) {
    case ShopTables:
        return shopTables(dialect);
    case DayBook:
        return dayBook(dialect);
    case PriceList:
        return priceList();
    case ShopSettings:
        return shopSettings();
    case ReceiptsIssued:
        return receiptsIssued();
    case DayClose:
        return dayClose();
    case PiecesAndMessages:
        return piecesAndMessages(dialect);
    default:
        return {};
    }
}

QList<SchemaSteps::AddedColumn> SchemaSteps::addedColumns(int step)
{
    if (step == PiecesAndMessages)
        return {{QStringLiteral("order_status"), QStringLiteral("rack"), QStringLiteral("VARCHAR(20)")}};
    if (step != DayClose)
        return {};
    return {{QStringLiteral("payment"), QStringLiteral("method"), QStringLiteral("VARCHAR(40) NOT NULL DEFAULT 'cash'")},
            {QStringLiteral("payment"), QStringLiteral("day"), QStringLiteral("DATE")}};
}
