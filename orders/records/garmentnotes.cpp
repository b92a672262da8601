/*
 * Keeps notes on the garments of an order, one for each item, and turns them into a line for the
 * receipt. Notes are keyed by the item's column name, the same name the garment catalogue holds,
 * and that is how receiptLine() finds them again. store() replaces all notes of an order at once;
 * of() reads them back. addReceiptColumn() joins the two halves for a report: for each row it
 * reads the order's notes and adds their line as a new column.
 */
#include "garmentnotes.h"

#include "blanks.h"
#include "connection.h"
#include "daybookstatement.h"
#include "errornumbers.h"
#include "garmentcatalogue.h"
#include "sqlfailure.h"
#include "transactionguard.h"

#include <QSqlError>

Result<bool> GarmentNotes::available(Connection& connection)
{
    const QStringList present = connection.database().tables();
    // The list of tables carries no sign of failure, so the error is checked before a missing name
    // is taken to mean that there is no table.
    if (connection.database().lastError().isValid())
        return sqlFailure(connection.database().lastError());
    return present.contains(QLatin1String(Table), Qt::CaseInsensitive);
}

Result<GarmentNotes::Notes> GarmentNotes::of(Connection& connection, qint64 receiptNo)
{
    const Result<bool> there = available(connection);
    if (!there.ok())
        return there.error();
    Notes notes;
    // A database without the table counts as an order without notes, not as a failure.
    if (!there.value())
        return notes;
    DayBookStatement statement(connection, QStringLiteral("select item, note from garment_note where receipt_no = @"));
    statement.bind(FieldValue::integer(receiptNo));
    if (const Outcome ran = statement.run(); !ran.ok())
        return ran.error();
    // The item is trimmed because receiptLine() looks it up by the exact column name; the note is
    // kept as stored.
    while (statement.query().next())
        notes.insert(statement.query().value(0).toString().trimmed(), statement.query().value(1).toString());
    if (statement.query().lastError().isValid())
        return sqlFailure(statement.query().lastError());
    return notes;
}

Outcome GarmentNotes::store(Connection& connection, qint64 receiptNo, const Notes& notes)
{
    // All lengths are checked before the transaction begins, so one note too long leaves the old
    // notes in place. Blanks at the ends do not count, as they are not stored either.
    for (auto note = notes.cbegin(); note != notes.cend(); ++note) {
        if (TrimBlanks(note.value()).size() > MaxLength)
            return DataError{ErrorNumber::InvalidArgument,
                             QStringLiteral("A garment's note holds at most %1 characters.").arg(MaxLength)};
    }
    TransactionGuard transaction(connection);
    if (!transaction.begun())
        return transaction.error();
    // The old notes go first and those with text are then inserted. A note emptied by the user is
    // thereby removed, and an empty set clears the order.
    DayBookStatement remove(connection, QStringLiteral("delete from garment_note where receipt_no = @"));
    remove.bind(FieldValue::integer(receiptNo));
    if (const Outcome removed = remove.run(); !removed.ok())
        return removed;
    for (auto note = notes.cbegin(); note != notes.cend(); ++note) {
        const QString text = TrimBlanks(note.value());
        if (text.isEmpty())
            continue;
        DayBookStatement insert(connection, QStringLiteral("insert into garment_note (receipt_no, item, note) values (@, @, @)"));
        insert.bind(FieldValue::integer(receiptNo)).bind(FieldValue::text(note.key())).bind(FieldValue::text(text));
        if (const Outcome inserted = insert.run(); !inserted.ok())
            return inserted;
    }
    return transaction.commit();
}

QString GarmentNotes::receiptLine(const Notes& notes, const QHash<QString, QString>& otherNames)
{
    QStringList parts;
    // Walking the catalogue, not the notes, gives the line a fixed order with garments before
    // other items, as in "Shirt: no starch; Carpet: stain". A note under a name the catalogue
    // lacks is not printed.
    for (const GarmentKind& kind : GarmentCatalogue::kinds()) {
        const QString note = notes.value(QLatin1String(kind.column));
        if (!note.isEmpty())
            parts << QStringLiteral("%1: %2").arg(GarmentCatalogue::nameOf(kind), note);
    }
    for (const OtherItemLine& other : GarmentCatalogue::otherItems()) {
        const QString note = notes.value(QLatin1String(other.column));
        if (!note.isEmpty())
            parts << QStringLiteral("%1: %2").arg(otherNames.value(QLatin1String(other.column), QStringLiteral("Other")), note);
    }
    return parts.join(QStringLiteral("; "));
}

Outcome GarmentNotes::addReceiptColumn(Connection& connection, const QStringList& printedColumns, ReportRows& rows)
{
    const QString column = QLatin1String(ReceiptColumn);
    // Nothing is read when the receipt does not print the column or the rows have it already.
    if (!printedColumns.contains(column, Qt::CaseInsensitive) || rows.columnIndex(column) >= 0)
        return {};
    const int receiptColumn = rows.columnIndex(QStringLiteral("receipt_no"));
    std::vector<FieldValue> lines;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const FieldValue receipt = receiptColumn >= 0 ? rows.value(row, receiptColumn) : FieldValue::null(ColumnKind::Integer);
        QString line;
        bool whole = false;
        const qint64 receiptNo = receipt.toTextOrEmpty().trimmed().toLongLong(&whole);
        // A row whose receipt number is absent, Null or not a whole number keeps an empty line and
        // causes no query.
        if (whole) {
            const Result<Notes> notes = of(connection, receiptNo);
            if (!notes.ok())
                return notes.error();
            // An other item is named as the order names it ("Carpet:2").
            QHash<QString, QString> otherNames;
            for (const OtherItemLine& other : GarmentCatalogue::otherItems()) {
                const int at = rows.columnIndex(QLatin1String(other.column));
                const QString text = at >= 0 ? rows.value(row, at).toTextOrEmpty() : QString();
                // The last colon parts name from quantity, so "Rug: red:2" gives "Rug: red". With
                // no colon, or one at the very start, no name is kept and the line says "Other".
                const qsizetype colon = text.lastIndexOf(u':');
                if (colon > 0)
                    otherNames.insert(QLatin1String(other.column), text.left(colon).trimmed());
            }
            line = receiptLine(notes.value(), otherNames);
        }
        // One value is added for every row, Null where there is no note, so that the new column
        // stays in step with the rows.
        lines.push_back(line.isEmpty() ? FieldValue::null(ColumnKind::Text) : FieldValue::text(line));
    }
    rows.addColumn(column, ColumnKind::Text, lines);
    return {};
}
