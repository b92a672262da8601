/*
 * Turns a report's query and an optional selection tree into one SQL statement with bound values,
 * runs it and returns the rows as column stores. ReportQuery::read calls build, which has the
 * grammar translate the query and lets SelectionWriter append the selection as an outer where
 * clause. A plain read of one whole table then goes through TableReader, while other statements
 * stream over a connection of their own. The literals of a selection reach the SQL only as
 * parameters, so the list of binds must stay in the order of the markers in the text. ReportRows
 * holds the result and reaches its stored rows through a list of row numbers.
 */
#include "reportquery.h"

#include "connection.h"
#include "dialect.h"
#include "odbcblockreader.h"
#include "reportquerygrammar.h"
#include "tablereader.h"
#include "tableshape.h"
#include "schema.h"
#include "sqlfailure.h"
#include "streamingconnection.h"
#include "valueconversion.h"
#include "valuerules.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <optional>

namespace {

// The schema's kind for a column wins over the driver's type, which counts only for a table or
// column the schema does not describe; spec may be null.
ColumnKind kindOf(const TableSpec* spec, const QSqlField& field)
{
    const ColumnSpec* column = spec ? spec->column(field.name()) : nullptr;
    return column ? column->kind : ValueConversion::kindOfDriverType(field.metaType());
}

// names and kinds run in parallel: kinds[i] belongs to names[i], and SelectionWriter indexes both
// with one number. A table for which the driver returns an empty record gives empty lists, which
// build reports as a missing table.
TableDescription columnsOf(QSqlDatabase& database, const QString& table)
{
    const TableSpec* spec = Schema::table(table);
    const QSqlRecord record = database.record(table);
    TableDescription columns;
    for (int i = 0; i < record.count(); ++i) {
        columns.names << record.fieldName(i);
        columns.kinds.push_back(kindOf(spec, record.field(i)));
    }
    return columns;
}

QString fieldName(const SelectionNode& node)
{
    return QStringLiteral("{%1.%2}").arg(node.table, node.column);
}

// Completes the sentence "The field ... holds ..." in the type errors, so each text carries its
// article. The three numeric kinds share one wording.
const char* kindName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text:
        return "a text";
    case ColumnKind::Date:
        return "a date";
    case ColumnKind::Integer:
    case ColumnKind::Amount:
    case ColumnKind::Real:
        break;
    }
    return "a number";
}

bool isNumeric(ColumnKind kind)
{
    return kind == ColumnKind::Integer || kind == ColumnKind::Amount || kind == ColumnKind::Real;
}

// SQL LIKE with "\" as its escape: the pattern's own % _ and \ match
// themselves, * and ? are the wildcards.
QString likePattern(const QString& pattern)
{
    // Example: "A_1*" becomes "A\_1%", where the underscore matches only itself and the star
    // matches any run of characters. The statement must name the backslash in its ESCAPE clause,
    // as like() does, or the added backslashes would not be read as escapes on every database.
    QString sql;
    for (const QChar character : pattern) {
        if (character == u'*')
            sql += u'%';
        else if (character == u'?')
            sql += u'_';
        else if (character == u'%' || character == u'_' || character == u'\\')
            sql += u'\\' + QString(character);
        else
            sql += character;
    }
    return sql;
}

// The blanks around each operator are part of the text, because comparison() joins column,
// operator and marker without adding its own.
const char* operatorText(SelectionNode::Operator op)
{
    switch (op) {
    case SelectionNode::Operator::Equal:
        return " = ";
    case SelectionNode::Operator::NotEqual:
        return " <> ";
    case SelectionNode::Operator::Less:
        return " < ";
    case SelectionNode::Operator::Greater:
        return " > ";
    case SelectionNode::Operator::LessOrEqual:
        return " <= ";
    case SelectionNode::Operator::GreaterOrEqual:
        break;
    }
    return " >= ";
}

// The value of a number compared with a numeric column, bound in the
// column's own kind where it fits it.
std::pair<ColumnKind, FieldValue> numberParameter(const QString& number, ColumnKind columnKind)
{
    // Example: "12" against an Integer column is bound as an integer, but "12.5" is not whole and
    // is bound as a real, so that a comparison such as "> 12.5" keeps its fraction.
    bool whole = false;
    const qint64 integer = number.toLongLong(&whole);
    if (whole && columnKind == ColumnKind::Integer)
        return {ColumnKind::Integer, FieldValue::integer(integer)};
    // A number that cannot be read as an amount falls through to a real instead of failing the
    // comparison.
    if (columnKind == ColumnKind::Amount) {
        const Result<Amount> amount = Amount::fromDecimalText(number);
        if (amount.ok())
            return {ColumnKind::Amount, FieldValue::amount(amount.value())};
    }
    return {ColumnKind::Real, FieldValue::real(number.toDouble())};
}

