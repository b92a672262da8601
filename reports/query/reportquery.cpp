#include "reportquery.h"

#include "connection.h"
#include "dialect.h"
#include "odbcblockreader.h"
#include "tablereader.h"
#include "quotedtext.h"
#include "schema.h"
#include "sqlfailure.h"
#include "valueconversion.h"
#include "valuerules.h"

#include <QAtomicInteger>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace {

DataError refusedQuery(const QString& problem)
{
    return DataError{ReportQueryError::QueryRefused, QStringLiteral("The report query cannot be used: %1.").arg(problem)};
}

bool isWordCharacter(QChar character)
{
    return character == u'_' || character.isLetterOrNumber();
}

// Walks the query once: copies what may stay as it is, turns its dates and
// texts into parameters, and refuses what could change the statement's
// meaning (a second statement, comments, markers of its own).
class QueryTranslator {
public:
    QueryTranslator(const QString& query, const Dialect& dialect) : m_query(query), m_dialect(dialect) {}

    Result<BoundStatement> translate();

private:
    bool atEnd() const { return m_at >= m_query.size(); }
    QChar current() const { return m_query[m_at]; }
    QChar next() const { return m_at + 1 < m_query.size() ? m_query[m_at + 1] : QChar(); }
    bool copyWord();
    bool bindText();
    bool bindDate();
    bool copyQuotedName();
    bool refuse(const QString& problem)
    {
        m_problem = problem;
        return false;
    }

    const QString& m_query;
    const Dialect& m_dialect;
    qsizetype m_at = 0;
    BoundStatement m_statement;
    QString m_lastWord;
    bool m_first = true;
    bool m_tableFollows = false;
    QString m_problem;
};

bool QueryTranslator::copyWord()
{
    const qsizetype start = m_at;
    while (!atEnd() && isWordCharacter(current()))
        ++m_at;
    const QString word = m_query.mid(start, m_at - start);
    if (m_first && word.compare(QLatin1String("select"), Qt::CaseInsensitive) != 0)
        return refuse(QStringLiteral("it is not a select statement"));
    m_first = false;
    if (m_tableFollows) {
        m_statement.table = word;
        m_tableFollows = false;
    } else if (m_statement.table.isEmpty() && word.compare(QLatin1String("from"), Qt::CaseInsensitive) == 0) {
        m_tableFollows = true;
    }
    m_statement.sql += word;
    return true;
}

bool QueryTranslator::bindText()
{
    const QuotedText::ReadText read = QuotedText::readText(m_query, m_at);
    if (!read.closed)
        return refuse(QStringLiteral("a text has no closing quote"));
    m_at = read.end;
    m_statement.sql += m_dialect.parameter(ColumnKind::Text);
    m_statement.binds << ValueConversion::toParameter(FieldValue::text(read.text));
    return true;
}

bool QueryTranslator::bindDate()
{
    const QuotedText::ReadDate read = QuotedText::readDate(m_query, m_at);
    if (!read.closed)
        return refuse(QStringLiteral("a date has no closing #"));
    if (!read.date)
        return refuse(QStringLiteral("#%1# is not a month/day/year date").arg(read.written));
    m_at = read.end;
    m_statement.sql += m_dialect.parameter(ColumnKind::Date);
    m_statement.binds << ValueConversion::toParameter(FieldValue::date(*read.date));
    return true;
}

bool QueryTranslator::copyQuotedName()
{
    const qsizetype closing = m_query.indexOf(u'"', m_at + 1);
    if (closing < 0)
        return refuse(QStringLiteral("a quoted name has no closing quote"));
    const QString name = m_query.mid(m_at + 1, closing - m_at - 1);
    if (m_tableFollows) {
        m_statement.table = name;
        m_tableFollows = false;
    }
    m_statement.sql += m_dialect.quoted(name);
    m_at = closing + 1;
    return true;
}

