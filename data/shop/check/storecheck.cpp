/*
 * Goes through the shop's tables and reports what would keep the program from storing a row in
 * them. For each table a TableStoreCheck reads the shape and the column facts, tests the columns
 * one by one, and then judges the table as a whole; afterwards the password table is looked at for
 * a row. Findings are gathered as text in one shared report of notes and problems. A failed query
 * is different: it ends the run with an error, and the report is dropped.
 */
#include "storecheck.h"

#include "columncatalogue.h"
#include "columnfit.h"
#include "connection.h"
#include "customertable.h"
#include "dialect.h"
#include "passwordcolumn.h"
#include "receiptissued.h"
#include "schema.h"
#include "sqlfailure.h"
#include "tableshape.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <optional>

namespace {
// The program adds no row to the security table: it reads and changes the
// first one.
bool takesNewRows(const QString& table)
{
    return table != QLatin1String(PasswordColumn::Table);
}

// The columns whose numbers the database assigns to a new row.
QString assignedKeyOf(const QString& table)
{
    if (table == QLatin1String(CustomerTable::Name))
        return QLatin1String(CustomerTable::Key);
    if (table == QLatin1String("emp"))
        return QStringLiteral("emp_id");
    // Empty for the other tables: no column name equals it, so isAssignedKey() is false there and
    // checkAssignedKey() has nothing to do.
    return {};
}

// Meant for statements that give one row, as the count and max queries here do. max over no rows
// still gives a row, holding Null, so callers test the value with isNull() and not for a missing
// row.
Result<QVariant> scalar(Connection& connection, const QString& statement)
{
    QSqlQuery query(connection.database());
    if (!query.exec(statement) || !query.next())
        return sqlFailure(query.lastError());
    return query.value(0);
}

// The check of one table, made afresh for each table and run once. run() fills m_shape first,
// since the key tests below read it, and checkType() gathers m_misfits for reportMisfits(). The
// connection, the catalogue, the table's description and the report are held by reference and must
// outlive the object.
class TableStoreCheck {
public:
    TableStoreCheck(Connection& connection, const ColumnCatalogue& catalogue, const TableSpec& spec,
                    StoreCheckReport& report)
        : m_connection(connection), m_catalogue(catalogue), m_spec(spec), m_table(QLatin1String(spec.name)),
          m_report(report)
    {
    }

    Outcome run()
    {
        const Result<TableShape> shape = TableShapes::read(m_connection, m_table);
        if (!shape.ok())
            return shape.error();
        // A missing table is neither an error nor a problem here; the run goes on to the next one.
        if (!shape.value().exists)
            return {};
        m_shape = shape.value();
        const Result<QList<ColumnFacts>> columns = m_catalogue.columns(m_connection, m_table);
        if (!columns.ok())
            return columns.error();
        // The report is shared by all tables, so the number of problems so far is kept to tell
        // below whether this table added one.
        const qsizetype problemsBefore = m_report.problems.size();
        QStringList numbered;
        for (const ColumnFacts& column : columns.value()) {
            // Types are tested for the password table too, since the program changes values there;
            // the questions about new rows are skipped for it.
            checkType(column);
            if (!takesNewRows(m_table))
                continue;
            const Result<std::optional<QString>> numbering = checkNewValue(column);
            if (!numbering.ok())
                return numbering.error();
            if (numbering.value())
                numbered << *numbering.value();
        }
        // Has to come after the loop, when each group of misfits has all its columns, and before
        // the count below, so that a misfit also keeps the good note away.
        reportMisfits();
        if (const Outcome key = checkAssignedKey(columns.value()); !key.ok())
            return key;
        // The good note is written when the table added no problem. Texts in numbered are dropped
        // otherwise, so checkNewValue() may hand one back even after it has reported a problem.
        if (m_report.problems.size() == problemsBefore && takesNewRows(m_table)) {
            m_report.notes << (numbered.isEmpty()
                                   ? QStringLiteral("%1: a new row needs no value that the program leaves out").arg(m_table)
                                   : QStringLiteral("%1: new rows get their %2")
                                         .arg(m_table, numbered.join(QLatin1String(", "))));
        }
        // Runs whether or not there were problems: numbers given again are worth a note in either
        // case.
        return noteNumbersGivenAgain(columns.value());
    }

private:
    QString columnName(const QString& column) const { return m_table + QLatin1Char('.') + column; }

