/*
 * Compares an embedded SQLite database with a copy of a backup, words the differences for the
 * operator, and sets the copy to go on numbering where the database stopped. The comparison opens
 * the copy as main and attaches the database to the same connection, so that single statements can
 * join both sides; each table's result becomes one TableAccount. A failure while reading does not
 * fail the comparison but marks the account unreadable and empties its tables. The numbering step
 * takes the account the comparison filled, so it has to run after it, and it writes into the copy.
 */
#include "restoreaccount.h"

#include "backuprecord.h"
#include "columncatalogue.h"
#include "connection.h"
#include "customertable.h"
#include "dialect.h"
#include "embeddeddatabase.h"
#include "receiptissued.h"
#include "schemasteps.h"
#include "shopsettings.h"
#include "sqlfailure.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

namespace {
// The database is attached to the backup's copy under this name.
constexpr const char* Live = "live";
// Runs of keys named one by one; the rest are counted.
constexpr qsizetype RunsNamed = 4;

// Both forms are stored because the plural is not always the singular with an s added: "day's
// close" becomes "days' closes".
struct Noun {
    QString one;
    QString many;
};

// What the operator calls a row of each table the program owns; a table of
// a later step is named by its rows until it is given a word here.
Noun nounOf(const QString& table)
{
    static const struct {
        const char* table;
        const char* one;
        const char* many;
    } nouns[] = {
        {"customer", "order", "orders"},
        {"emp", "employee entry", "employee entries"},
        {"monthly_expend", "expenditure entry", "expenditure entries"},
        {"order_status", "order status", "order statuses"},
        {"payment", "payment", "payments"},
        {"price_list", "price", "prices"},
        {"shop_setting", "shop setting", "shop settings"},
        {"payment_method", "payment method", "payment methods"},
        {"day_close", "day's close", "days' closes"},
        {"day_close_method", "day's total by payment method", "days' totals by payment method"},
        {"garment_note", "garment's note", "garments' notes"},
        {"message_sent", "message sent", "messages sent"},
    };
    for (const auto& noun : nouns) {
        if (table == QLatin1String(noun.table))
            return {QLatin1String(noun.one), QLatin1String(noun.many)};
    }
    return {QStringLiteral("row of %1").arg(table), QStringLiteral("rows of %1").arg(table)};
}

// The tables the account compares row by row: every table the program
// owns, but the password's, which the account names on its own line, and
// the highest receipt number given out, which the restore carries over and
// the receipt line tells.
QStringList comparedTables()
{
    QStringList tables = SchemaSteps::allTables();
    tables.removeAll(QStringLiteral("security"));
    tables.removeAll(QLatin1String(ReceiptIssued::Table));
    return tables;
}

// Only a count of exactly 1 takes the singular, so 0 reads like 2: "0 orders", "2 orders".
QString counted(qint64 count, const Noun& noun)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? noun.one : noun.many);
}

// A table's columns as the engine declares them.
struct Columns {
    QStringList names;
    QStringList types;
    QStringList key;  // the primary key's columns in their order

    // SQLite matches column names without regard to case, so the two files may spell the same
    // column differently.
    bool has(const QString& name) const { return names.contains(name, Qt::CaseInsensitive); }
};

// Statements on the backup's copy with the database attached beside it.
class Comparison {
public:
    explicit Comparison(Connection& connection) : m_connection(connection) {}

