#pragma once

#include "boundstatement.h"
#include "columnstore.h"
#include "dataerror.h"
#include "fieldvalue.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <utility>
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
    // Not: one child; And, Or: two or more, in the order written (a chain
    // is one node however long, so that nothing walks it level by level).
    std::vector<SelectionNode> children;

    friend bool operator==(const SelectionNode&, const SelectionNode&) = default;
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

// A table's columns as the database describes them, with their kinds.
struct TableDescription {
    QStringList names;
    std::vector<ColumnKind> kinds;
};

class Dialect;

namespace ReportQuery {
// The selection as a condition on the table's columns: names quoted, every
// value appended to binds and marked by a parameter. Refused when a field
// is not a column of the table or a value not of its column's kind.
Result<QString> condition(const Dialect& dialect, const QString& table, const TableDescription& columns,
                          const SelectionNode& selection, QVariantList& binds);

// The two neighbouring amounts that a number in C form ("-1.23456") lies
// strictly between, when it has more decimals than an amount keeps; nothing
// when it is an amount, or lies beyond them.
std::optional<std::pair<Amount, Amount>> amountNeighbours(const QString& number);

// Turns a report query into a statement. The query is read by the report
// query grammar (reportquerygrammar.h), which refuses every other form: its
// #MM/DD/YYYY# dates and 'quoted texts' become bound parameters, and every
// column it names must be one of its table's, as the database describes the
// table (read once for the query and the selection). The
// selection, when given, narrows the query's rows: its fields
// must name the query's table and one of that table's columns, as the
// database describes it; a text is compared with text columns only, a date
// with date columns, a number with numeric ones; like takes text columns.
// "like" ignores letter case (as the record set's filter does); * stands for
// any run of characters and ? for one.
Result<BoundStatement> build(Connection& connection, const QString& query, const SelectionNode* selection);

// Runs build()'s statement and reads every row it returns.
Result<ReportRows> read(Connection& connection, const QString& query, const SelectionNode* selection);
}  // namespace ReportQuery
