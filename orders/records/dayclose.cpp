/*
 * Works out what cash a day should end with and stores that beside the cash counted. The days form
 * a chain: the count stored by one close is the opening float of the next, so a shortage is
 * carried forward and not counted again. close() does its work in one transaction: it holds off
 * new payments, looks for an earlier close, reads the figures and inserts the day's row and then a
 * row for each method. closeOf() reads those rows back without calculating anything anew.
 */
#include "dayclose.h"

#include "daybookstatement.h"
#include "connection.h"
#include "dialect.h"
#include "sqlfailure.h"
#include "transactionguard.h"
#include "valueconversion.h"
#include "valuerules.h"

#include <QSqlError>

namespace {
// A Null is refused like an unreadable value: read as 0 it would pass for a real count. The second
// argument names the figure in the message.
Result<Amount> amountOf(const QVariant& driverValue, const QString& what)
{
    const Result<FieldValue> value = ValueConversion::fromDriver(driverValue, ColumnKind::Amount);
    if (!value.ok() || value.value().isNull())
        return DataError{ErrorNumber::TypeMismatch, QStringLiteral("The close holds a %1 the day book cannot read.").arg(what)};
    return value.value().amountValue();
}

// The cash counted at the last close before the day: what stayed in the
// drawer for the day to open with; 0 before the first close.
Result<Amount> openingFloat(Connection& connection, const QDate& day)
{
    // The inner select finds the latest close before the day, however many days lie between: with
    // closes on the 3rd and the 5th, the 7th opens with the count of the 5th, and the 5th with
    // that of the 3rd. Before the first close max(day) is Null, which equals no day, so no row
    // comes back.
    DayBookStatement statement(connection, QStringLiteral("select counted from day_close where day = "
                                                        "(select max(day) from day_close where day < @)"));
    statement.bind(FieldValue::date(day));
    const Result<bool> found = statement.runToFirstRow();
    if (!found.ok())
        return found.error();
    if (!found.value())
        return Amount();
    return amountOf(statement.query().value(0), QStringLiteral("counted cash"));
}

Result<QList<MethodTotal>> methodTotalsOf(Connection& connection, const QDate& day)
{
    DayBookStatement statement(connection, QStringLiteral("select method, total from day_close_method where day = @"));
    statement.bind(FieldValue::date(day));
    if (const Outcome ran = statement.run(); !ran.ok())
        return ran.error();
    QList<MethodTotal> read;
    QStringList names;
    while (statement.query().next()) {
        const Result<Amount> total = amountOf(statement.query().value(1), QStringLiteral("method's total"));
        if (!total.ok())
            return total.error();
        read << MethodTotal{statement.query().value(0).toString(), total.value()};
        names << read.last().method;
    }
    if (statement.query().lastError().isValid())
        return sqlFailure(statement.query().lastError());
    // The select sets no order, so the rows are collected first and then put in the order
    // PaymentMethods gives their names.
    QList<MethodTotal> totals;
    for (const QString& method : PaymentMethods::ordered(names)) {
        for (const MethodTotal& total : read) {
            if (total.method == method)
                totals << total;
        }
    }
    return totals;
}

Outcome run(DayBookStatement&& statement)
{
    return statement.run();
}

QString dayShown(const QDate& day)
{
    return DateToText(day);
}
}  // namespace

Result<CloseFigures> DayClose::figures(const QDate& day) const
{
    const Result<Takings> takings = DayBook(m_connection).takingsOn(day);
    if (!takings.ok())
        return takings.error();
    // A close of the day itself is not looked at here, so the opening float is the same before and
    // after the day is closed.
    const Result<Amount> opening = openingFloat(m_connection, day);
    if (!opening.ok())
        return opening.error();
    CloseFigures figures;
    figures.day = day;
    figures.openingFloat = opening.value();
    figures.byMethod = takings.value().byMethod;
    // Only the cash total counts towards the drawer; a day without cash payments leaves it at 0.
    for (const MethodTotal& total : figures.byMethod) {
        if (total.method == QLatin1String(PaymentMethods::Cash))
            figures.cash = total.total;
    }
    // An opening float of 500 with 1200 cash taken and 200 refunded gives cash of 1000 and 1500
    // expected. If 1480 is then counted, the difference is -20 and the next day opens with 1480.
    const Result<Amount> expected = figures.openingFloat.plus(figures.cash);
    if (!expected.ok())
        return expected.error();
    figures.expected = expected.value();
    return figures;
}