// SQLite nests a chain of "or" one level deeper per operator and refuses an
// expression more than 1000 deep; a long chain goes in groups of this many,
// and groups of groups, which keeps both that depth and the parser's stack
// small for any length.
constexpr qsizetype ChainGroup = 16;

// Joins parts that all use the same joiner; grouping them does not change the result, since AND
// and OR are associative. The text returned has no parentheses around it, so a caller that sets it
// beside a tighter operator must add them.
QString chainText(QStringList parts, QLatin1StringView joiner)
{
    // Each pass divides the number of parts by up to 16. Example: 300 conditions become 19 groups,
    // then 2 (of 16 and 3), which are joined at the end. With 16 parts or fewer the loop does not
    // run.
    while (parts.size() > ChainGroup) {
        QStringList groups;
        for (qsizetype first = 0; first < parts.size(); first += ChainGroup) {
            const QStringList group = parts.mid(first, ChainGroup);
            // A last group of one part, as with 33 parts (16, 16 and 1), goes on without a further
            // pair of parentheses.
            groups << (group.size() == 1 ? group.front() : u'(' + group.join(joiner) + u')');
        }
        parts = std::move(groups);
    }
    return parts.join(joiner);
}

// Writes the condition for one selection tree by walking it from left to right. It keeps
// references only, so the dialect, table name, columns and binds must outlive it. Each leaf
// appends its values to the binds as it writes its markers, which keeps both in the same order.
// After an error the binds may already hold values of earlier leaves, so the caller must drop the
// list along with the text.
class SelectionWriter {
public:
    SelectionWriter(const Dialect& dialect, const QString& table, const TableDescription& columns, QVariantList& binds)
        : m_dialect(dialect), m_table(table), m_columns(columns), m_binds(binds)
    {
    }

    Result<QString> write(const SelectionNode& node);

private:
    Result<QString> field(const SelectionNode& node, qsizetype& index) const;
    Result<QString> comparison(const SelectionNode& node);
    Result<QString> amountBetween(const QString& column, SelectionNode::Operator op,
                                  const std::pair<Amount, Amount>& neighbours);
    Result<QString> like(const SelectionNode& node);
    Result<QString> chain(const SelectionNode& node);

    const Dialect& m_dialect;
    const QString& m_table;
    const TableDescription& m_columns;
    QVariantList& m_binds;
};

// Resolves a node's field to the quoted column name and sets index to its place in the table's
// description, which the callers need for the kind. The index is usable only when the result is
// ok.
Result<QString> SelectionWriter::field(const SelectionNode& node, qsizetype& index) const
{
    // A selection may name only the table the report reads from; letter case is ignored here and
    // for the column.
    if (node.table.compare(m_table, Qt::CaseInsensitive) != 0)
        return DataError{ErrorNumber::UnknownColumn,
                         QStringLiteral("The field %1 is not in the report's table %2.").arg(fieldName(node), m_table)};
    index = -1;
    for (qsizetype i = 0; i < m_columns.names.size() && index < 0; ++i) {
        if (m_columns.names[i].compare(node.column, Qt::CaseInsensitive) == 0)
            index = i;
    }
    if (index < 0)
        return DataError{ErrorNumber::UnknownColumn,
                         QStringLiteral("The table %1 has no column %2.").arg(m_table, node.column)};
    // Quotes the name as the database spells it, not as the selection does, because a quoted name
    // can be case-sensitive.
    return m_dialect.quoted(m_columns.names[index]);
}