    // True for each column of a key made of several; checkAssignedKey() asks separately whether
    // the column is the key alone. Valid once run() has read the shape.
    bool isKeyColumn(const QString& column) const
    {
        return m_shape.identity.kind == RowIdentity::Kind::PrimaryKey
               && m_shape.identity.columns.contains(column, Qt::CaseInsensitive);
    }

    bool isAssignedKey(const QString& column) const
    {
        return column.compare(assignedKeyOf(m_table), Qt::CaseInsensitive) == 0;
    }

    // Columns of one declared type that cannot hold one kind of value: the
    // problem of all of them is one line.
    struct Misfit {
        // With its lead-in, such as "declared text" or "without a type", ready to stand in the
        // report line.
        QString declared;
        ColumnKind kind;
        // Taken from the first column of the group; the others share its declared type and kind.
        QString reason;
        QStringList columns;  // as the table names them
    };

    void checkType(const ColumnFacts& column)
    {
        const ColumnSpec* kept = m_spec.column(column.name);
        // A column the program does not know is never written by it, so its type does not matter
        // here.
        if (!kept)
            return;
        const std::optional<QString> misfit = ColumnFit::misfit(kept->kind, column.storage);
        if (!misfit)
            return;
        const QString declared = column.declaredType.isEmpty() ? QStringLiteral("without a type")
                                                               : QStringLiteral("declared ") + column.declaredType;
        // Declared type and kind together make the group. Two date columns with the same unfit
        // type become one entry with two names; an amount column with that type starts another
        // entry, as its reason and remedy can differ.
        for (Misfit& known : m_misfits) {
            if (known.declared == declared && known.kind == kept->kind) {
                known.columns << column.name;
                return;
            }
        }
        m_misfits.append({declared, kept->kind, *misfit, {column.name}});
    }

    void reportMisfits()
    {
        for (const Misfit& misfit : m_misfits) {
            QStringList names;
            for (const QString& column : misfit.columns)
                names << columnName(column);
            // The count appears from two columns on: "customer.a, customer.b (2 columns): declared
            // ..." against "customer.a: declared ...". The remedy is asked for all the columns of
            // the group at once.
            m_report.problems << QStringLiteral("%1%2: %3, which %4; %5")
                                     .arg(names.join(QLatin1String(", ")),
                                          names.size() > 1 ? QStringLiteral(" (%1 columns)").arg(names.size()) : QString(),
                                          misfit.declared, misfit.reason,
                                          m_catalogue.typeRemedy(m_table, misfit.columns, misfit.kind));
        }
    }

