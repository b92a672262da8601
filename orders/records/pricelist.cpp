/*
 * Works out an order's charge from prices and counts, and keeps the price list in its table. The
 * arithmetic runs on whole Amount units in 128 bits and is narrowed back through a range check, so
 * a charge too large is an error and not a wrapped number. The surcharge shares the table with the
 * prices, as a row under ExpressItem: read() takes that row out and store() puts it back. Both
 * writers create the table first and then replace rows inside a transaction.
 */
#include "pricelist.h"

#include "connection.h"
#include "dialect.h"
#include "fieldvalue.h"
#include "schemasteps.h"
#include "sqlfailure.h"
#include "transactionguard.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace {
DataError overflow()
{
    return DataError{ErrorNumber::Overflow, QStringLiteral("The worked-out charge is too large to keep.")};
}

// Rounds numerator / denominator to the nearest whole number, a half to the
// even one; the denominator is positive.
__int128 roundedQuotient(__int128 numerator, __int128 denominator)
{
    // Division truncates towards zero, so a negative remainder is moved to the floor first: -5 / 2
    // starts as -2 remainder -1, becomes -3 remainder 1, and the tie goes up to the even -2.
    __int128 quotient = numerator / denominator;
    __int128 remainder = numerator % denominator;
    if (remainder < 0) {
        quotient -= 1;
        remainder += denominator;
    }
    const __int128 twice = remainder * 2;
    if (twice > denominator || (twice == denominator && (quotient % 2 != 0)))
        quotient += 1;
    return quotient;
}

Result<Amount> fromWide(__int128 units)
{
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        return overflow();
    return Amount::fromUnits(qint64(units));
}
}  // namespace

Result<Amount> Pricing::percentOf(Amount amount, Amount percent)
{
    // units * (percent units / 10000) / 100
    const __int128 product = __int128(amount.units()) * percent.units();
    // 12.5 percent of 250 is 2500000 * 125000 / 1000000 = 312500 units, which is 31.25. The
    // product of two 64-bit values fits in 128 bits.
    return fromWide(roundedQuotient(product, __int128(100) * Amount::UnitsPerWhole));
}

Amount Pricing::rounded(Amount charge, ChargeRounding rounding)
{
    const qint64 step = rounding == ChargeRounding::Rupee ? Amount::UnitsPerWhole : Amount::UnitsPerWhole / 100;
    const qint64 units = charge.units();
    const qint64 whole = units / step;
    const qint64 rest = units % step;  // the sign of units
    qint64 steps = whole;
    // A half goes away from zero here, unlike in percentOf: to the rupee, 2.50 becomes 3 and -2.50
    // becomes -3.
    if (2 * (rest < 0 ? -rest : rest) >= step)
        steps += units < 0 ? -1 : 1;
    // The largest amounts have no whole step above them: they stay as they are.
    if (steps > std::numeric_limits<qint64>::max() / step || steps < std::numeric_limits<qint64>::min() / step)
        return charge;
    return Amount::fromUnits(steps * step);
}

Result<Amount> Pricing::workedOutCharge(const PriceList& list, const ChargeInputs& inputs)
{
    const Amount hundred = Amount::fromUnits(100 * Amount::UnitsPerWhole);
    if (inputs.discountPercent < Amount() || inputs.discountPercent > hundred)
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("A discount is 0 to 100 percent.")};
    __int128 units = 0;
    for (const auto& [item, count] : inputs.counts) {
        const auto price = list.prices.constFind(item);
        // An item without a price adds nothing to the charge.
        if (price == list.prices.constEnd())
            continue;
        units += __int128(price->units()) * count;
        // Checked at each priced item, so the running sum is back within 64 bits before the next
        // product is added.
        if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
            return overflow();
    }
    Result<Amount> charge = fromWide(units);
    // The surcharge goes on first and the discount comes off the raised charge: 100 with 50
    // percent express and 10 percent off is 150, then 135.
    if (charge.ok() && inputs.express) {
        const Result<Amount> surcharge = percentOf(charge.value(), list.expressSurchargePercent);
        charge = surcharge.ok() ? charge.value().plus(surcharge.value()) : surcharge;
    }
    if (charge.ok() && inputs.discountPercent > Amount()) {
        const Result<Amount> discount = percentOf(charge.value(), inputs.discountPercent);
        charge = discount.ok() ? charge.value().minus(discount.value()) : discount;
    }
    return charge;
}

Result<bool> PriceListStore::isInstalled(Connection& connection)
{
    // Engines differ in the case they report table names in.
    return connection.database().tables().contains(QLatin1String(Table), Qt::CaseInsensitive);
}