Result<QString> SelectionWriter::comparison(const SelectionNode& node)
{
    qsizetype index = -1;
    const Result<QString> column = field(node, index);
    if (!column.ok())
        return column;
    const ColumnKind columnKind = m_columns.kinds[std::size_t(index)];
    // Starts out as the text parameter, which the Text case below leaves as it is; the other cases
    // replace it.
    std::pair<ColumnKind, FieldValue> parameter{ColumnKind::Text, FieldValue::text(node.text)};
    bool fits = false;
    switch (node.literalKind) {
    case SelectionNode::LiteralKind::Text:
        fits = columnKind == ColumnKind::Text;
        break;
    case SelectionNode::LiteralKind::Date:
        fits = columnKind == ColumnKind::Date;
        parameter = {ColumnKind::Date, FieldValue::date(node.date)};
        break;
    case SelectionNode::LiteralKind::Number:
        fits = isNumeric(columnKind);
        if (columnKind == ColumnKind::Amount) {
            // Has to come before the ordinary parameter: a number with more decimals than an
            // amount holds has no exact amount to be bound as. amountBetween binds its own values,
            // so returning here leaves nothing bound twice.
            if (const auto neighbours = ReportQuery::amountNeighbours(node.text))
                return amountBetween(column.value(), node.op, *neighbours);
        }
        parameter = numberParameter(node.text, columnKind);
        break;
    }
    // The kinds are checked before anything is bound, so a mismatch is reported here and not left
    // to the database's own conversion rules.
    if (!fits) {
        const char* literal = node.literalKind == SelectionNode::LiteralKind::Text   ? "a text"
                              : node.literalKind == SelectionNode::LiteralKind::Date ? "a date"
                                                                                     : "a number";
        return DataError{ErrorNumber::TypeMismatch, QStringLiteral("The field %1 holds %2 and cannot be compared with %3.")
                                                        .arg(fieldName(node), QLatin1String(kindName(columnKind)),
                                                             QLatin1String(literal))};
    }
    m_binds << ValueConversion::toParameter(parameter.second);
    // The marker follows the kind of the parameter, not of the column: the two differ when an
    // Integer column is compared with a fraction bound as a real.
    return column.value() + QLatin1String(operatorText(node.op)) + m_dialect.parameter(parameter.first);
}

// A column of amounts compared with a number between two neighbouring
// amounts: every amount above the number is at least the upper one, every
// one below at most the lower one, and none is equal.
Result<QString> SelectionWriter::amountBetween(const QString& column, SelectionNode::Operator op,
                                               const std::pair<Amount, Amount>& neighbours)
{
    const QString marker = m_dialect.parameter(ColumnKind::Amount);
    const auto bind = [this](Amount amount) { m_binds << ValueConversion::toParameter(FieldValue::amount(amount)); };
    // Example: for 12.34567 the neighbours are 12.3456 and 12.3457. Both "> 12.34567" and ">=
    // 12.34567" become ">= 12.3457", and both "<" and "<=" become "<= 12.3456", since no amount
    // lies between the two.
    switch (op) {
    case SelectionNode::Operator::Greater:
    case SelectionNode::Operator::GreaterOrEqual:
        bind(neighbours.second);
        return column + QStringLiteral(" >= ") + marker;
    case SelectionNode::Operator::Less:
    case SelectionNode::Operator::LessOrEqual:
        bind(neighbours.first);
        return column + QStringLiteral(" <= ") + marker;
    // No amount satisfies this, yet it is written as a condition on the column: an empty (NULL)
    // field then gives NULL, as a plain "=" would, also under a NOT. The two binds follow the
    // order of the two markers, lower first.
    case SelectionNode::Operator::Equal:
        bind(neighbours.first);
        bind(neighbours.second);
        return QStringLiteral("(%1 > %2 AND %1 < %2)").arg(column, marker);
    case SelectionNode::Operator::NotEqual:
        break;
    }
    // True for every amount in the column but not for NULL, which matches how "<>" treats an empty
    // field.
    bind(neighbours.first);
    bind(neighbours.second);
    return QStringLiteral("(%1 <= %2 OR %1 >= %2)").arg(column, marker);
}

Result<QString> SelectionWriter::like(const SelectionNode& node)
{
    qsizetype index = -1;
    const Result<QString> column = field(node, index);
    if (!column.ok())
        return column;
    if (m_columns.kinds[std::size_t(index)] != ColumnKind::Text)
        return DataError{ErrorNumber::TypeMismatch,
                         QStringLiteral("The field %1 holds %2; like compares texts only.")
                             .arg(fieldName(node), QLatin1String(kindName(m_columns.kinds[std::size_t(index)])))};
    m_binds << ValueConversion::toParameter(FieldValue::text(likePattern(node.text)));
    // Both sides are lowered so that letter case does not matter, whatever the database's own LIKE
    // does. Lowering the pattern after the escaping is harmless, as the wildcards and the
    // backslash have no case.
    return QStringLiteral("lower(%1) LIKE lower(%2) ESCAPE '\\'").arg(column.value(), m_dialect.parameter(ColumnKind::Text));
}