    // How a column that the program leaves out of a new row gets its value:
    // a text for the note when the database numbers it, a problem when a
    // value is needed and none comes.
    Result<std::optional<QString>> checkNewValue(const ColumnFacts& column)
    {
        // A column the program fills itself needs nothing from the database. The assigned key is
        // known to the program as well, but is left for the database to number, so it must not
        // count as written.
        const bool written = m_spec.column(column.name) && !isAssignedKey(column.name);
        if (written)
            return std::optional<QString>();
        // A key column is tested even when it may be null, because a row without a value there
        // could not be found by its key. Any other column that may be null can simply stay empty.
        const bool key = isKeyColumn(column.name) || isAssignedKey(column.name);
        if (!key && !column.notNull)
            return std::optional<QString>();
        if (!column.getsValueOfItsOwn()) {
            // The assigned keys' own line says it all (checkAssignedKey).
            if (isAssignedKey(column.name) && !isKeyColumn(column.name))
                return std::optional<QString>();
            m_report.problems << (key ? QStringLiteral("%1 gets no value when a new row is stored; %2")
                                            .arg(columnName(column.name),
                                                 m_catalogue.numberingRemedy(m_table, column.name))
                                      : QStringLiteral("%1 must hold a value, which the program never writes: "
                                                       "every new row would be refused; %2")
                                            .arg(columnName(column.name),
                                                 m_catalogue.notNullRemedy(m_table, column.name)));
            return std::optional<QString>();
        }
        // The numbering is the better description and is used where there is one; a column with a
        // mere default is described by that default.
        const QString how = column.numbering.isEmpty() ? QStringLiteral("its default %1").arg(column.defaultValue)
                                                       : column.numbering;
        // Without a named sequence there is no next number to ask for, so the engine's counter is
        // compared with the receipts given out instead. A problem found there still lets the text
        // through, and run() then leaves the note out.
        if (column.sequence.isEmpty()) {
            if (const Outcome counter = checkCounterPastGivenOut(column); !counter.ok())
                return counter.error();
            return std::optional<QString>(QStringLiteral("%1 from the database (%2)").arg(column.name, how));
        }
        const Result<qint64> next = m_catalogue.nextNumber(m_connection, column.sequence);
        if (!next.ok())
            return next.error();
        const Result<QVariant> highest = highestStored(column);
        if (!highest.ok())
            return highest.error();
        if (highest.value().isNull())
            return std::optional<QString>(
                QStringLiteral("%1 from the database (%2; next %3)").arg(column.name, how).arg(next.value()));
        const qint64 stored = highest.value().toLongLong();
        const Result<std::optional<qint64>> issued = receiptsGivenOut(column);
        if (!issued.ok())
            return issued.error();
        // Equal is too low already: with receipts given out up to 45, a sequence that gives 45
        // next is reported and one that gives 46 passes. This test comes before the one on stored
        // rows, so a sequence behind both gets a single line.
        if (issued.value() && next.value() <= *issued.value()) {
            m_report.problems << QStringLiteral("%1: its number sequence gives %2 next, and receipt numbers up to %3 were "
                                                "given out already (%4): new orders would be refused until it passes %3")
                                     .arg(columnName(column.name))
                                     .arg(next.value())
                                     .arg(*issued.value())
                                     .arg(QLatin1String(ReceiptIssued::Table));
            return std::optional<QString>();
        }
        // The same border for stored rows: with 12 stored, a next number of 12 would be a
        // duplicate, and 13 is the first that fits.
        if (next.value() <= stored) {
            m_report.problems << QStringLiteral("%1: its number sequence gives %2 next, and %3 is stored already: new "
                                                "rows would be refused as duplicates until it passes %3; %4")
                                     .arg(columnName(column.name))
                                     .arg(next.value())
                                     .arg(stored)
                                     .arg(m_catalogue.sequenceRemedy(m_table, column.name));
            return std::optional<QString>();
        }
        // Gives a text such as "receipt_no from the database (...; next 51, highest stored 48,
        // highest given out 50)". The last part is left out where no receipt numbers are on
        // record.
        return std::optional<QString>(
            QStringLiteral("%1 from the database (%2; next %3, highest stored %4%5)")
                .arg(column.name, how)
                .arg(next.value())
                .arg(stored)
                .arg(issued.value() ? QStringLiteral(", highest given out %1").arg(*issued.value()) : QString()));
    }