Outcome PriceListStore::install(Connection& connection)
{
    // store() and storeItem() run these each time, so the statements must bear being run on a
    // database that has the table already.
    for (const QString& statement : SchemaSteps::statements(SchemaSteps::PriceList, connection.dialect())) {
        QSqlQuery query(connection.database());
        if (!query.exec(statement))
            return sqlFailure(query.lastError());
    }
    return {};
}

Result<PriceList> PriceListStore::read(Connection& connection)
{
    const Result<bool> installed = isInstalled(connection);
    if (!installed.ok())
        return installed.error();
    PriceList list;
    // Without the table the list comes back with no prices, which is not an error.
    if (!installed.value())
        return list;
    QSqlQuery query(connection.database());
    // Asks the driver for amounts as text, so that they need not pass through a double on the way.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(QStringLiteral("select item, amount from price_list")))
        return sqlFailure(query.lastError());
    while (query.next()) {
        const QString item = query.value(0).toString();
        const Result<FieldValue> amount = ValueConversion::fromDriver(query.value(1), ColumnKind::Amount);
        // One unreadable amount fails the whole read, so that an item does not silently go
        // unpriced.
        if (!amount.ok() || amount.value().isNull())
            return DataError{ErrorNumber::TypeMismatch,
                             QStringLiteral("The price of %1 in the price list does not read as an amount.").arg(item)};
        if (item == QLatin1String(ExpressItem))
            list.expressSurchargePercent = amount.value().amountValue();
        else
            list.prices.insert(item, amount.value().amountValue());
    }
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    return list;
}

Outcome PriceListStore::store(Connection& connection, const PriceList& list)
{
    if (const Outcome made = install(connection); !made.ok())
        return made;
    // The delete and the inserts are one transaction: each early return below leaves without
    // commit(), so a half-written list is not committed.
    TransactionGuard transaction(connection);
    if (!transaction.begun())
        return transaction.error();
    QSqlQuery clear(connection.database());
    if (!clear.exec(QStringLiteral("delete from price_list")))
        return sqlFailure(clear.lastError());
    QSqlQuery insert(connection.database());
    if (!insert.prepare(QStringLiteral("insert into price_list (item, amount) values (?, %1)")
                            .arg(connection.dialect().parameter(ColumnKind::Amount))))
        return sqlFailure(insert.lastError());
    QList<std::pair<QString, Amount>> rows;
    for (auto it = list.prices.cbegin(); it != list.prices.cend(); ++it)
        rows.append({it.key(), it.value()});
    // Written even when it is zero, so a stored list has at least this row.
    rows.append({QLatin1String(ExpressItem), list.expressSurchargePercent});
    for (const auto& [item, amount] : rows) {
        const FieldValue value = FieldValue::amount(amount);
        if (const Outcome exact = connection.dialect().keepsExactly(value); !exact.ok())
            return exact;
        insert.bindValue(0, item);
        insert.bindValue(1, ValueConversion::toParameter(value));
        if (!insert.exec())
            return sqlFailure(insert.lastError());
    }
    return transaction.commit();
}

Outcome PriceListStore::storeItem(Connection& connection, const QString& item, std::optional<Amount> amount)
{
    // Tested before anything is touched: an amount the engine cannot keep exactly is refused
    // without creating the table.
    if (amount) {
        if (const Outcome exact = connection.dialect().keepsExactly(FieldValue::amount(*amount)); !exact.ok())
            return exact;
    }
    if (const Outcome made = install(connection); !made.ok())
        return made;
    TransactionGuard transaction(connection);
    if (!transaction.begun())
        return transaction.error();
    // Delete then insert replaces a row or adds a new one alike, and with no amount the delete
    // alone takes the item off the list.
    QSqlQuery remove(connection.database());
    if (!remove.prepare(QStringLiteral("delete from price_list where item = ?")))
        return sqlFailure(remove.lastError());
    remove.addBindValue(item);
    if (!remove.exec())
        return sqlFailure(remove.lastError());
    if (amount) {
        QSqlQuery insert(connection.database());
        if (!insert.prepare(QStringLiteral("insert into price_list (item, amount) values (?, %1)")
                                .arg(connection.dialect().parameter(ColumnKind::Amount))))
            return sqlFailure(insert.lastError());
        insert.addBindValue(item);
        insert.addBindValue(ValueConversion::toParameter(FieldValue::amount(*amount)));
        if (!insert.exec())
            return sqlFailure(insert.lastError());
    }
    return transaction.commit();
}
