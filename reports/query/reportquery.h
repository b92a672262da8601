#pragma once

#include "columnstore.h"
#include "dataerror.h"
#include "fieldvalue.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

class Connection;

// A report's row selection as a tree, built by the report engine's formula
// reader and turned into SQL here, every value as a bound parameter.
struct SelectionNode {
    enum class Type { Compare, Like, Not, And, Or };
    enum class Operator { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual };
    enum class LiteralKind { Text, Number, Date };

    Type type = Type::Compare;
    // Compare and Like: the field and the value it is compared with.
    QString table;
    QString column;
    Operator op = Operator::Equal;
    LiteralKind literalKind = LiteralKind::Text;
    QString text;  // Text: the text; Number: C form ("12", "-1.5"); Like: the pattern with * and ?
    QDate date;
    // Not: one child; And, Or: two.
    std::vector<SelectionNode> children;

    friend bool operator==(const SelectionNode&, const SelectionNode&) = default;
};

// A statement ready to run: SQL text with "?" markers and their values.
struct BoundStatement {
    QString sql;
    QVariantList binds;
    QString table;  // the table the statement reads from
};

// The rows a report covers, converted to the data layer's values and held
// by column, as compactly as a record set holds its table; a selection the
// program decides keeps some of them.
struct ReportRows {
    QStringList columns;
    std::vector<ColumnKind> kinds;
    BoundStatement statement;  // what was sent, for people and tests

    ReportRows() = default;
    // Rows read by column (one store per column, in order), all of them kept.
    ReportRows(QStringList names, std::vector<ColumnKind> columnKinds, std::vector<ColumnStore> stores);

    std::size_t size() const { return m_kept.size(); }
    bool empty() const { return m_kept.empty(); }
    FieldValue value(std::size_t row, int column) const { return m_stores[std::size_t(column)].value(m_kept[row]); }
    std::vector<FieldValue> row(std::size_t row) const;
    // A column's values and where a kept row stands among them, for readers
    // that go through every row.
    const ColumnStore& store(int column) const { return m_stores[std::size_t(column)]; }
    std::size_t storedRow(std::size_t row) const { return m_kept[row]; }

    // A row the program adds, its values in the order of the columns.
    void appendRow(const std::vector<FieldValue>& values);
    // A column the program adds after the others, a value for each row.
    void addColumn(const QString& name, ColumnKind kind, const std::vector<FieldValue>& values);
    // Keeps the rows for which keep(row) holds, in their order.
    template <typename Keep>
    void keepOnly(Keep keep)
    {
        std::vector<quint32> kept;
        for (std::size_t row = 0; row < m_kept.size(); ++row) {
            if (keep(row))
                kept.push_back(m_kept[row]);
        }
        m_kept = std::move(kept);
    }

    int columnIndex(const QString& name) const;  // -1 when absent; letter case ignored

private:
    std::vector<ColumnStore> m_stores;
    std::vector<quint32> m_kept;  // the stored rows the report covers, in order
};

namespace ReportQuery {
// Turns a report query into a statement. The query is one select statement:
// no ";", no comments, no "?" markers. Its #MM/DD/YYYY# dates and its
// 'quoted texts' become bound parameters; a date that does not exist is
// refused. The selection, when given, narrows the query's rows: its fields
// must name the query's table and one of that table's columns, as the
// database describes it; a text is compared with text columns only, a date
// with date columns, a number with numeric ones; like takes text columns.
// "like" ignores letter case (as the record set's filter does); * stands for
// any run of characters and ? for one.
Result<BoundStatement> build(Connection& connection, const QString& query, const SelectionNode* selection);

// Runs build()'s statement and reads every row it returns.
Result<ReportRows> read(Connection& connection, const QString& query, const SelectionNode* selection);
}  // namespace ReportQuery
