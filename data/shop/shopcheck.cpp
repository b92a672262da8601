/*
 * Compares the tables and columns of an open database with the schema and collects every gap in
 * one report, so that all of them show at once. run fills the report, and problems() turns it into
 * lines, from which usable() follows. privacyWarnings stands apart and looks only at file
 * permissions.
 */
#include "shopcheck.h"

#include "schema.h"

#include <QFileInfo>

namespace {
constexpr QFileDevice::Permissions OthersMayRead = QFileDevice::ReadGroup | QFileDevice::ReadOther;
}  // namespace

bool ShopCheckReport::usable() const
{
    return problems().isEmpty();
}

QStringList ShopCheckReport::problems() const
{
    QStringList lines;
    for (const TableCheck& table : tables) {
        if (!table.exists) {
            lines << QStringLiteral("missing table %1").arg(table.table);
            // A missing table gives one line; its columns are not listed besides.
            continue;
        }
        for (const QString& column : table.missingColumns)
            lines << QStringLiteral("missing column %1.%2").arg(table.table, column);
    }
    if (password && password->tooNarrow())
        lines << password->description() + QStringLiteral("; widen it with kelmora-admin widen-password");
    return lines;
}

Result<ShopCheckReport> ShopCheck::run(Connection& connection)
{
    ShopCheckReport report;
    for (const TableSpec& spec : Schema::tables()) {
        const QString name = QLatin1String(spec.name);
        const Result<TableShape> shape = TableShapes::read(connection, name);
        // Only a failed read ends the run with an error; a missing table is a finding.
        if (!shape.ok())
            return shape.error();
        TableCheck table{name, shape.value().exists, {}, shape.value().identity};
        if (table.exists) {
            for (const ColumnSpec& column : spec.columns) {
                if (!shape.value().hasColumn(QLatin1String(column.name)))
                    table.missingColumns << QLatin1String(column.name);
            }
        }
        report.tables << table;
    }
    // A failed read leaves the width unset instead of failing the run, and problems() then says
    // nothing of it.
    if (const Result<PasswordColumnWidth> width = PasswordColumn::read(connection); width.ok())
        report.password = width.value();
    return report;
}

QStringList ShopCheck::privacyWarnings(const QString& databaseFile)
{
    QStringList warnings;
    for (const QString& path : {databaseFile, databaseFile + QStringLiteral("-wal")}) {
        const QFileInfo file(path);
        // Either bit is enough: mode 0640 gives a warning, 0600 none.
        if (!file.exists() || !(file.permissions() & OthersMayRead))
            continue;
        warnings << QStringLiteral("%1 can be read by other users of this computer; make it the owner's alone "
                                   "with: chmod 600 %1")
                        .arg(file.absoluteFilePath());
    }
    return warnings;
}
