#include "rowcopy.h"

#include "connection.h"
#include "dialect.h"
#include "sqlfailure.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

Result<qint64> RowCopy::copy(Connection& from, Connection& to, const QString& table,
                             const std::vector<TableRows::Column>& columns, InexactValue inexact,
                             const Progress& progress)
{
    QStringList names;
    QStringList markers;
    for (const TableRows::Column& column : columns) {
        names << to.dialect().quoted(column.name);
        markers << to.dialect().parameter(column.kind);
    }
    QSqlQuery insert(to.database());
    if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(to.dialect().quoted(table), names.join(QLatin1String(", ")),
                                 markers.join(QLatin1String(", ")))))
        return sqlFailure(insert.lastError());
    qint64 copied = 0;
    const Outcome read = TableRows::forEach(from, table, columns, [&](const std::vector<FieldValue>& row) -> Outcome {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (const Outcome exact = to.dialect().keepsExactly(row[i]); !exact.ok()) {
                if (inexact == InexactValue::AsTheEngineSaysIt)
                    return exact;
                return DataError{exact.error().number, QStringLiteral("The table %1, column %2: %3")
                                                           .arg(table, columns[i].name, exact.error().description)};
            }
            insert.bindValue(int(i), ValueConversion::toParameter(row[i]));
        }
        if (!insert.exec())
            return sqlFailure(insert.lastError());
        if (++copied % RowsPerProgress == 0 && progress)
            progress(copied);
        return {};
    });
    if (!read.ok())
        return read.error();
    if (progress)
        progress(copied);
    // Set inside the transaction, from the rows it wrote. PostgreSQL does not
    // undo a setval when the transaction is rolled back: a copy undone leaves
    // the sequence past numbers that no row holds (a gap, nothing worse), and
    // the next copy sets it from its own rows. Set after the commit instead,
    // a copy kept could be left with a sequence behind its receipt numbers.
    for (const TableRows::Column& column : columns) {
        if (column.kind != ColumnKind::Integer)
            continue;  // only whole numbers are numbered by a sequence
        const QString advance = to.dialect().advanceSequenceStatement(table, column.name);
        if (advance.isEmpty())
            continue;
        QSqlQuery query(to.database());
        if (!query.exec(advance))
            return sqlFailure(query.lastError());
    }
    return copied;
}
