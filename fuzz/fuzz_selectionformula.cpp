// The selection formulas: any text is read or refused; a formula read and
// written back reads as itself; and its SQL, on each engine, holds only the
// quoted names of the table's columns, a parameter for every value, and
// fixed words.

#include "dialect.h"
#include "fuzzcheck.h"
#include "reportquery.h"
#include "selectionformula.h"
#include "selectionmatch.h"
#include "sqlcheck.h"

#include <QHash>

namespace {
void fieldsOf(const SelectionNode& node, QStringList& tables, QStringList& columns)
{
    if (node.type == SelectionNode::Type::Compare || node.type == SelectionNode::Type::Like) {
        tables << node.table;
        columns << node.column;
    }
    for (const SelectionNode& child : node.children)
        fieldsOf(child, tables, columns);
}

ColumnKind kindOf(const QString& column)
{
    static const ColumnKind kinds[] = {ColumnKind::Text, ColumnKind::Integer, ColumnKind::Amount, ColumnKind::Date,
                                       ColumnKind::Real};
    return kinds[qHash(column.toLower()) % 5];
}

// The parameters the SQL must hold: one per value, two where a number lies
// between two amounts and is compared by = or <>.
qsizetype valuesOf(const SelectionNode& node)
{
    if (node.type == SelectionNode::Type::Like)
        return 1;
    if (node.type == SelectionNode::Type::Compare) {
        const bool between = node.literalKind == SelectionNode::LiteralKind::Number
                             && kindOf(node.column) == ColumnKind::Amount
                             && ReportQuery::amountNeighbours(node.text).has_value();
        const bool both = node.op == SelectionNode::Operator::Equal || node.op == SelectionNode::Operator::NotEqual;
        return between && both ? 2 : 1;
    }
    qsizetype values = 0;
    for (const SelectionNode& child : node.children)
        values += valuesOf(child);
    return values;
}

void checkSql(const SelectionNode& node, const QString& formula)
{
    QStringList tables;
    QStringList columns;
    fieldsOf(node, tables, columns);
    TableDescription table;
    for (const QString& column : columns) {
        if (!table.names.contains(column, Qt::CaseInsensitive)) {
            table.names << column;
            table.kinds.push_back(kindOf(column));
        }
    }
    SqlAllowed allowed;
    allowed.words = {"AND", "OR", "NOT", "LIKE", "ESCAPE", "lower", "CAST", "AS", "NUMERIC", "DATE", "BIGINT",
                     "DOUBLE", "PRECISION", "TEXT"};
    allowed.likeEscape = true;
    for (const Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const auto dialect = Dialect::forEngine(engine);
        QVariantList binds;
        const Result<QString> sql = ReportQuery::condition(*dialect, tables.front(), table, node, binds);
        if (!sql.ok()) {
            FUZZ_CHECK(!sql.error().description.isEmpty(), formula);
            continue;
        }
        QString problem;
        const std::optional<SqlShape> shape = sqlShape(sql.value(), *dialect, allowed, problem);
        FUZZ_CHECK(shape, formula + QStringLiteral("\n") + sql.value() + QStringLiteral("\n") + problem);
        FUZZ_CHECK(shape->parameters == binds.size() && binds.size() == valuesOf(node),
                   formula + QStringLiteral("\n") + sql.value());
        for (const QString& name : shape->names)
            FUZZ_CHECK(table.names.contains(name), formula + QStringLiteral("\n") + sql.value());
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString formula = fuzzText(data, size);
    const auto parsed = SelectionFormula::parse(formula);
    if (!parsed.ok()) {
        FUZZ_CHECK(parsed.error().description.startsWith(QLatin1String("The selection formula cannot be read: at character ")),
                   formula + QStringLiteral("\n") + parsed.error().description);
        return 0;
    }
    if (!parsed.value())
        return 0;
    const SelectionNode& node = *parsed.value();

    // Written back, it reads as itself; the parentheses the writing adds
    // around each chain may take it past the depth limit, and only that.
    const QString written = SelectionFormula::text(node);
    const auto again = SelectionFormula::parse(written);
    if (again.ok())
        FUZZ_CHECK(again.value() && *again.value() == node, formula + QStringLiteral("\nwritten ") + written);
    else
        FUZZ_CHECK(again.error().description.contains(QLatin1String("are open at once")),
                   formula + QStringLiteral("\nwritten ") + written + QStringLiteral("\n") + again.error().description);

    checkSql(node, formula);
    if (node.type == SelectionNode::Type::Like)
        (void)SelectionMatch::likeMatches(formula, node.text);
    return 0;
}
