/*
 * Reads a shop database and reports what would keep the program from working with it.
 * ShopCheck::run goes through Schema::tables(), takes each table's shape, notes absent columns
 * and, when asked, has countUnreadable stream the stored values; the report then turns these
 * findings into lines without going back to the database. An error while reading a shape or
 * counting values ends the run, whereas a missing table or column is a finding inside the report.
 * The search for foreign objects and the file permission warnings are separate calls that share
 * nothing with run.
 */
#include "shopcheck.h"

#include "connection.h"
#include "dialect.h"
#include "odbcblockreader.h"
#include "schema.h"
#include "sqlfailure.h"
#include "streamingconnection.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Tested with a bitwise and, so either bit alone is enough for a warning.
constexpr QFileDevice::Permissions OthersMayRead = QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Text leaves the switch for the last return, which also serves as the answer the compiler needs
// after it.
QString kindName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer:
        return QStringLiteral("a whole number");
    case ColumnKind::Amount:
        return QStringLiteral("an amount");
    case ColumnKind::Date:
        return QStringLiteral("a date");
    case ColumnKind::Real:
        return QStringLiteral("a number");
    case ColumnKind::Text:
        break;
    }
    return QStringLiteral("a text");
}

// Every row of the table's columns of other kinds than text, block by block
// as a record set reads them, counting the values kept as unreadable.
Outcome countUnreadable(Connection& connection, const TableSpec& spec, const TableShape& shape, TableCheck& table)
{
    // The select list and table.unreadable grow together, one entry each per column found, so that
    // position c in a block's stores is also position c in the counts. Adding to one without the
    // other would credit counts to the wrong column.
    const Dialect& dialect = connection.dialect();
    QStringList selected;
    for (const ColumnSpec& column : spec.columns) {
        if (column.kind == ColumnKind::Text)
            continue;
        for (const QString& name : shape.columns) {
            if (name.compare(QLatin1String(column.name), Qt::CaseInsensitive) == 0) {
                // The name is quoted as the database spells it, since a quoted name can be
                // case-sensitive; the report keeps the program's spelling.
                selected << dialect.quoted(name);
                table.unreadable << UnreadableValues{QLatin1String(column.name), column.kind, 0};
            }
        }
    }
    // A table with nothing but text columns has nothing to count, and an empty select list would
    // be no valid statement.
    if (selected.isEmpty())
        return {};
    const QString statement = QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QLatin1String(", ")), table.table);
    OdbcBlockReader::Options options;
    // The program's kind goes before the driver's, because the question is whether a value reads
    // as the program expects. The driver's kind stands in only for a column the spec does not
    // know.
    options.kindOf = [&spec](const QString& name, ColumnKind driverKind) {
        const ColumnSpec* column = spec.column(name);
        return column ? column->kind : driverKind;
    };
    options.utf8 = dialect.readPlan().textsAsUtf8;
    options.keepUnreadable = true;
    options.numbersAndDatesAsText = dialect.readPlan().columnsHoldAnyValue;
    const OdbcBlockReader::Execute execute = [&](QSqlQuery& query) {
        return query.exec(statement) ? Outcome() : Outcome(sqlFailure(query.lastError()));
    };
    // Adds the block's unreadable values to the totals, then empties each store, so that neither
    // the rows nor their counts carry over into the next block.
    const OdbcBlockReader::BlockDone count = [&table](OdbcBlockReader::Stores& stores) {
        for (std::size_t c = 0; c < stores.size(); ++c) {
            table.unreadable[qsizetype(c)].count += qint64(stores[c].unreadableCount());
            stores[c].truncate(0);
        }
        return Outcome();
    };
    // The connection the check was given may hold a whole result at once
    // (the SQLite driver without its step interface does), which a table of
    // millions of rows does not fit; the rows are read on one that streams.
    StreamingConnection streaming(connection.database().connectionName(), dialect.readPlan().streamingOptions);
    if (const Outcome opened = streaming.opened(); !opened.ok())
        return opened;
    // The last callback sets the totals back to zero, so that rows already counted are not counted
    // twice should the read begin again.
    return OdbcBlockReader::stream(streaming.database(), execute, options, count, [&table] {
        for (UnreadableValues& column : table.unreadable)
            column.count = 0;
    });
}
}  // namespace

// Unreadable values do not enter into this: a database that has them is still usable.
bool ShopCheckReport::usable() const
{
    return problems().isEmpty();
}

QStringList ShopCheckReport::problems() const
{
    QStringList lines;
    for (const TableCheck& table : tables) {
        // A missing table gets a single line; its columns are not listed one by one.
        if (!table.exists) {
            lines << QStringLiteral("missing table %1").arg(table.table);
            continue;
        }
        for (const QString& column : table.missingColumns)
            lines << QStringLiteral("missing column %1.%2").arg(table.table, column);
    }
    if (password && password->tooNarrow())
        lines << password->description() + QStringLiteral("; widen it with kelmora-admin widen-password");
    return lines;
}