Result<QString> SelectionWriter::chain(const SelectionNode& node)
{
    // Handles And and Or alike. The children are written in order, each adding its binds, and the
    // first error ends the walk.
    const bool conjunction = node.type == SelectionNode::Type::And;
    QStringList parts;
    parts.reserve(qsizetype(node.children.size()));
    for (const SelectionNode& child : node.children) {
        const Result<QString> written = write(child);
        if (!written.ok())
            return written;
        // "and" binds tighter than "or": only an "or" inside an "and" needs its parentheses.
        const bool grouped = conjunction && child.type == SelectionNode::Type::Or;
        parts << (grouped ? u'(' + written.value() + u')' : written.value());
    }
    return chainText(std::move(parts), conjunction ? QLatin1StringView(" AND ") : QLatin1StringView(" OR "));
}

Result<QString> SelectionWriter::write(const SelectionNode& node)
{
    switch (node.type) {
    case SelectionNode::Type::Compare:
        return comparison(node);
    case SelectionNode::Type::Like:
        return like(node);
    case SelectionNode::Type::Not: {
        // A Not has its operand as its first child. The parentheses are needed because NOT binds
        // tighter than AND and OR: without them "NOT a OR b" would negate only a.
        const Result<QString> inner = write(node.children.at(0));
        if (!inner.ok())
            return inner;
        return QStringLiteral("NOT (%1)").arg(inner.value());
    }
    case SelectionNode::Type::And:
    case SelectionNode::Type::Or:
        break;
    }
    return chain(node);
}

}  // namespace

// The three lists run in parallel, one entry per column, and all stores must have the same length,
// as the row count is taken from the first. At the start every stored row is kept, in stored
// order.
ReportRows::ReportRows(QStringList names, std::vector<ColumnKind> columnKinds, std::vector<ColumnStore> stores)
    : columns(std::move(names)), kinds(std::move(columnKinds)), m_stores(std::move(stores))
{
    const std::size_t rows = m_stores.empty() ? 0 : m_stores.front().size();
    m_kept.resize(rows);
    for (std::size_t row = 0; row < rows; ++row)
        m_kept[row] = quint32(row);
}

// row counts the kept rows; m_kept turns it into the place in the stores. It is not checked, so it
// must be below the number of kept rows.
std::vector<FieldValue> ReportRows::row(std::size_t row) const
{
    std::vector<FieldValue> values;
    values.reserve(m_stores.size());
    for (const ColumnStore& store : m_stores)
        values.push_back(store.value(m_kept[row]));
    return values;
}

// A caller may extend columns and kinds before appending; both must grow together, because
// kinds[c] is read for each new store.
void ReportRows::appendRow(const std::vector<FieldValue>& values)
{
    if (m_stores.size() < std::size_t(columns.size())) {
        // Columns named since the last row: empty for the rows before it.
        const std::size_t rows = m_stores.empty() ? 0 : m_stores.front().size();
        // Example: with 2 stores of 3 rows and a third column named, the new store first gets 3
        // nulls, so that the value appended next lands in the fourth row of every store.
        for (std::size_t c = m_stores.size(); c < std::size_t(columns.size()); ++c) {
            m_stores.emplace_back(columns[qsizetype(c)], kinds[c]);
            for (std::size_t row = 0; row < rows; ++row)
                m_stores.back().appendNull();
        }
    }
    // Every store gets exactly one value, so their lengths stay equal: missing values become nulls
    // and surplus ones are ignored.
    for (std::size_t c = 0; c < m_stores.size(); ++c)
        m_stores[c].append(c < values.size() ? values[c] : FieldValue::null(kinds[c]));
    // The number comes from the store's length and not from m_kept's, as the kept rows may be
    // fewer than the stored ones.
    m_kept.push_back(quint32(m_stores.front().size() - 1));
}

// values are in the order of the kept rows, not of the stored ones. Every existing column must
// already have its store, so that the new store ends up at the same index as its name and kind.
void ReportRows::addColumn(const QString& name, ColumnKind kind, const std::vector<FieldValue>& values)
{
    ColumnStore store(name, kind);
    const std::size_t stored = m_stores.empty() ? 0 : m_stores.front().size();
    for (std::size_t row = 0; row < stored; ++row)
        store.appendNull();
    // Example: when m_kept is {4, 1}, values[0] goes to stored row 4 and values[1] to stored row
    // 1. Rows that are not kept, or for which values is too short, stay null.
    for (std::size_t row = 0; row < m_kept.size() && row < values.size(); ++row)
        store.replace(m_kept[row], values[row]);
    columns << name;
    kinds.push_back(kind);
    m_stores.push_back(std::move(store));
}

