// The report-query grammar: any text is refused with its place or becomes a
// statement, on each engine, of one shop table other than security whose
// SQL holds only quoted names, parameters for its texts and dates, bare
// numbers and fixed words; every name after the table is one of the table's
// columns or a name the select list gives.

#include "dialect.h"
#include "fuzzcheck.h"
#include "reportquerygrammar.h"
#include "schema.h"
#include "sqlcheck.h"

namespace {
// The columns of the shop's own schema, as its database names them.
Result<QStringList> schemaColumns(const QString& table)
{
    QStringList names;
    if (const TableSpec* spec = Schema::table(table)) {
        for (const ColumnSpec& column : spec->columns)
            names << QLatin1String(column.name);
    }
    return names;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString query = fuzzText(data, size);
    SqlAllowed allowed;
    allowed.words = {"SELECT", "FROM", "WHERE", "ORDER", "BY", "AND", "OR", "NOT", "BETWEEN", "LIKE", "IS", "NULL",
                     "IN", "AS", "ASC", "DESC", "CAST", "NUMERIC", "DATE", "BIGINT", "DOUBLE", "PRECISION", "TEXT"};
    for (const QString& function : ReportQueryGrammar::functions())
        allowed.words << function;
    allowed.numbers = true;
    for (const Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const auto dialect = Dialect::forEngine(engine);
        const Result<BoundStatement> statement = ReportQueryGrammar::translate(query, *dialect, schemaColumns);
        if (!statement.ok()) {
            FUZZ_CHECK(statement.error().description.startsWith(QLatin1String("The report query cannot be used: at character "))
                           || statement.error().description.endsWith(QLatin1String("it is empty.")),
                       query + QStringLiteral("\n") + statement.error().description);
            continue;
        }
        const QString& sql = statement.value().sql;
        FUZZ_CHECK(QStringList({"customer", "emp", "monthly_expend"}).contains(statement.value().table), query);
        FUZZ_CHECK(sql.startsWith(QLatin1String("SELECT ")), sql);
        FUZZ_CHECK(sql.contains(QStringLiteral(" FROM ") + dialect->quoted(statement.value().table)), sql);
        QString problem;
        const std::optional<SqlShape> shape = sqlShape(sql, *dialect, allowed, problem);
        FUZZ_CHECK(shape, query + QStringLiteral("\n") + sql + QStringLiteral("\n") + problem);
        FUZZ_CHECK(shape->parameters == statement.value().binds.size(), query + QStringLiteral("\n") + sql);
        FUZZ_CHECK(shape->words.value("SELECT") == 1 && shape->words.value("FROM") == 1, sql);
        const QString from = QStringLiteral(" FROM ") + dialect->quoted(statement.value().table);
        const qsizetype fromAt = sql.indexOf(from);
        const std::optional<SqlShape> selected = sqlShape(sql.first(fromAt), *dialect, allowed, problem);
        const std::optional<SqlShape> after = sqlShape(sql.sliced(fromAt + from.size()), *dialect, allowed, problem);
        FUZZ_CHECK(selected && after, sql);
        const QStringList columns = schemaColumns(statement.value().table).value();
        for (const QString& name : after->names)
            FUZZ_CHECK(columns.contains(name) || selected->names.contains(name, Qt::CaseInsensitive),
                       query + QStringLiteral("\n") + sql);
        // Read again, the same statement.
        const Result<BoundStatement> again = ReportQueryGrammar::translate(query, *dialect, schemaColumns);
        FUZZ_CHECK(again.ok() && again.value().sql == sql && again.value().binds == statement.value().binds, query);
    }
    return 0;
}