    // A table that does not exist is no error here: the result is good but holds no columns, and
    // callers use that to tell which side has the table. The schema goes into the statement as it
    // stands, while the table name is quoted.
    Result<std::optional<Columns>> columns(const QString& schema, const QString& table)
    {
        QSqlQuery query = statement();
        if (!query.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, quoted(table))))
            return sqlFailure(query.lastError());
        Columns columns;
        QList<std::pair<int, QString>> key;
        while (query.next()) {
            columns.names << query.value(1).toString();
            columns.types << query.value(2).toString();
            // Field 5 of table_info is 0 for a column outside the primary key and otherwise its
            // place in the key, counted from 1. For columns a and b with PRIMARY KEY (b, a), the
            // pairs (2, a) and (1, b) are sorted below into b, a.
            if (const int place = query.value(5).toInt(); place > 0)
                key.append({place, query.value(1).toString()});
        }
        if (query.lastError().isValid())
            return sqlFailure(query.lastError());
        if (columns.names.isEmpty())
            return std::optional<Columns>();
        std::sort(key.begin(), key.end());
        for (const auto& [place, name] : key)
            columns.key << name;
        return std::optional<Columns>(columns);
    }

    // Returns the first field of the first row. A statement that yields no row gives an invalid
    // QVariant and not an error, which counter() and passwordChanges() rely on.
    Result<QVariant> value(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery query = statement();
        if (!query.prepare(sql))
            return sqlFailure(query.lastError());
        for (const QVariant& bind : binds)
            query.addBindValue(bind);
        if (!query.exec())
            return sqlFailure(query.lastError());
        // next() returns false both at the end of the rows and when reading fails; only the last
        // error tells the two apart.
        if (!query.next())
            return query.lastError().isValid() ? Result<QVariant>(sqlFailure(query.lastError())) : QVariant();
        return query.value(0);
    }

    Result<qint64> count(const QString& sql)
    {
        const Result<QVariant> counted = value(sql);
        if (!counted.ok())
            return counted.error();
        return counted.value().toLongLong();
    }

    // The highest number given out for the key: the highest key, or the
    // table's counter of an AUTOINCREMENT key if higher.
    Result<qint64> givenOut(const QString& schema, const QString& table, const QString& key)
    {
        const Result<QVariant> highest = value(QStringLiteral("SELECT max(%1) FROM %2.%3").arg(quoted(key), schema, quoted(table)));
        if (!highest.ok())
            return highest.error();
        // max() over an empty table is NULL, which becomes 0 here. If orders 41 and 42 were
        // deleted and 40 is now the highest key, a counter standing at 42 makes the result 42.
        qint64 given = highest.value().toLongLong();
        if (const std::optional<qint64> counter = this->counter(schema, table))
            given = std::max(given, *counter);
        return given;
    }

    // The AUTOINCREMENT counter SQLite keeps for the table, when it keeps one.
    std::optional<qint64> counter(const QString& schema, const QString& table)
    {
        // SQLite creates sqlite_sequence only once a database has a table with an AUTOINCREMENT
        // key, so reading from it without this check would fail in other databases.
        const Result<QVariant> kept = value(
            QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'").arg(schema));
        if (!kept.ok() || kept.value().toLongLong() == 0)
            return std::nullopt;
        const Result<QVariant> seq =
            value(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?").arg(schema), {table});
        // There is no row for a table that has never had an insert. No row, a NULL and a failed
        // query all count as no counter, and givenOut() then goes by the highest key alone.
        if (!seq.ok() || seq.value().isNull())
            return std::nullopt;
        return seq.value().toLongLong();
    }

    // Whether the table's key is declared AUTOINCREMENT: SQLite then keeps a
    // counter and never numbers below it.
    bool numbersByCounter(const QString& schema, const QString& table)
    {
        static const QRegularExpression keyword(QStringLiteral("\\bAUTOINCREMENT\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
        // table_info does not report AUTOINCREMENT, so the word is looked for in the CREATE TABLE
        // text that SQLite stores. A row in sqlite_sequence would not do as a test, since a table
        // still without inserts has none.
        const Result<QVariant> sql =
            value(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = ?").arg(schema), {table});
        return sql.ok() && keyword.match(sql.value().toString()).hasMatch();
    }

    // Forward-only queries keep Qt from caching rows already passed, which matters when many keys
    // are walked. The results can then be read with next() only, not stepped back through.
    QSqlQuery statement()
    {
        QSqlQuery query(m_connection.database());
        query.setForwardOnly(true);
        return query;
    }

    QString quoted(const QString& name) const { return m_connection.dialect().quoted(name); }

private:
    Connection& m_connection;
};

// Keys only the database holds, in runs of consecutive numbers.
Outcome readGoneKeys(Comparison& comparison, TableAccount& account, const QString& table, const QString& key)
{
    QSqlQuery query = comparison.statement();
    const QString k = comparison.quoted(key);
    const QString t = comparison.quoted(table);
    // The order is needed for the runs: the loop compares each key only with the one before it.
    // Gone keys 7, 8, 9 and 12 give the runs (7, 9) and (12, 12).
    if (!query.exec(QStringLiteral("SELECT l.%1 FROM %2.%3 l WHERE NOT EXISTS (SELECT 1 FROM main.%3 b WHERE b.%1 = l.%1) "
                                   "ORDER BY l.%1")
                        .arg(k, QLatin1String(Live), t)))
        return sqlFailure(query.lastError());
    std::optional<std::pair<qint64, qint64>> run;
    // Runs beyond RunsNamed are dropped, but their rows stay counted in gone, so keysText can
    // still mention them as "more". Called once more after the loop, because the last run has no
    // following key to end it.
    const auto endRun = [&] {
        if (run && account.goneKeys.size() < RunsNamed)
            account.goneKeys.append(*run);
        run.reset();
    };
    std::optional<qint64> lowest;
    while (query.next()) {
        // Counted before the key is looked at, so a row whose key does not convert to a whole
        // number is still reported as gone, though it joins no run and has no say in goneAreNewer.
        ++account.gone;
        bool whole = false;
        const qint64 number = query.value(0).toLongLong(&whole);
        if (!whole)
            continue;
        if (!lowest)
            lowest = number;
        if (run && number == run->second + 1) {
            run->second = number;
            continue;
        }
        endRun();
        run = std::pair{number, number};
    }
    endRun();
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    const Result<QVariant> highest =
        comparison.value(QStringLiteral("SELECT max(%1) FROM main.%2").arg(k, t));
    if (!highest.ok())
        return highest.error();
    // As the lowest gone key is above the backup's highest, all the numeric ones are. With 40 as
    // the backup's highest, gone keys 41 and 43 are newer, but 38 and 41 are not. An empty table
    // in the backup gives NULL, and then every numeric key counts as newer.
    account.goneAreNewer = lowest && (highest.value().isNull() || *lowest > highest.value().toLongLong());
    return {};
}

// The record of the last good backup is bookkeeping of the database's own,
// not the shop's: a restore keeps the database's (goOnNumbering), so it is
// neither gone nor changed.
Outcome leaveOutBackupRecord(Comparison& comparison, TableAccount& account)
{
    // Each query below repeats a condition by which compareTable has counted rows, narrowed to
    // these two keys. What is subtracted was therefore counted before, provided the table's three
    // figures are already filled in.
    const QString keys = QStringLiteral("('%1', '%2')").arg(QLatin1String(BackupRecord::MomentKey),
                                                           QLatin1String(BackupRecord::FileKey));
    const QString t = comparison.quoted(account.table);
    const QString k = comparison.quoted(account.key);
    const QString l = QLatin1String(Live);
    const Result<qint64> gone = comparison.count(
        QStringLiteral("SELECT count(*) FROM %1.%2 l WHERE l.%3 IN %4 AND NOT EXISTS "
                       "(SELECT 1 FROM main.%2 b WHERE b.%3 = l.%3)").arg(l, t, k, keys));
    const Result<qint64> back = comparison.count(
        QStringLiteral("SELECT count(*) FROM main.%2 b WHERE b.%3 IN %4 AND NOT EXISTS "
                       "(SELECT 1 FROM %1.%2 l WHERE l.%3 = b.%3)").arg(l, t, k, keys));
    const Result<qint64> changed = comparison.count(
        QStringLiteral("SELECT count(*) FROM %1.%2 l JOIN main.%2 b ON b.%3 = l.%3 WHERE l.%3 IN %4 "
                       "AND NOT (l.value IS b.value)").arg(l, t, k, keys));
    if (!gone.ok())
        return gone.error();
    if (!back.ok())
        return back.error();
    if (!changed.ok())
        return changed.error();
    account.gone -= gone.value();
    account.comeBack -= back.value();
    account.changed -= changed.value();
    return {};
}

// Takes one of four ways: neither side has the table, one side has it, both share a one-column
// key, or both have it without such a key. Only the last two set compared, and only the third
// fills in the key, the runs of gone keys, the changed count and the numbers given out.
Result<TableAccount> compareTable(Comparison& comparison, const QString& table)
{
    TableAccount account;
    account.table = table;
    const Result<std::optional<Columns>> ours = comparison.columns(QLatin1String(Live), table);
    if (!ours.ok())
        return ours.error();
    const Result<std::optional<Columns>> backup = comparison.columns(QStringLiteral("main"), table);
    if (!backup.ok())
        return backup.error();
    // A table only one side holds: its rows are gone, or come back, whole.
    if (!ours.value() || !backup.value()) {
        if (!ours.value() && !backup.value())
            return account;
        const QString side = ours.value() ? QLatin1String(Live) : QStringLiteral("main");
        const Result<qint64> rows =
            comparison.count(QStringLiteral("SELECT count(*) FROM %1.%2").arg(side, comparison.quoted(table)));
        if (!rows.ok())
            return rows.error();
        (ours.value() ? account.gone : account.comeBack) = rows.value();
        return account;
    }
    account.compared = true;
    const Columns& live = *ours.value();
    const Columns& kept = *backup.value();
    QStringList common;
    // Only columns present on both sides are compared. A column added or dropped between the two
    // schemas therefore does not make every row count as changed.
    for (const QString& name : kept.names) {
        if (live.has(name))
            common << comparison.quoted(name);
    }
    const QString t = comparison.quoted(table);
    const QString l = QLatin1String(Live);
    // Both keys must be a single column of the same name. A key of several columns, a missing key
    // or a renamed one leads to the comparison of whole rows further down.
    if (kept.key.size() == 1 && live.key.size() == 1 && kept.key.front().compare(live.key.front(), Qt::CaseInsensitive) == 0) {
        account.key = kept.key.front();
        const QString k = comparison.quoted(account.key);
        if (const Outcome read = readGoneKeys(comparison, account, table, account.key); !read.ok())
            return read.error();
        QStringList same;
        for (const QString& column : common)
            same << QStringLiteral("l.%1 IS b.%1").arg(column);
        const Result<qint64> changed = comparison.count(
            QStringLiteral("SELECT count(*) FROM %1.%2 l JOIN main.%2 b ON b.%3 = l.%3 WHERE NOT (%4)")
                .arg(l, t, k, same.join(QLatin1String(" AND "))));
        const Result<qint64> back = comparison.count(
            QStringLiteral("SELECT count(*) FROM main.%2 b WHERE NOT EXISTS (SELECT 1 FROM %1.%2 l WHERE l.%3 = b.%3)")
                .arg(l, t, k));
        if (!changed.ok())
            return changed.error();
        if (!back.ok())
            return back.error();
        account.changed = changed.value();
        account.comeBack = back.value();
        // Must come after changed and comeBack are set and the gone keys are read, because it
        // subtracts from those three figures.
        if (table == QLatin1String(ShopSettings::Table)) {
            if (const Outcome left = leaveOutBackupRecord(comparison, account); !left.ok())
                return left.error();
        }
        // A whole-number primary key of one column is SQLite's own row number.
        const qsizetype keyAt = kept.names.indexOf(account.key);
        // SQLite makes the key its row number only when the type is spelled INTEGER, in upper or
        // lower case. A key declared INT also holds whole numbers but is an ordinary column, so it
        // does not count here.
        account.numbersByKey = kept.types.value(keyAt).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        const Result<qint64> byDatabase = comparison.givenOut(l, table, account.key);
        const Result<qint64> byBackup = comparison.givenOut(QStringLiteral("main"), table, account.key);
        if (!byDatabase.ok())
            return byDatabase.error();
        if (!byBackup.ok())
            return byBackup.error();
        account.givenOutByDatabase = byDatabase.value();
        account.givenOutByBackup = byBackup.value();
        // Only the backup's declaration is asked for, since it is the backup's table that will
        // hand out numbers after the restore.
        account.backupKeepsACounter = account.numbersByKey && comparison.numbersByCounter(QStringLiteral("main"), table);
        return account;
    }
    // Without a key both share, rows are told apart by all their values, and
    // rows alike by how many of them each holds: of three rows alike where
    // the backup holds two, one will be gone and none comes back.
    const QString columns = common.join(QLatin1String(", "));
    // Each database row adds 1 to l and each backup row 1 to b, and grouping by all common columns
    // puts equal rows together, NULLs included. A row held once in the database and four times in
    // the backup gives l = 1 and b = 4, so three come back. UNION ALL is needed because UNION
    // would fold equal rows into one.
    const QString alike = QStringLiteral(
        "SELECT sum(l) AS l, sum(b) AS b FROM (SELECT %3, 1 AS l, 0 AS b FROM %1.%2 UNION ALL "
        "SELECT %3, 0, 1 FROM main.%2) GROUP BY %3").arg(l, t, columns);
    const Result<qint64> gone = comparison.count(
        QStringLiteral("SELECT coalesce(sum(l - b), 0) FROM (%1) WHERE l > b").arg(alike));
    const Result<qint64> back = comparison.count(
        QStringLiteral("SELECT coalesce(sum(b - l), 0) FROM (%1) WHERE b > l").arg(alike));
    if (!gone.ok())
        return gone.error();
    if (!back.ok())
        return back.error();
    // Without a key a changed row cannot be recognised as the same one: it shows up as one row
    // gone and one coming back, and changed stays 0.
    account.gone = gone.value();
    account.comeBack = back.value();
    return account;
}

// The program reads the password from the first row the table returns.
Result<bool> passwordChanges(Comparison& comparison)
{
    const Result<std::optional<Columns>> ours = comparison.columns(QLatin1String(Live), QStringLiteral("security"));
    const Result<std::optional<Columns>> backup = comparison.columns(QStringLiteral("main"), QStringLiteral("security"));
    if (!ours.ok())
        return ours.error();
    if (!backup.ok())
        return backup.error();
    // When one side has no security table, or the database's has no password column, the answer is
    // that nothing changes, not an error.
    if (!ours.value() || !backup.value() || !ours.value()->has(QStringLiteral("password")))
        return false;
    const Result<QVariant> current = comparison.value(QStringLiteral("SELECT password FROM %1.security LIMIT 1").arg(QLatin1String(Live)));
    const Result<QVariant> restored = comparison.value(QStringLiteral("SELECT password FROM main.security LIMIT 1"));
    if (!current.ok())
        return current.error();
    if (!restored.ok())
        return restored.error();
    // An empty table reads as an invalid value, which differs from a stored password, so a
    // password on one side only counts as a change.
    return current.value() != restored.value();
}

// Needs at least one gone row, as tableLines ensures. For the runs (7, 9) and (12, 12) with gone
// at 6, four rows are named and two are left, so an order table gives "orders 7 to 9, 12 and 2
// more (6 orders)".
QString keysText(const TableAccount& account, const Noun& noun)
{
    qint64 named = 0;
    bool spans = false;
    QStringList runs;
    for (const auto& [first, last] : account.goneKeys) {
        named += last - first + 1;
        spans = spans || last - first > 1;
        // A run of two is written as two separate numbers, so 7 and 8 read "orders 7 and 8"
        // instead of "7 to 8".
        if (last - first == 1)
            runs << QString::number(first) << QString::number(last);
        else
            runs << (first == last ? QString::number(first) : QStringLiteral("%1 to %2").arg(first).arg(last));
    }
    const qint64 others = account.gone - named;
    if (others > 0)
        runs << QStringLiteral("%1 more").arg(others);
    QString text = (account.gone == 1 ? noun.one : noun.many) + QLatin1Char(' ');
    text += runs.size() == 1 ? runs.front() : runs.mid(0, runs.size() - 1).join(QLatin1String(", ")) + QStringLiteral(" and ") + runs.back();
    // The count, where the list does not show it at a glance.
    if (runs.size() > 1 && (spans || others > 0))
        text += QStringLiteral(" (%1)").arg(counted(account.gone, noun));
    return text;
}

// Returns up to three sentence parts without a final stop; RestoreAccount::lines adds the indent
// and the punctuation. A table without differences adds none.
QStringList tableLines(const TableAccount& account)
{
    const Noun noun = nounOf(account.table);
    QStringList lines;
    if (account.gone > 0) {
        // There are no runs to name for a table compared by whole rows, for one that only the
        // database has, or for keys that are not numbers. Those get the plain count.
        if (!account.key.isEmpty() && !account.goneKeys.isEmpty())
            lines << keysText(account, noun)
                         + (account.goneAreNewer ? QStringLiteral(", stored after this backup, will be gone")
                                                 : QStringLiteral(", which this backup does not hold, will be gone"));
        else
            lines << counted(account.gone, noun) + QStringLiteral(" that this backup does not hold will be gone");
    }
    if (account.changed > 0)
        lines << counted(account.changed, noun)
                     + (account.changed == 1 ? QStringLiteral(" changed since this backup goes back to what it was then")
                                             : QStringLiteral(" changed since this backup go back to what they were then"));
    if (account.comeBack > 0)
        lines << counted(account.comeBack, noun)
                     + (account.comeBack == 1 ? QStringLiteral(" that the database no longer holds comes back")
                                              : QStringLiteral(" that the database no longer holds come back"));
    return lines;
}

// Picks one of three wordings, or none when the customer table was not compared or no next number
// is known. The numbers announced come from next and backupAlone; what the database gave out
// decides only whether the operator is told that numbers go on or repeat.
QString receiptLine(const TableAccount& orders, const std::optional<qint64>& next,
                   const std::optional<qint64>& backupAlone)
{
    if (!orders.compared || !next)
        return {};
    // Example: the database gave out 120 and the backup 100, with next at 121 and backupAlone at
    // 101. When the two agree, setting the numbering on made no difference and a later wording is
    // used. mustGoOn() also guarantees that givenOutByDatabase holds a value.
    if (orders.mustGoOn() && backupAlone && *backupAlone != *next)
        return QStringLiteral("Receipt numbers up to %1 were given out; the restored database goes on after them: the next "
                              "receipt number will be %2 (this backup alone would give %3 again).")
            .arg(*orders.givenOutByDatabase)
            .arg(*next)
            .arg(*backupAlone);
    // With 120 given out by the database but 101 as the next number, 101 to 120 will be handed out
    // a second time, and the operator is told so.
    if (orders.numbersByKey && orders.givenOutByDatabase && *orders.givenOutByDatabase >= *next)
        return QStringLiteral("The next receipt number will be %1, and receipt numbers up to %2, given out since this "
                              "backup, will be given again: this backup's customer table numbers a new order after its "
                              "highest stored receipt number.")
            .arg(*next)
            .arg(*orders.givenOutByDatabase);
    return QStringLiteral("The next receipt number will be %1.").arg(*next);
}
// The receipt numbers given out on each side, however each keeps them: its
// orders, the engine's counter, the program's own record of the highest
// and the day book's rows of orders deleted since.
Outcome readReceiptsGivenOut(Connection& backup, const QString& database, const QString& driver, RestoreAccount& account)
{
    // Works on the entry compareTable made for the customer table, so the table loop has to be
    // finished first.
    const auto orders = std::find_if(account.tables.begin(), account.tables.end(), [](const TableAccount& table) {
        return table.table == QLatin1String(CustomerTable::Name);
    });
    if (orders == account.tables.end() || !orders->compared || !orders->numbersByKey)
        return {};
    // A connection of its own is needed because ReceiptIssued::givenOut takes a connection and not
    // a schema name; on the comparison's connection the database is only an attached schema.
    Connection live;
    if (const Outcome opened = live.openDriverText(EmbeddedDatabase::connectionText(database, driver)); !opened.ok())
        return opened;
    const Result<qint64> byDatabase = ReceiptIssued::givenOut(live);
    if (!byDatabase.ok())
        return byDatabase.error();
    const Result<qint64> byBackup = ReceiptIssued::givenOut(backup);
    if (!byBackup.ok())
        return byBackup.error();
    // compareTable has already stored the higher of key and counter. Taking the maximum means that
    // this second source can raise the figure but never lower it.
    orders->givenOutByDatabase = std::max(orders->givenOutByDatabase.value_or(0), byDatabase.value());
    orders->givenOutByBackup = std::max(orders->givenOutByBackup.value_or(0), byBackup.value());
    orders->backupKeepsGivenOut = backup.database().tables().contains(QLatin1String(ReceiptIssued::Table), Qt::CaseInsensitive);
    return {};
}
}  // namespace

// True only when the backup has somewhere to keep the number, a counter or the program's own
// table, and the database is ahead: 120 against 100 is true, 100 against 100 is not. A backup with
// neither gives false even when behind. Callers dereference givenOutByDatabase once this is true.
bool TableAccount::mustGoOn() const
{
    return (backupKeepsACounter || backupKeepsGivenOut) && givenOutByDatabase && givenOutByBackup
           && *givenOutByDatabase > *givenOutByBackup;
}

// The pointer leads into the account's own list, so it is valid only while the account lives and
// the list is unchanged. It is null for a table without an entry, as for each table of an
// unreadable account.
const TableAccount* RestoreAccount::table(const QString& name) const
{
    const auto found = std::find_if(tables.begin(), tables.end(), [&](const TableAccount& t) { return t.table == name; });
    return found == tables.end() ? nullptr : &*found;
}

// The check of unreadable is essential: such an account has no tables, and all_of is true for an
// empty list. Rows that would come back count against it as well, since they too alter what the
// database holds.
bool RestoreAccount::losesNothing() const
{
    return !unreadable && !passwordChanges && std::all_of(tables.begin(), tables.end(), [](const TableAccount& t) {
        return t.gone == 0 && t.changed == 0 && t.comeBack == 0;
    });
}

// An unreadable database gets a single line and nothing on receipts. Otherwise a heading and the
// indented changes, or one line saying there are none, come first, and the receipt line follows
// where there is one.
QStringList RestoreAccount::lines() const
{
    QStringList lines;
    if (unreadable) {
        lines << QStringLiteral("The database %1 cannot be compared with this backup: %2 Whatever it holds will be "
                                "replaced.")
                     .arg(database, unreadable->endsWith(QLatin1Char('.')) ? *unreadable : *unreadable + QLatin1Char('.'));
        return lines;
    }
    QStringList changes;
    for (const TableAccount& account : tables)
        changes << tableLines(account);
    if (passwordChanges)
        changes << QStringLiteral("the shop's password goes back to the one this backup holds");
    if (changes.isEmpty()) {
        lines << QStringLiteral("The database %1 holds nothing that this backup does not.").arg(database);
    } else {
        lines << QStringLiteral("Replacing the database %1 with this backup:").arg(database);
        // The changes read as one sentence spread over lines: each ends in a semicolon but the
        // last, which ends in a full stop.
        for (qsizetype i = 0; i < changes.size(); ++i)
            lines << QStringLiteral("  ") + changes.at(i) + (i + 1 < changes.size() ? QLatin1Char(';') : QLatin1Char('.'));
    }
    if (const TableAccount* orders = table(QStringLiteral("customer"))) {
        if (const QString line = receiptLine(*orders, nextReceipt, receiptOfBackupAlone); !line.isEmpty())
            lines << line;
    }
    return lines;
}

// Returns an error only when the backup's copy does not open. Trouble attaching the database or
// reading either side is put into unreadable within a good result, so callers have to look at that
// field too.
Result<RestoreAccount> RestoreAccounts::compare(const QString& database, const QString& backupCopy, const QString& driver)
{
    RestoreAccount account;
    account.database = database;
    Connection connection;
    if (const Outcome opened = connection.openDriverText(EmbeddedDatabase::connectionText(backupCopy, driver)); !opened.ok())
        return opened.error();
    Comparison comparison(connection);
    {
        QSqlQuery attach = comparison.statement();
        attach.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(Live)));
        // The path is bound as a value, so quotes or spaces in it need no escaping.
        attach.addBindValue(database);
        if (!attach.exec()) {
            account.unreadable = attach.lastError().text();
            return account;
        }
    }
    // Gathering the steps in a lambda lets each one stop at its first error while control still
    // reaches the detaching below.
    const auto readAll = [&]() -> Outcome {
        for (const QString& table : comparedTables()) {
            const Result<TableAccount> compared = compareTable(comparison, table);
            if (!compared.ok())
                return compared.error();
            account.tables << compared.value();
        }
        if (const Outcome numbers = readReceiptsGivenOut(connection, database, driver, account); !numbers.ok())
            return numbers;
        const Result<bool> password = passwordChanges(comparison);
        if (!password.ok())
            return password.error();
        account.passwordChanges = password.value();
        return {};
    };
    // The tables compared before the failure are dropped, so that a partial list is not taken for
    // the whole. passwordChanges is still false here, as it is set by the last step.
    if (const Outcome read = readAll(); !read.ok()) {
        account.tables.clear();
        account.unreadable = read.error().description;
    }
    // SQLite refuses to detach a database that a running statement still uses. The comparison's
    // queries are local to functions that have returned by now, so none is left open.
    QSqlQuery detach = comparison.statement();
    detach.exec(QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(Live)));
    return account;
}