// Ignores letter case and returns the first match, or -1 when no column has the name.
int ReportRows::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Returns the amounts just below and just above a number that falls between two, lower first, or
// nothing when the number needs no such treatment. Example: "12.34567" gives 12.3456 and 12.3457,
// and "-12.34567" gives -12.3457 and -12.3456.
std::optional<std::pair<Amount, Amount>> ReportQuery::amountNeighbours(const QString& number)
{
    const qsizetype point = number.indexOf(u'.');
    // No decimal point, or no more decimals than an amount has: the number does not fall between
    // two amounts.
    if (point < 0 || number.size() - point - 1 <= Amount::Decimals)
        return std::nullopt;
    const QStringView beyond = QStringView(number).sliced(point + 1 + Amount::Decimals);
    // Further decimals that are all zero, as in "12.50000", do not change the value, so this is no
    // number in between either.
    if (std::all_of(beyond.begin(), beyond.end(), [](QChar digit) { return digit == u'0'; }))
        return std::nullopt;
    // Cut after four decimals: the neighbour towards zero.
    const Result<Amount> cut = Amount::fromDecimalText(QStringView(number).first(point + 1 + Amount::Decimals));
    // A number beyond the range of amounts has no neighbours; comparison() then binds it through
    // numberParameter.
    if (!cut.ok())
        return std::nullopt;
    // The sign is read from the text because the cut can lose it: "-0.00001" is cut to zero, and
    // its neighbours are -0.0001 and 0.
    const bool negative = number.startsWith(u'-');
    const Result<Amount> other =
        negative ? cut.value().minus(Amount::fromUnits(1)) : cut.value().plus(Amount::fromUnits(1));
    if (!other.ok())
        return std::nullopt;
    return negative ? std::pair{other.value(), cut.value()} : std::pair{cut.value(), other.value()};
}

// Appends to binds and keeps what is already there, so the caller must pass the values of all
// markers that stand before the condition in the final statement.
Result<QString> ReportQuery::condition(const Dialect& dialect, const QString& table, const TableDescription& columns,
                                      const SelectionNode& selection, QVariantList& binds)
{
    return SelectionWriter(dialect, table, columns, binds).write(selection);
}

Result<BoundStatement> ReportQuery::build(Connection& connection, const QString& query, const SelectionNode* selection)
{
    // The table is described once, for the query's columns and the selection's.
    std::optional<TableDescription> described;
    // Called back by the grammar for the column names; it also keeps the full description in
    // described, whose kinds the selection needs further down.
    const auto describe = [&](const QString& table) -> Result<QStringList> {
        described = columnsOf(connection.database(), table);
        if (described->names.isEmpty())
            return DataError{ErrorNumber::UnknownColumn, QStringLiteral("The database has no table %1.").arg(table)};
        return described->names;
    };
    Result<BoundStatement> translated = ReportQueryGrammar::translate(query, connection.dialect(), describe);
    // Without a selection the translated query is already complete; an error is passed on as it
    // is.
    if (!translated.ok() || !selection)
        return translated;
    BoundStatement statement = translated.value();
    // Covers a translation that never asked for the columns, so that described holds a value when
    // it is dereferenced below.
    if (!described) {
        if (const Result<QStringList> columns = describe(statement.table); !columns.ok())
            return columns.error();
    }
    // The selection's parameters follow the query's own.
    const Result<QString> condition =
        ReportQuery::condition(connection.dialect(), statement.table, *described, *selection, statement.binds);
    if (!condition.ok())
        return condition.error();
    // The query becomes a derived table, so the selection applies to its rows whatever clauses the
    // query has itself. Its markers stand before the new where, which is why its binds come first.
    // Both texts go in with a single arg() call, so a "%1" inside the query is not taken for a
    // placeholder.
    statement.sql = QStringLiteral("select * from (%1) report_rows where %2").arg(statement.sql, condition.value());
    return statement;
}

