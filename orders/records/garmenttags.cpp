/*
 * Turns one stored order into its printable tags. GarmentTags::of reads the order's row by column
 * name, reduces each garment and other-item column to a name and a count, then fetches the notes
 * and spreads the counts into numbered pieces. The row has to be read in full before its statement
 * is finished, and the total has to be known before the first piece is made, since each piece
 * carries it.
 */
#include "garmenttags.h"

#include "connection.h"
#include "customertable.h"
#include "daybookstatement.h"
#include "errornumbers.h"
#include "valueconversion.h"
#include "valuerules.h"

#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace {
// A count as stored, whatever its declared type: a whole number, or none.
int countOf(const QVariant& stored)
{
    // Null or unreadable counts as 0, so one such cell costs its own pieces and not the whole
    // order; -3 also gives 0, and 12000 gives 9999.
    const Result<FieldValue> value = ValueConversion::fromDriver(stored, ColumnKind::Integer);
    if (!value.ok() || value.value().isNull())
        return 0;
    return int(std::clamp<qint64>(value.value().integerValue(), 0, GarmentTags::MostOfOneKind));
}

QDate dateOf(const QVariant& stored)
{
    const Result<FieldValue> value = ValueConversion::fromDriver(stored, ColumnKind::Date);
    return value.ok() && !value.value().isNull() ? value.value().dateValue() : QDate();
}
}  // namespace

bool GarmentTags::isExpress(const QDate& ordered, const QDate& delivered)
{
    // An invalid date, which is what dateOf gives for null or unreadable, is never express; 31
    // March to 1 April is one day, and is.
    return ordered.isValid() && delivered.isValid() && ordered.daysTo(delivered) <= 1;
}

Result<OrderTags> GarmentTags::of(Connection& connection, qint64 receiptNo)
{
    DayBookStatement statement(connection, QStringLiteral("select * from customer where receipt_no = @"));
    statement.bind(FieldValue::integer(receiptNo));
    const Result<bool> found = statement.runToFirstRow();
    if (!found.ok())
        return found.error();
    if (!found.value())
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("There is no order with the receipt number %1.").arg(receiptNo)};
    // The columns by name: a shop's table may hold them in any order.
    const QSqlRecord record = statement.query().record();
    const auto value = [&](const char* column) {
        // A column the table lacks reads as an empty value instead of failing.
        const int at = record.indexOf(QLatin1String(column));
        return at < 0 ? QVariant() : statement.query().value(at);
    };
    OrderTags tags;
    tags.receiptNo = receiptNo;
    tags.name = value("cust_name").toString();
    tags.orderDate = dateOf(value("order_date"));
    tags.delivDate = dateOf(value("deliv_date"));
    tags.express = isExpress(tags.orderDate, tags.delivDate);
    struct Kind {
        QString column;
        QString name;
        int count;
    };
    QList<Kind> kinds;
    for (const GarmentKind& kind : GarmentCatalogue::kinds())
        kinds << Kind{QLatin1String(kind.column), GarmentCatalogue::nameOf(kind), countOf(value(kind.column))};
    for (const OtherItemLine& other : GarmentCatalogue::otherItems()) {
        // name:quantity, split at the last colon as the receipt does.
        const QString text = value(other.column).toString();
        // "Tie: silk:2.5" gives the name "Tie: silk" and 2 pieces; a bare "4" gives 4 pieces named
        // "Other".
        const qsizetype colon = text.lastIndexOf(u':');
        const double count = LeadingNumber(colon < 0 ? text : text.mid(colon + 1));
        const QString name = colon < 0 ? QString() : text.left(colon).trimmed();
        kinds << Kind{QLatin1String(other.column), name.isEmpty() ? QStringLiteral("Other") : name,
                      int(std::clamp(std::floor(count), 0.0, double(MostOfOneKind)))};
    }
    // What is needed is copied out by now, so the result is released before the notes are read on
    // the same connection.
    statement.query().finish();
    const Result<GarmentNotes::Notes> notes = GarmentNotes::of(connection, receiptNo);
    if (!notes.ok())
        return notes.error();
    // Numbers run on across kinds: 2 shirts and 1 coat are 1, 2 and 3 of 3.
    int total = 0;
    for (const Kind& kind : kinds)
        total += kind.count;
    int number = 0;
    for (const Kind& kind : kinds) {
        if (kind.count > 0)
            tags.kinds.append({kind.column, kind.name});
        for (int piece = 0; piece < kind.count; ++piece)
            tags.pieces << GarmentPiece{kind.name, ++number, total, notes.value().value(kind.column)};
    }
    return tags;
}
