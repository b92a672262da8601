#include "customerorders.h"

#include "connection.h"
#include "dialect.h"
#include "sqlfailure.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <optional>

namespace {
Result<FoundOrders> newestOf(Connection& connection, QList<qint64> receiptNos)
{
    std::sort(receiptNos.begin(), receiptNos.end(), std::greater<>());
    receiptNos.erase(std::unique(receiptNos.begin(), receiptNos.end()), receiptNos.end());
    FoundOrders found;
    found.more = receiptNos.size() > CustomerOrders::MostListed;
    const DayBook book(connection);
    const Result<QList<DayBookOrder>> orders = book.ordersByReceipt(receiptNos.mid(0, CustomerOrders::MostListed));
    if (!orders.ok())
        return orders.error();
    const Result<QList<OrderBalance>> balances = book.balancesOf(orders.value());
    if (!balances.ok())
        return balances.error();
    found.orders = balances.value();
    return found;
}
}  // namespace

QString CustomerOrders::foldedName(const QString& name)
{
    // Qt folds one character to one; the sharp s is the one fold to two
    // letters that names commonly need ("Straße" is found as "STRASSE").
    return name.toCaseFolded().replace(QChar(0x00DF), QLatin1String("ss"));
}

QString CustomerOrders::foldedToAscii()
{
    return QString::fromUtf8("\u00DF\u1E9E\u017F\u212A");
}

Result<FoundOrders> CustomerOrders::byPhoneBeginning(Connection& connection, const QString& typed)
{
    const QString beginning = typed.trimmed();
    if (beginning.isEmpty())
        return FoundOrders();
    const Dialect& dialect = connection.dialect();
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // The newest, one more than is listed to know there are more; the
    // phone's index finds the matches.
    if (!query.prepare(QStringLiteral("select receipt_no from customer where %1 order by receipt_no desc limit %2")
                           .arg(dialect.beginsWith(QStringLiteral("phone")))
                           .arg(MostListed + 1)))
        return sqlFailure(query.lastError());
    query.addBindValue(dialect.beginsWithParameter(beginning));
    if (!query.exec())
        return sqlFailure(query.lastError());
    QList<qint64> receiptNos;
    while (query.next())
        receiptNos << query.value(0).toLongLong();
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    query.finish();
    return newestOf(connection, receiptNos);
}

Result<FoundOrders> CustomerOrders::byName(Connection& connection, const QString& typed)
{
    const QString part = foldedName(typed.trimmed());
    if (part.isEmpty())
        return FoundOrders();
    // The engines' own case-insensitive comparisons know only some scripts
    // (SQLite's only ASCII), so the engine narrows the names to those that
    // hold the part with ASCII letters folded and to those with letters
    // that may fold into it (for an ASCII part the few of foldedToAscii(),
    // else any beyond ASCII), and the names found are compared here. The
    // newest are read first, a page at a time, each page larger than the
    // last, until one more is found than is listed.
    const Dialect& dialect = connection.dialect();
    const bool asciiPart = std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.unicode() < 0x80; });
    std::optional<QString> mayFoldIntoIt;
    if (asciiPart) {
        // Of those, the ones that fold into a letter of the part.
        mayFoldIntoIt = QString();
        for (const QChar character : foldedToAscii()) {
            const QString folded = foldedName(character);
            if (std::any_of(folded.cbegin(), folded.cend(), [&](QChar letter) { return part.contains(letter); }))
                *mayFoldIntoIt += character;
        }
    }
    const QString candidates = QStringLiteral("select receipt_no, cust_name from customer where receipt_no is not null and %1%2 "
                                              "order by receipt_no desc limit %3");
    QList<qint64> receiptNos;
    std::optional<qint64> below;
    for (qint64 page = 1000; receiptNos.size() <= MostListed; page *= 4) {
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        if (!query.prepare(candidates.arg(dialect.holdsAsciiFoldedOrAnyOf(QStringLiteral("cust_name"), mayFoldIntoIt),
                                          below ? QStringLiteral(" and receipt_no < ?") : QString())
                               .arg(page)))
            return sqlFailure(query.lastError());
        query.addBindValue(dialect.holdsParameter(part));
        if (below)
            query.addBindValue(*below);
        if (!query.exec())
            return sqlFailure(query.lastError());
        qint64 read = 0;
        while (receiptNos.size() <= MostListed && query.next()) {
            ++read;
            below = query.value(0).toLongLong();
            if (foldedName(query.value(1).toString()).contains(part) && (receiptNos.isEmpty() || receiptNos.back() != *below))
                receiptNos << *below;
        }
        if (query.lastError().isValid())
            return sqlFailure(query.lastError());
        query.finish();
        if (read < page && receiptNos.size() <= MostListed)
            break;
    }
    return newestOf(connection, receiptNos);
}