namespace {
// The rows read on a connection of their own that streams them (the
// dialect's streaming options), so that the driver never holds them all.
Result<OdbcBlockReader::Stores> readStreaming(Connection& connection, const OdbcBlockReader::Execute& execute,
                                              const OdbcBlockReader::Options& options)
{
    // The connection is a local that lives until readAll has returned, so the stores handed back
    // must not depend on it. A failure to open is reported before any SQL runs.
    StreamingConnection streaming(connection.database().connectionName(), connection.dialect().readPlan().streamingOptions);
    if (const Outcome opened = streaming.opened(); !opened.ok())
        return opened.error();
    return OdbcBlockReader::readAll(streaming.database(), execute, options);
}
}  // namespace

// The rows come in blocks straight through ODBC into column stores, as a
// record set reads its table: a report of every row costs what showing the
// table costs. A value that does not read as its column's kind is kept as
// its stored text: the report prints it as stored and no total counts it.
Result<ReportRows> ReportQuery::read(Connection& connection, const QString& query, const SelectionNode* selection)
{
    Result<BoundStatement> statement = build(connection, query, selection);
    if (!statement.ok())
        return statement.error();
    const BoundStatement& bound = statement.value();
    QString exactSql = bound.sql;
    // Captures exactSql by reference: the lambda runs only when the reader calls it, after the
    // text may have been replaced below. The values are bound by position, so a replacement must
    // leave the markers and their order as they were.
    const OdbcBlockReader::Execute execute = [&](QSqlQuery& sql) -> Outcome {
        if (!sql.prepare(exactSql))
            return sqlFailure(sql.lastError());
        for (const QVariant& bind : bound.binds)
            sql.addBindValue(bind);
        if (!sql.exec())
            return sqlFailure(sql.lastError());
        return {};
    };
    const TableSpec* spec = Schema::table(bound.table);
    OdbcBlockReader::Options options;
    // Applies the same precedence as kindOf above, so a column is read as the kind its selection
    // was checked against.
    options.kindOf = [spec](const QString& name, ColumnKind driverKind) {
        const ColumnSpec* column = spec ? spec->column(name) : nullptr;
        return column ? column->kind : driverKind;
    };
    options.utf8 = connection.dialect().readPlan().textsAsUtf8;
    options.numbersAndDatesAsText = connection.dialect().readPlan().columnsHoldAnyValue;
    options.keepUnreadable = true;
    // Every row of a table is read as a record set reads it: in ranges at
    // once, as of one moment.
    static const QRegularExpression wholeTable(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+(\"?)(\\w+)\\1\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    // Matches only when nothing follows the table name: a where or an order by sends the query to
    // the streaming branch. The second group is the name without its quotes, and the backreference
    // demands a closing quote exactly when there was an opening one.
    const QRegularExpressionMatch whole = wholeTable.match(bound.sql);
    Result<OdbcBlockReader::Stores> stores = OdbcBlockReader::Stores();
    if (bound.binds.isEmpty() && whole.hasMatch()) {
        Result<TableReader::Plan> plan = TableReader(connection).plan(whole.captured(2), QString(), options.kindOf);
        if (!plan.ok())
            return plan.error();
        stores = TableReader::read(plan.value());
    } else {
        // Every column of the table: its numbers read exactly, as above.
        static const QRegularExpression allColumns(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s"),
                                                   QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch all = allColumns.match(bound.sql); all.hasMatch()) {
            const Result<QSqlRecord> described = TableShapes::describe(connection, bound.table);
            if (!described.ok())
                return described.error();
            // Only the head of the statement is replaced. Example: "select * from cust where a =
            // ?" keeps "cust where a = ?" and gets the explicit column list in place of the star.
            exactSql = QStringLiteral("SELECT %1 FROM ")
                           .arg(TableShapes::exactSelectList(connection.dialect(), bound.table, described.value()).list)
                       + bound.sql.mid(all.capturedEnd());
        }
        stores = readStreaming(connection, execute, options);
    }
    if (!stores.ok())
        return stores.error();
    QStringList names;
    std::vector<ColumnKind> kinds;
    // Names and kinds are taken from the stores actually read, and before the stores are moved
    // into the result below.
    for (const ColumnStore& store : stores.value()) {
        names << store.name();
        kinds.push_back(store.kind());
    }
    ReportRows rows(std::move(names), std::move(kinds), std::move(stores.value()));
    // Records the statement as build returned it, with its binds, not the text with the explicit
    // column list.
    rows.statement = bound;
    return rows;
}