Result<BoundStatement> QueryTranslator::translate()
{
    bool going = true;
    while (going && !atEnd()) {
        const QChar character = current();
        if (character.isSpace()) {
            m_statement.sql += u' ';
            ++m_at;
        } else if (isWordCharacter(character)) {
            going = copyWord();
        } else if (m_first) {
            going = refuse(QStringLiteral("it is not a select statement"));
        } else if (character == QuotedText::TextQuote) {
            going = bindText();
        } else if (character == QuotedText::DateDelimiter) {
            going = bindDate();
        } else if (character == u'"') {
            going = copyQuotedName();
        } else if ((character == u'-' && next() == u'-') || (character == u'/' && next() == u'*')) {
            going = refuse(QStringLiteral("it holds a comment"));
        } else if (QStringView(u"*,.()=<>+-/%!").contains(character)) {
            m_statement.sql += character;
            ++m_at;
        } else {
            going = refuse(QStringLiteral("\"%1\" has no place in it").arg(character));
        }
    }
    if (!going)
        return refusedQuery(m_problem);
    if (m_first)
        return refusedQuery(QStringLiteral("it is empty"));
    if (m_statement.table.isEmpty())
        return refusedQuery(QStringLiteral("it names no table after from"));
    return m_statement;
}

struct TableColumns {
    QStringList names;
    std::vector<ColumnKind> kinds;
};

ColumnKind kindOf(const TableSpec* spec, const QSqlField& field)
{
    const ColumnSpec* column = spec ? spec->column(field.name()) : nullptr;
    return column ? column->kind : ValueConversion::kindOfDriverType(field.metaType());
}

TableColumns columnsOf(QSqlDatabase& database, const QString& table)
{
    const TableSpec* spec = Schema::table(table);
    const QSqlRecord record = database.record(table);
    TableColumns columns;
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
    bool whole = false;
    const qint64 integer = number.toLongLong(&whole);
    if (whole && columnKind == ColumnKind::Integer)
        return {ColumnKind::Integer, FieldValue::integer(integer)};
    if (columnKind == ColumnKind::Amount) {
        const Result<Amount> amount = Amount::fromDecimalText(number);
        if (amount.ok())
            return {ColumnKind::Amount, FieldValue::amount(amount.value())};
    }
    return {ColumnKind::Real, FieldValue::real(number.toDouble())};
}

class SelectionWriter {
public:
    SelectionWriter(const Dialect& dialect, const QString& table, const TableColumns& columns, QVariantList& binds)
        : m_dialect(dialect), m_table(table), m_columns(columns), m_binds(binds)
    {
    }

    Result<QString> write(const SelectionNode& node);

private:
    Result<QString> field(const SelectionNode& node, qsizetype& index) const;
    Result<QString> comparison(const SelectionNode& node);
    Result<QString> like(const SelectionNode& node);
    Result<QString> joined(const SelectionNode& node, const char* joiner);

    const Dialect& m_dialect;
    const QString& m_table;
    const TableColumns& m_columns;
    QVariantList& m_binds;
};

Result<QString> SelectionWriter::field(const SelectionNode& node, qsizetype& index) const
{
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
    return m_dialect.quoted(m_columns.names[index]);
}

Result<QString> SelectionWriter::comparison(const SelectionNode& node)
{
    qsizetype index = -1;
    const Result<QString> column = field(node, index);
    if (!column.ok())
        return column;
    const ColumnKind columnKind = m_columns.kinds[std::size_t(index)];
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
        parameter = numberParameter(node.text, columnKind);
        break;
    }
    if (!fits) {
        const char* literal = node.literalKind == SelectionNode::LiteralKind::Text   ? "a text"
                              : node.literalKind == SelectionNode::LiteralKind::Date ? "a date"
                                                                                     : "a number";
        return DataError{ErrorNumber::TypeMismatch, QStringLiteral("The field %1 holds %2 and cannot be compared with %3.")
                                                        .arg(fieldName(node), QLatin1String(kindName(columnKind)),
                                                             QLatin1String(literal))};
    }
    m_binds << ValueConversion::toParameter(parameter.second);
    return column.value() + QLatin1String(operatorText(node.op)) + m_dialect.parameter(parameter.first);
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
    return QStringLiteral("lower(%1) LIKE lower(%2) ESCAPE '\\'").arg(column.value(), m_dialect.parameter(ColumnKind::Text));
}

