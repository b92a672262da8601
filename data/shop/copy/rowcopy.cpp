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
// more than a row, and one statement of a thousand rows costs about what one
// of a single row does. psqlODBC loses its place in the server's answer
// that describes a statement's parameters once it is large ("lost
// synchronization with server": seen at 9,000 parameters, never at 6,000),
// well below SQLite's limit (32766).
constexpr qsizetype MostRowsPerStatement = 1000;
constexpr qsizetype MostParametersPerStatement = 6000;

// The rows of one table written in statements of many rows each, every
// value bound as a parameter exactly as a row's own insert binds it.
class BatchedInsert {
public:
    BatchedInsert(Connection& to, const QString& table, const std::vector<TableRows::Column>& columns)
        : m_to(to), m_columnCount(qsizetype(columns.size())),
          m_rowsPerStatement(std::max<qsizetype>(1, std::min(MostRowsPerStatement,
                                                             MostParametersPerStatement / std::max<qsizetype>(1, m_columnCount)))),
          m_full(to.database())
    {
        QStringList names;
        QStringList markers;
        for (const TableRows::Column& column : columns) {
            names << to.dialect().quoted(column.name);
            markers << to.dialect().parameter(column.kind);
        }
        m_head = QStringLiteral("insert into %1 (%2) values ")
                     .arg(to.dialect().quoted(table), names.join(QLatin1String(", ")));
        m_rowMarkers = QLatin1Char('(') + markers.join(QLatin1String(", ")) + QLatin1Char(')');
        m_values.reserve(m_rowsPerStatement * m_columnCount);
    }

    // Keeps the row; a statement's worth of rows is written at once.
    Outcome add(const std::vector<FieldValue>& row)
    {
        for (const FieldValue& value : row)
            m_values << ValueConversion::toParameter(value);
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
        QString statement = m_head;
        statement.reserve(m_head.size() + rows * (m_rowMarkers.size() + 2));
        for (qsizetype row = 0; row < rows; ++row) {
            if (row > 0)
                statement += QLatin1String(", ");
            statement += m_rowMarkers;
        }
        return statement;
    }

    Outcome write(QSqlQuery& insert)
    {
        for (qsizetype i = 0; i < m_values.size(); ++i)
            insert.bindValue(int(i), m_values.at(i));
        const bool done = insert.exec();
        m_values.clear();
        m_rows = 0;
        if (!done)
            return sqlFailure(insert.lastError());
        return {};
    }

    Connection& m_to;
    qsizetype m_columnCount;
    qsizetype m_rowsPerStatement;
    QString m_head;
    QString m_rowMarkers;
    QSqlQuery m_full;
    bool m_fullPrepared = false;
    QVariantList m_values;  // the rows kept, one after another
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
