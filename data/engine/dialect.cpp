/*
 * Picks the dialect for an engine or an open connection, and builds the pieces of SQL text that
 * are the same for both engines.
 */
#include "dialect.h"

#include "dialectparts.h"
#include "quotedtext.h"

#include <QSqlDatabase>
#include <QSqlDriver>

std::unique_ptr<Dialect> Dialect::forEngine(Engine engine)
{
    if (engine == Engine::PostgreSQL)
        return DialectParts::postgres();
    return DialectParts::sqlite();
}

std::unique_ptr<Dialect> Dialect::forDatabase(const QSqlDatabase& database)
{
    // Each driver that does not report PostgreSQL is taken for SQLite.
    const bool postgres = database.driver()->dbmsType() == QSqlDriver::PostgreSQL;
    return forEngine(postgres ? Engine::PostgreSQL : Engine::SQLite);
}

QString Dialect::quoted(const QString& identifier) const
{
    return QuotedText::sqlName(identifier);
}

QString Dialect::likeLiteral(const QString& text)
{
    QString pattern;
    for (const QChar c : text) {
        // The backslash is escaped too, since it is the escape character itself: "5%_a" becomes
        // "5\%\_a".
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern;
}

QString Dialect::holdsParameter(const QString& part) const
{
    // Only the outer percent signs act as wildcards, so the part is found anywhere in the text.
    return QLatin1Char('%') + likeLiteral(part) + QLatin1Char('%');
}

QString Dialect::equals(const QString& quotedColumn, ColumnKind kind) const
{
    return quotedColumn + QStringLiteral(" = ") + parameter(kind);
}

QString Dialect::dateLiteral(const QDate& date) const
{
    return QStringLiteral("{d '%1'}").arg(date.toString(Qt::ISODate));
}