namespace {
// The database's record of its last good backup goes on in the copy: the
// backup restored is not the newest one made.
Outcome keepBackupRecord(const QString& database, const QString& driver, Connection& copy)
{
    Connection live;
    if (!live.openDriverText(EmbeddedDatabase::connectionText(database, driver)).ok())
        return {};  // a database that does not open keeps no record to go on
    // Both sides need the settings table: without it the database has no record to read, or the
    // copy has no place for it. Here and when reading the record, a failure counts as having none,
    // so only a failed write stops the restore.
    const Result<bool> liveKeeps = ShopSettings::isInstalled(live);
    const Result<bool> copyKeeps = ShopSettings::isInstalled(copy);
    if (!liveKeeps.ok() || !liveKeeps.value() || !copyKeeps.ok() || !copyKeeps.value())
        return {};
    const Result<std::optional<BackupRecord>> record = BackupRecord::read(live);
    if (!record.ok() || !record.value())
        return {};
    return BackupRecord::write(copy, *record.value());
}
}  // namespace

// Carries over the backup record first, then the numbers table by table, and stops at the first
// error. An unreadable account has no tables, so for it only the backup record is attempted.
Outcome RestoreAccounts::goOnNumbering(const QString& backupCopy, const QString& driver, const RestoreAccount& account)
{
    Connection connection;
    if (const Outcome opened = connection.openDriverText(EmbeddedDatabase::connectionText(backupCopy, driver)); !opened.ok())
        return opened;
    if (const Outcome kept = keepBackupRecord(account.database, driver, connection); !kept.ok())
        return kept;
    const std::unique_ptr<ColumnCatalogue> catalogue = ColumnCatalogue::of(connection.dialect());
    for (const TableAccount& table : account.tables) {
        // Skips tables where the backup is level or ahead, so a copy that already gave out 130 is
        // not set back to a database's 120.
        if (!table.mustGoOn())
            continue;
        // Receipt numbers may come from the program's own record as well as from an engine
        // counter, so they are handed to ReceiptIssued and the general counter step is passed
        // over.
        if (table.table == QLatin1String(CustomerTable::Name)) {
            if (const Outcome carried = ReceiptIssued::carryOn(connection, *table.givenOutByDatabase); !carried.ok())
                return carried;
            continue;
        }
        const Result<QList<ColumnFacts>> columns = catalogue->columns(connection, table.table);
        if (!columns.ok())
            return columns.error();
        for (const ColumnFacts& column : columns.value()) {
            // raiseCounter wants the column's facts and not just its name, so the key is looked up
            // among the copy's columns, without regard to case.
            if (column.name.compare(table.key, Qt::CaseInsensitive) != 0)
                continue;
            // The number passed is the highest one already used, not the next free one.
            if (const Outcome raised = catalogue->raiseCounter(connection, table.table, column, *table.givenOutByDatabase);
                !raised.ok())
                return raised;
        }
    }
    return {};
}
