#include "rowcopy.h"

#include "connection.h"
#include "dialect.h"
#include "sqlfailure.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <algorithm>

namespace {
// Rows go to the target many to a statement: a server's round trip costs far
// more than a row. Where the engine takes each column's values as one
// parameter, a statement carries many thousands of rows; otherwise each
// value is a parameter of its own, and psqlODBC loses its place in the
// server's answer that describes a statement's parameters once it is large
// ("lost synchronization with server": seen at 9,000 parameters, never at
// 6,000), well below SQLite's limit (32766).
constexpr qsizetype RowsPerColumnsStatement = 20000;
constexpr qsizetype MostRowsPerStatement = 1000;
constexpr qsizetype MostParametersPerStatement = 6000;

// The rows of one table written in statements of many rows each, every
// value exactly as a row's own insert would bind it.
class BatchedInsert {
public:
    BatchedInsert(Connection& to, const QString& table, const std::vector<TableRows::Column>& columns)
        : m_to(to), m_table(table), m_columns(columns), m_full(to.database())
    {
        std::vector<std::pair<QString, ColumnKind>> named;
        for (const TableRows::Column& column : columns)
            named.emplace_back(column.name, column.kind);
        m_columnsStatement = to.dialect().insertFromColumnsStatement(table, named);
        const qsizetype columnCount = std::max<qsizetype>(1, qsizetype(columns.size()));
        m_rowsPerStatement = !m_columnsStatement.isEmpty()
                                 ? RowsPerColumnsStatement
                                 : std::max<qsizetype>(1, std::min(MostRowsPerStatement, MostParametersPerStatement / columnCount));
        m_kept.resize(columns.size());
        for (std::vector<FieldValue>& column : m_kept)
            column.reserve(std::size_t(m_rowsPerStatement));
    }

    // Keeps the row; a statement's worth of rows is written at once.
    Outcome add(const std::vector<FieldValue>& row)
    {
        for (std::size_t i = 0; i < row.size() && i < m_kept.size(); ++i)
            m_kept[i].push_back(row[i]);
        if (++m_rows < m_rowsPerStatement)
            return {};
        if (!m_fullPrepared) {
            if (!m_full.prepare(statementOf(m_rowsPerStatement)))
                return sqlFailure(m_full.lastError());
            m_fullPrepared = true;
        }
        return write(m_full);
    }

    // Writes the rows kept, fewer than a statement's worth.
    Outcome finish()
    {
        if (m_rows == 0)
            return {};
        QSqlQuery rest(m_to.database());
        if (!rest.prepare(statementOf(m_rows)))
            return sqlFailure(rest.lastError());
        return write(rest);
    }

private:
    QString statementOf(qsizetype rows) const
    {
        if (!m_columnsStatement.isEmpty())
            return m_columnsStatement;
        QStringList names;
        QStringList markers;
        for (const TableRows::Column& column : m_columns) {
            names << m_to.dialect().quoted(column.name);
            markers << m_to.dialect().parameter(column.kind);
        }
        const QString row = QLatin1Char('(') + markers.join(QLatin1String(", ")) + QLatin1Char(')');
        QStringList rowsMarkers;
        for (qsizetype i = 0; i < rows; ++i)
            rowsMarkers << row;
        return QStringLiteral("insert into %1 (%2) values %3")
            .arg(m_to.dialect().quoted(m_table), names.join(QLatin1String(", ")), rowsMarkers.join(QLatin1String(", ")));
    }

    Outcome write(QSqlQuery& insert)
    {
        if (!m_columnsStatement.isEmpty()) {
            for (std::size_t column = 0; column < m_kept.size(); ++column)
                insert.bindValue(int(column), m_to.dialect().columnValues(m_kept[column]));
        } else {
            int at = 0;
            for (qsizetype row = 0; row < m_rows; ++row) {
                for (const std::vector<FieldValue>& column : m_kept)
                    insert.bindValue(at++, ValueConversion::toParameter(column[std::size_t(row)]));
            }
        }
        const bool done = insert.exec();
        for (std::vector<FieldValue>& column : m_kept)
            column.clear();
        m_rows = 0;
        if (!done)
            return sqlFailure(insert.lastError());
        return {};
    }

    Connection& m_to;
    QString m_table;
    std::vector<TableRows::Column> m_columns;
    QString m_columnsStatement;
    qsizetype m_rowsPerStatement = 1;
    QSqlQuery m_full;
    bool m_fullPrepared = false;
    std::vector<std::vector<FieldValue>> m_kept;  // the rows kept, a column at a time
    qsizetype m_rows = 0;
};
}  // namespace

Result<qint64> RowCopy::copy(Connection& from, Connection& to, const QString& table,
                             const std::vector<TableRows::Column>& columns, InexactValue inexact,
                             const Progress& progress)
{
    BatchedInsert insert(to, table, columns);
    qint64 copied = 0;
    const Outcome read = TableRows::forEach(from, table, columns, [&](const std::vector<FieldValue>& row) -> Outcome {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (const Outcome exact = to.dialect().keepsExactly(row[i]); !exact.ok()) {
                if (inexact == InexactValue::AsTheEngineSaysIt)
                    return exact;
                return DataError{exact.error().number, QStringLiteral("The table %1, column %2: %3")
                                                           .arg(table, columns[i].name, exact.error().description)};
            }
        }
        if (const Outcome added = insert.add(row); !added.ok())
            return added;
        if (++copied % RowsPerProgress == 0 && progress)
            progress(copied);
        return {};
    });
    if (!read.ok())
        return read.error();
    if (const Outcome written = insert.finish(); !written.ok())
        return written.error();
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