    // An engine's counter kept beside the table (SQLite's AUTOINCREMENT):
    // the next number is past both the counter and the highest stored.
    Outcome checkCounterPastGivenOut(const ColumnFacts& column)
    {
        // A column whose numbering does not count past deleted rows is left to
        // noteNumbersGivenAgain().
        if (!column.countsPastDeleted)
            return {};
        const Result<std::optional<qint64>> issued = receiptsGivenOut(column);
        if (!issued.ok())
            return issued.error();
        // No number on record as given out means there is nothing the counter could fall behind.
        if (!issued.value())
            return {};
        const Result<std::optional<qint64>> counter = m_catalogue.counterGivenOut(m_connection, m_table, column);
        if (!counter.ok())
            return counter.error();
        const Result<QVariant> highest = highestStored(column);
        if (!highest.ok())
            return highest.error();
        // An absent counter and a Null highest both count as 0, so an empty table starts at 1.
        // With a counter at 40 and 38 stored the next number is 41, which is a problem if receipts
        // up to 45 were given out.
        const qint64 next = std::max(counter.value().value_or(0), highest.value().toLongLong()) + 1;
        if (next <= *issued.value())
            m_report.problems << QStringLiteral("%1: the database numbers %2 next, and receipt numbers up to %3 were "
                                                "given out already (%4): new orders would be refused until it passes %3")
                                     .arg(columnName(column.name))
                                     .arg(next)
                                     .arg(*issued.value())
                                     .arg(QLatin1String(ReceiptIssued::Table));
        return {};
    }

    // The column's highest stored value; Null without rows.
    Result<QVariant> highestStored(const ColumnFacts& column)
    {
        return scalar(m_connection, QStringLiteral("SELECT max(%1) FROM %2")
                                        .arg(m_connection.dialect().quoted(column.name), m_connection.dialect().quoted(m_table)));
    }

    // The highest receipt number the program's own table says was given
    // out, for the order table's key; none elsewhere or without the table.
    Result<std::optional<qint64>> receiptsGivenOut(const ColumnFacts& column)
    {
        if (m_table != QLatin1String(CustomerTable::Name) || !isAssignedKey(column.name))
            return std::optional<qint64>();
        // The table is looked for first, because selecting from a missing one would end the whole
        // check with an error.
        if (!m_connection.database().tables().contains(QLatin1String(ReceiptIssued::Table), Qt::CaseInsensitive))
            return std::optional<qint64>();
        const Result<QVariant> highest = scalar(
            m_connection, QStringLiteral("SELECT max(highest) FROM %1").arg(m_connection.dialect().quoted(QLatin1String(ReceiptIssued::Table))));
        if (!highest.ok())
            return highest.error();
        // Null means the table is there but holds no number yet, which callers treat like no table
        // at all.
        return highest.value().isNull() ? std::optional<qint64>() : std::optional<qint64>(highest.value().toLongLong());
    }

    // A receipt number given again would carry a deleted order's payments
    // and status over to the new order; the program's own table keeps the
    // highest given out and stores new orders above it.
    Outcome noteNumbersGivenAgain(const QList<ColumnFacts>& columns)
    {
        if (m_table != QLatin1String(CustomerTable::Name))
            return {};
        const auto key = std::find_if(columns.begin(), columns.end(), [this](const ColumnFacts& column) {
            return isAssignedKey(column.name);
        });
        // Nothing to note when the key column is missing, when its numbering already goes past
        // deleted orders, or when the database gives it no number that could come back.
        if (key == columns.end() || key->countsPastDeleted || !key->getsValueOfItsOwn())
            return {};
        const QStringList present = m_connection.database().tables();
        // tables() returns a plain list and cannot say that it failed, so the connection's last
        // error is read before the absence of a name is believed.
        if (m_connection.database().lastError().isValid())
            return sqlFailure(m_connection.database().lastError());
        const QString how = key->numbering.isEmpty() ? QStringLiteral("its default %1").arg(key->defaultValue)
                                                     : key->numbering;
        // Decides the end of the note: either the program's own table already keeps the numbers
        // apart, or the command that adds that table is named.
        const bool kept = present.contains(QLatin1String(ReceiptIssued::Table), Qt::CaseInsensitive);
        m_report.notes << QStringLiteral("%1: the receipt numbers of deleted orders would be given again (%2 from %3); %4")
                              .arg(m_table, key->name, how,
                                   kept ? QStringLiteral("the program keeps them apart in %1").arg(ReceiptIssued::Table)
                                        : QStringLiteral("kelmora-admin add-day-book adds %1, which keeps them apart")
                                              .arg(ReceiptIssued::Table));
        return {};
    }