Result<std::optional<StoredClose>> DayClose::closeOf(const QDate& day) const
{
    DayBookStatement statement(m_connection, QStringLiteral("select opening_float, counted, expected, closed_at from day_close "
                                                          "where day = @"));
    statement.bind(FieldValue::date(day));
    const Result<bool> found = statement.runToFirstRow();
    if (!found.ok())
        return found.error();
    if (!found.value())
        return std::optional<StoredClose>();
    StoredClose stored;
    stored.figures.day = day;
    // The entries stand in the order of the select's first three columns, as the loop reads column
    // i into entry i.
    const std::pair<Amount*, const char*> amounts[] = {
        {&stored.figures.openingFloat, "opening float"}, {&stored.counted, "counted cash"}, {&stored.figures.expected, "expected cash"}};
    for (int i = 0; i < 3; ++i) {
        const Result<Amount> read = amountOf(statement.query().value(i), QLatin1String(amounts[i].second));
        if (!read.ok())
            return read.error();
        *amounts[i].first = read.value();
    }
    // A time that cannot be read leaves closedAt invalid and does not fail the close, unlike an
    // amount.
    stored.closedAt = DayBookText::timeFromText(statement.query().value(3).toString()).value_or(QDateTime());
    // Ends this query before the next one runs on the same connection, since some drivers allow
    // one open result at a time. The columns needed from it are read by now.
    statement.query().finish();
    const Result<QList<MethodTotal>> totals = methodTotalsOf(m_connection, day);
    if (!totals.ok())
        return totals.error();
    stored.figures.byMethod = totals.value();
    for (const MethodTotal& total : stored.figures.byMethod) {
        if (total.method == QLatin1String(PaymentMethods::Cash))
            stored.figures.cash = total.total;
    }
    return std::optional<StoredClose>(stored);
}

Result<StoredClose> DayClose::close(const QDate& day, Amount counted, const QDateTime& at) const
{
    // Asked before the transaction begins: a count the database would round is refused with
    // nothing started.
    if (const Outcome exact = m_connection.dialect().keepsExactly(FieldValue::amount(counted)); !exact.ok())
        return exact.error();
    TransactionGuard transaction(m_connection);
    if (!transaction.begun())
        return transaction.error();
    // No payment may be added to the day while its figures are read and
    // stored: one taken meanwhile waits, and then counts to the next day.
    const QString hold = m_connection.dialect().holdAgainstNewRows(QStringLiteral("payment"));
    if (!hold.isEmpty()) {
        if (const Outcome held = run(DayBookStatement(m_connection, hold)); !held.ok())
            return held.error();
    }
    // This comes before any insert, so a day already closed ends here with its stored figures
    // untouched.
    const Result<std::optional<StoredClose>> before = closeOf(day);
    if (!before.ok())
        return before.error();
    if (before.value()) {
        // As the shop's clock showed it.
        const Result<ShopSettings> shop = DayBook(m_connection).shop();
        if (!shop.ok())
            return shop.error();
        return DataError{ErrorNumber::RowNotDistinct,
                         QStringLiteral("The day %1 was closed already, at %2. Nothing was stored; its close stands as it was.")
                             .arg(dayShown(day), shop.value().shopTime(before.value()->closedAt)
                                                     .toString(QStringLiteral("MM/dd/yyyy hh:mm")))};
    }
    // Read after the hold, within the same transaction, so that the figures stored match the
    // payments they were added up from.
    const Result<CloseFigures> figures = this->figures(day);
    if (!figures.ok())
        return figures.error();
    DayBookStatement insert(m_connection, QStringLiteral("insert into day_close (day, opening_float, counted, expected, closed_at) "
                                                       "values (@, @, @, @, @)"));
    insert.bind(FieldValue::date(day))
        .bind(FieldValue::amount(figures.value().openingFloat))
        .bind(FieldValue::amount(counted))
        .bind(FieldValue::amount(figures.value().expected))
        .bind(FieldValue::text(DayBookText::timeText(at)));
    if (const Outcome ran = insert.run(); !ran.ok())
        return ran.error();
    // These rows share the transaction with the day's row: if one fails, the return skips the
    // commit for them all.
    for (const MethodTotal& total : figures.value().byMethod) {
        DayBookStatement method(m_connection, QStringLiteral("insert into day_close_method (day, method, total) values (@, @, @)"));
        method.bind(FieldValue::date(day)).bind(FieldValue::text(total.method)).bind(FieldValue::amount(total.total));
        if (const Outcome ran = method.run(); !ran.ok())
            return ran.error();
    }
    if (const Outcome committed = transaction.commit(); !committed.ok())
        return committed.error();
    // The stored text keeps whole seconds, so closeOf() can later give a time up to a second
    // earlier than this one.
    return StoredClose{figures.value(), counted, at.toUTC()};
}
