#pragma once

#include "boundstatement.h"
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

// The rows a report covers, converted to the data layer's values.
struct ReportRows {
    QStringList columns;
    std::vector<ColumnKind> kinds;
    std::vector<std::vector<FieldValue>> rows;
    BoundStatement statement;  // what was sent, for people and tests

    int columnIndex(const QString& name) const;  // -1 when absent; letter case ignored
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
// #MM/DD/YYYY# dates and 'quoted texts' become bound parameters. The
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