    // An order's receipt number and an employee's id are what the program
    // finds the row by: the table's key, which the database fills in.
    Outcome checkAssignedKey(const QList<ColumnFacts>& columns)
    {
        const QString assigned = assignedKeyOf(m_table);
        if (assigned.isEmpty())
            return {};
        const auto found = std::find_if(columns.begin(), columns.end(), [&](const ColumnFacts& column) {
            return column.name.compare(assigned, Qt::CaseInsensitive) == 0;
        });
        // Being one part of a larger key is not enough: a key over the number and a second column
        // would let the same number stand in two rows.
        const bool soleKey = m_shape.identity.kind == RowIdentity::Kind::PrimaryKey
                             && m_shape.identity.columns.size() == 1 && isKeyColumn(assigned);
        // A column that is not there is passed over, and a column that is the whole key needs no
        // line.
        if (found == columns.end() || soleKey)
            return {};
        // Outside a key of its own the column may hold Null, and rows without a number cannot be
        // found by it, so they are counted for the line.
        const Result<QVariant> empty = scalar(m_connection, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NULL")
                                                                .arg(m_connection.dialect().quoted(m_table),
                                                                     m_connection.dialect().quoted(found->name)));
        if (!empty.ok())
            return empty.error();
        QString line = QStringLiteral("%1 is not the table's key").arg(columnName(found->name));
        if (!found->getsValueOfItsOwn())
            line += QStringLiteral(", and a new row gets no number in it");
        // Reads "(1 row has no number)" or "(3 rows have no number)"; with a count of 0 the part
        // is left out.
        if (const qint64 rows = empty.value().toLongLong(); rows > 0)
            line += QStringLiteral(" (%1 %2 no number)").arg(rows).arg(rows == 1 ? QStringLiteral("row has")
                                                                                  : QStringLiteral("rows have"));
        // A column that is numbered already needs to become the key, so the key remedy is asked
        // for; one without numbers gets the numbering remedy instead.
        line += QStringLiteral("; ") + (found->getsValueOfItsOwn() ? m_catalogue.keyRemedy(m_table, found->name)
                                                                  : m_catalogue.numberingRemedy(m_table, found->name, true));
        m_report.problems << line;
        return {};
    }

    Connection& m_connection;
    const ColumnCatalogue& m_catalogue;
    const TableSpec& m_spec;
    QString m_table;
    StoreCheckReport& m_report;
    // Empty until run() has read it; isKeyColumn() and checkAssignedKey() depend on it.
    TableShape m_shape;
    QList<Misfit> m_misfits;
};

Outcome checkPasswordRow(Connection& connection, StoreCheckReport& report)
{
    const QString table = QLatin1String(PasswordColumn::Table);
    // An empty record means that the table is not there, which is left without a line; counting
    // its rows would fail.
    if (connection.database().record(table).isEmpty())
        return {};
    const Result<QVariant> rows = scalar(connection, QStringLiteral("SELECT count(*) FROM %1").arg(connection.dialect().quoted(table)));
    if (!rows.ok())
        return rows.error();
    // Looks at the number of rows alone and does not read what they hold.
    if (rows.value().toLongLong() == 0)
        report.problems << QStringLiteral("security holds no password, so nobody can log on; set one with "
                                          "kelmora-admin reset-password");
    return {};
}
}  // namespace

Result<StoreCheckReport> StoreCheck::run(Connection& connection)
{
    StoreCheckReport report;
    // Made once for the database's dialect and lent to each table's check, so it has to live
    // through the whole loop.
    const std::unique_ptr<ColumnCatalogue> catalogue = ColumnCatalogue::of(connection.dialect());
    for (const TableSpec& spec : Schema::tables()) {
        TableStoreCheck table(connection, *catalogue, spec, report);
        // A problem does not end the loop, as it is text in the report; an error from the database
        // does, and the tables after it are not looked at.
        if (const Outcome checked = table.run(); !checked.ok())
            return checked.error();
    }
    if (const Outcome password = checkPasswordRow(connection, report); !password.ok())
        return password.error();
    return report;
}