Result<QString> SelectionWriter::joined(const SelectionNode& node, const char* joiner)
{
    const Result<QString> left = write(node.children.at(0));
    if (!left.ok())
        return left;
    const Result<QString> right = write(node.children.at(1));
    if (!right.ok())
        return right;
    return QLatin1Char('(') + left.value() + QLatin1String(joiner) + right.value() + QLatin1Char(')');
}

Result<QString> SelectionWriter::write(const SelectionNode& node)
{
    switch (node.type) {
    case SelectionNode::Type::Compare:
        return comparison(node);
    case SelectionNode::Type::Like:
        return like(node);
    case SelectionNode::Type::Not: {
        const Result<QString> inner = write(node.children.at(0));
        if (!inner.ok())
            return inner;
        return QStringLiteral("(NOT %1)").arg(inner.value());
    }
    case SelectionNode::Type::And:
        return joined(node, " AND ");
    case SelectionNode::Type::Or:
        break;
    }
    return joined(node, " OR ");
}

}  // namespace

ReportRows::ReportRows(QStringList names, std::vector<ColumnKind> columnKinds, std::vector<ColumnStore> stores)
    : columns(std::move(names)), kinds(std::move(columnKinds)), m_stores(std::move(stores))
{
    const std::size_t rows = m_stores.empty() ? 0 : m_stores.front().size();
    m_kept.resize(rows);
    for (std::size_t row = 0; row < rows; ++row)
        m_kept[row] = quint32(row);
}

std::vector<FieldValue> ReportRows::row(std::size_t row) const
{
    std::vector<FieldValue> values;
    values.reserve(m_stores.size());
    for (const ColumnStore& store : m_stores)
        values.push_back(store.value(m_kept[row]));
    return values;
}

void ReportRows::appendRow(const std::vector<FieldValue>& values)
{
    if (m_stores.size() < std::size_t(columns.size())) {
        // Columns named since the last row: empty for the rows before it.
        const std::size_t rows = m_stores.empty() ? 0 : m_stores.front().size();
        for (std::size_t c = m_stores.size(); c < std::size_t(columns.size()); ++c) {
            m_stores.emplace_back(columns[qsizetype(c)], kinds[c]);
            for (std::size_t row = 0; row < rows; ++row)
                m_stores.back().appendNull();
        }
    }
    for (std::size_t c = 0; c < m_stores.size(); ++c)
        m_stores[c].append(c < values.size() ? values[c] : FieldValue::null(kinds[c]));
    m_kept.push_back(quint32(m_stores.front().size() - 1));
}

void ReportRows::addColumn(const QString& name, ColumnKind kind, const std::vector<FieldValue>& values)
{
    ColumnStore store(name, kind);
    const std::size_t stored = m_stores.empty() ? 0 : m_stores.front().size();
    for (std::size_t row = 0; row < stored; ++row)
        store.appendNull();
    for (std::size_t row = 0; row < m_kept.size() && row < values.size(); ++row)
        store.replace(m_kept[row], values[row]);
    columns << name;
    kinds.push_back(kind);
    m_stores.push_back(std::move(store));
}