QStringList ShopCheckReport::unreadableValueLines() const
{
    QStringList lines;
    for (const TableCheck& table : tables) {
        for (const UnreadableValues& column : table.unreadable) {
            // A column that was read without a bad value stays in the list with a count of 0 and
            // gets no line.
            if (column.count == 0)
                continue;
            lines << QStringLiteral("%1.%2: %3 stored %4 not read as %5")
                         .arg(table.table, column.column)
                         .arg(column.count)
                         .arg(column.count == 1 ? QStringLiteral("value does") : QStringLiteral("values do"),
                              kindName(column.kind));
        }
    }
    if (lines.isEmpty())
        lines << QStringLiteral("Every stored value reads as its column's kind.");
    return lines;
}

Result<ShopCheckReport> ShopCheck::run(Connection& connection, StoredValues values)
{
    ShopCheckReport report;
    for (const TableSpec& spec : Schema::tables()) {
        const QString name = QLatin1String(spec.name);
        const Result<TableShape> shape = TableShapes::read(connection, name);
        if (!shape.ok())
            return shape.error();
        // The braces fill TableCheck in the order its fields are declared, so a field moved or
        // inserted there changes what these values mean.
        TableCheck table{name, shape.value().exists, {}, shape.value().identity, {}};
        if (table.exists) {
            for (const ColumnSpec& column : spec.columns) {
                if (!shape.value().hasColumn(QLatin1String(column.name)))
                    table.missingColumns << QLatin1String(column.name);
            }
            // Comes after the existence test because the count selects from the table itself,
            // which would fail on an absent one.
            if (values == StoredValues::Counted) {
                if (const Outcome counted = countUnreadable(connection, spec, shape.value(), table); !counted.ok())
                    return counted.error();
            }
        }
        report.tables << table;
    }
    // A failed read here does not fail the check: password stays unset, and problems() then says
    // nothing about its width.
    if (const Result<PasswordColumnWidth> width = PasswordColumn::read(connection); width.ok())
        report.password = width.value();
    return report;
}

QStringList ShopCheck::privacyWarnings(const QString& databaseFile)
{
    QStringList warnings;
    // With SQLite in write-ahead mode, recent changes can sit in the -wal file before they reach
    // the database, so its permissions matter as much. A file that does not exist gives no
    // warning.
    for (const QString& path : {databaseFile, databaseFile + QStringLiteral("-wal")}) {
        const QFileInfo file(path);
        if (!file.exists() || !(file.permissions() & OthersMayRead))
            continue;
        warnings << QStringLiteral("%1 can be read by other users of this computer; make it the owner's alone "
                                   "with: chmod 600 %1")
                        .arg(file.absoluteFilePath());
    }
    return warnings;
}

bool ForeignObject::acceptableByName() const
{
    return kind == QLatin1String("trigger") || kind == QLatin1String("rule");
}

QString ForeignObject::problem() const
{
    // One arg call with all three texts fills the places in a single pass, so a name that itself
    // contains %1 is not filled in again.
    if (acceptableByName())
        return QStringLiteral("%1 %2 on %3: the database runs statements of its own whenever the program changes %3; "
                              "drop it, or keep it with --allow-trigger %2 if the shop made it")
            .arg(kind, name, table);
    if (kind == QLatin1String("virtual table"))
        return QStringLiteral("virtual table %1: a table made by a module of the engine, which the shop's tables do "
                              "not need; drop it")
            .arg(name);
    // What remains here are kinds such as a view or a foreign table, which stand where a table
    // should.
    return QStringLiteral("%1 is a %2, not a table: the program would read and write through it").arg(name, kind);
}

Result<QList<ForeignObject>> ShopCheck::foreignObjects(Connection& connection, const QStringList& accepted)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // Whatever the dialect, the statement has to give kind, name and table in this order, as the
    // rows are read by position.
    if (!query.exec(connection.dialect().actingObjectsStatement()))
        return sqlFailure(query.lastError());
    QStringList shopTables;
    for (const TableSpec& spec : Schema::tables())
        shopTables << QLatin1String(spec.name);
    QList<ForeignObject> objects;
    while (query.next()) {
        const ForeignObject object{query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
        // The accepted names count for triggers and rules only: a view called emp is still
        // reported when emp is in the list.
        if (object.acceptableByName() && accepted.contains(object.name, Qt::CaseInsensitive))
            continue;
        // A view of another name is never read: the program names its tables.
        const bool takesATablesPlace = object.kind != QLatin1String("virtual table") && !object.acceptableByName();
        if (takesATablesPlace && !shopTables.contains(object.name, Qt::CaseInsensitive))
            continue;
        objects << object;
    }
    // next() returns false at the end of the rows and on an error alike. Without this test a read
    // that broke off would pass for a complete, perhaps empty, list.
    if (query.lastError().isValid())
        return sqlFailure(query.lastError());
    return objects;
}

QStringList ShopCheck::problemsOf(const QList<ForeignObject>& objects)
{
    QStringList lines;
    for (const ForeignObject& object : objects)
        lines << object.problem();
    return lines;
}
