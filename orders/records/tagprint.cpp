/*
 * Gathers what the tags of an order are printed from: the label settings, the shop's settings and
 * the order's pieces are read in turn, and the first error ends the work. Each piece then becomes
 * one row of seven values, whose order must match both Columns and the kinds set beside them. An
 * order without pieces is refused, so a successful result has at least one row.
 */
#include "tagprint.h"

#include "errornumbers.h"
#include "valuerules.h"

QString TagPrint::reportFileFor(TagSettings::Label label)
{
    return label == TagSettings::Label::Roll62 ? QStringLiteral("tag-62mm.rpt") : QStringLiteral("tag-50x25.rpt");
}

ReportRows TagPrint::rowsOf(const OrderTags& tags)
{
    ReportRows rows;
    for (const char* column : Columns)
        rows.columns << QLatin1String(column);
    rows.kinds = {ColumnKind::Integer, ColumnKind::Text, ColumnKind::Text, ColumnKind::Text,
                  ColumnKind::Text,    ColumnKind::Text, ColumnKind::Text};
    QString delivery = tags.delivDate.isValid() ? DateToText(tags.delivDate) : QString();
    // Without a valid date the two blanks would lead the text; the trim in the row below removes
    // them and leaves EXPRESS alone.
    if (tags.express)
        delivery += QStringLiteral("  ") + QLatin1String(ExpressMark);
    for (const GarmentPiece& piece : tags.pieces) {
        // Piece 2 of 3 of kind Shirt gives "2 of 3  Shirt", and receipt 1041 puts "1041   " before
        // it. The kind is filled in last, so a %1 inside it is not taken for a placeholder.
        const QString ofAll = QStringLiteral("%1 of %2  %3").arg(piece.number).arg(piece.of).arg(piece.kind);
        rows.appendRow({FieldValue::integer(tags.receiptNo), FieldValue::text(ofAll),
                        FieldValue::text(QStringLiteral("%1   %2").arg(tags.receiptNo).arg(ofAll)), FieldValue::text(piece.kind), FieldValue::text(tags.name), FieldValue::text(delivery.trimmed()),
                        piece.note.isEmpty() ? FieldValue::null(ColumnKind::Text) : FieldValue::text(piece.note)});
    }
    return rows;
}

Result<TagPrint> TagPrint::of(Connection& connection, qint64 receiptNo)
{
    const Result<TagSettings> settings = TagSettings::read();
    if (!settings.ok())
        return settings.error();
    // Checked before the database is read, so a counter without labels gets this message whatever
    // the order holds.
    if (!settings.value().setUp())
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("This counter prints no tags: set [tags] label=50x25mm or label=62mm in its settings.")};
    const Result<ShopSettings> shop = ShopSettings::read(connection);
    if (!shop.ok())
        return shop.error();
    const Result<OrderTags> tags = GarmentTags::of(connection, receiptNo);
    if (!tags.ok())
        return tags.error();
    if (tags.value().pieces.isEmpty())
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("Receipt %1 counts no pieces: there is no tag to print.").arg(receiptNo)};
    return TagPrint{reportFileFor(settings.value().label), rowsOf(tags.value()), shop.value()};
}