int ReportRows::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Result<BoundStatement> ReportQuery::build(Connection& connection, const QString& query, const SelectionNode* selection)
{
    Result<BoundStatement> translated = QueryTranslator(query, connection.dialect()).translate();
    if (!translated.ok() || !selection)
        return translated;
    BoundStatement statement = translated.value();
    const TableColumns columns = columnsOf(connection.database(), statement.table);
    if (columns.names.isEmpty())
        return DataError{ErrorNumber::UnknownColumn, QStringLiteral("The database has no table %1.").arg(statement.table)};
    // The selection's parameters follow the query's own.
    const Result<QString> condition =
        SelectionWriter(connection.dialect(), statement.table, columns, statement.binds).write(*selection);
    if (!condition.ok())
        return condition.error();
    statement.sql = QStringLiteral("select * from (%1) report_rows where %2").arg(statement.sql, condition.value());
    return statement;
}

namespace {
// The rows read on a connection of their own that streams them (the
// dialect's streaming options), so that the driver never holds them all.
Result<OdbcBlockReader::Stores> readStreaming(Connection& connection, const OdbcBlockReader::Execute& execute,
                                              const OdbcBlockReader::Options& options)
{
    static QAtomicInteger<quint64> streams;
    const QString name = QStringLiteral("kelmora-report-%1").arg(++streams);
    std::optional<Result<OdbcBlockReader::Stores>> read;
    {
        QSqlDatabase database = QSqlDatabase::cloneDatabase(connection.database(), name);
        database.setDatabaseName(database.databaseName() + QLatin1Char(';') + connection.dialect().streamingOptions());
        if (!database.open())
            read.emplace(sqlFailure(database.lastError()));
        else
            read.emplace(OdbcBlockReader::readAll(database, execute, options));
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return std::move(*read);
}
}  // namespace

// The rows come in blocks straight through ODBC into column stores, as a
// record set reads its table: a report of every row costs what showing the
// table costs. A value that does not read as its column's kind fails the
// report, as it always has.
Result<ReportRows> ReportQuery::read(Connection& connection, const QString& query, const SelectionNode* selection)
{
    Result<BoundStatement> statement = build(connection, query, selection);
    if (!statement.ok())
        return statement.error();
    const BoundStatement& bound = statement.value();
    const OdbcBlockReader::Execute execute = [&](QSqlQuery& sql) -> Outcome {
        if (!sql.prepare(bound.sql))
            return sqlFailure(sql.lastError());
        for (const QVariant& bind : bound.binds)
            sql.addBindValue(bind);
        if (!sql.exec())
            return sqlFailure(sql.lastError());
        return {};
    };
    const TableSpec* spec = Schema::table(bound.table);
    OdbcBlockReader::Options options;
    options.kindOf = [spec](const QString& name, ColumnKind driverKind) {
        const ColumnSpec* column = spec ? spec->column(name) : nullptr;
        return column ? column->kind : driverKind;
    };
    options.utf8 = connection.dialect().textsAsUtf8();
    options.numbersAndDatesAsText = connection.dialect().columnsHoldAnyValue();
    // Every row of a table is read as a record set reads it: in ranges at
    // once, as of one moment.
    static const QRegularExpression wholeTable(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+(\\w+)\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch whole = wholeTable.match(bound.sql);
    Result<OdbcBlockReader::Stores> stores = OdbcBlockReader::Stores();
    if (bound.binds.isEmpty() && whole.hasMatch()) {
        Result<TableReader::Plan> plan = TableReader(connection).plan(whole.captured(1), QString(), options.kindOf);
        if (!plan.ok())
            return plan.error();
        plan.value().options.keepUnreadable = false;
        stores = TableReader::read(plan.value());
    } else {
        stores = readStreaming(connection, execute, options);
    }
    if (!stores.ok())
        return stores.error();
    QStringList names;
    std::vector<ColumnKind> kinds;
    for (const ColumnStore& store : stores.value()) {
        names << store.name();
        kinds.push_back(store.kind());
    }
    ReportRows rows(std::move(names), std::move(kinds), std::move(stores.value()));
    rows.statement = bound;
    return rows;
}
