#pragma once

// Checks on the SQL the report layers write: only double-quoted names, the
// dialect's parameter markers, and words and signs from a fixed list; no
// value of the input ever stands in it.

#include "dialect.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

struct SqlShape {
    QStringList names;   // the quoted names, without their quotes
    qsizetype parameters = 0;
    QHash<QString, int> words;  // how often each fixed word stands
};

struct SqlAllowed {
    QSet<QString> words;        // fixed words, compared as written
    bool numbers = false;       // bare numbers (a report query's own)
    bool likeEscape = false;    // the literal '\' after ESCAPE
};

// Nothing when the SQL holds a character or word outside what is allowed,
// with the problem said.
inline std::optional<SqlShape> sqlShape(QString sql, const Dialect& dialect, const SqlAllowed& allowed, QString& problem)
{
    SqlShape shape;
    // The markers first: on PostgreSQL they are casts with words of their own.
    for (const ColumnKind kind : {ColumnKind::Amount, ColumnKind::Date, ColumnKind::Integer, ColumnKind::Real,
                                  ColumnKind::Text}) {
        const QString marker = dialect.parameter(kind);
        QString kept;
        // Quoted names may hold a marker's text: only markers outside quotes count.
        bool quoted = false;
        for (qsizetype i = 0; i < sql.size();) {
            if (sql[i] == u'"')
                quoted = !quoted;
            if (!quoted && QStringView(sql).sliced(i).startsWith(marker)) {
                kept += u" \x01 ";
                i += marker.size();
                continue;
            }
            kept += sql[i++];
        }
        sql = kept;
    }
    qsizetype at = 0;
    while (at < sql.size()) {
        const QChar character = sql[at];
        if (character == u' ') {
            ++at;
        } else if (character == u'\x01') {
            ++shape.parameters;
            ++at;
        } else if (character == u'"') {
            QString name;
            ++at;
            while (true) {
                const qsizetype quote = sql.indexOf(u'"', at);
                if (quote < 0) {
                    problem = QStringLiteral("a quoted name is not closed");
                    return std::nullopt;
                }
                name += QStringView(sql).sliced(at, quote - at);
                at = quote + 1;
                if (at < sql.size() && sql[at] == u'"') {
                    name += u'"';
                    ++at;
                    continue;
                }
                break;
            }
            shape.names << name;
        } else if (character.isLetter() || character == u'_') {
            const qsizetype start = at;
            while (at < sql.size() && (sql[at].isLetterOrNumber() || sql[at] == u'_'))
                ++at;
            const QString word = sql.mid(start, at - start);
            if (!allowed.words.contains(word)) {
                problem = QStringLiteral("the word %1").arg(word);
                return std::nullopt;
            }
            ++shape.words[word];
        } else if (character.isDigit() || character == u'.') {
            if (!allowed.numbers) {
                problem = QStringLiteral("a number at %1").arg(at);
                return std::nullopt;
            }
            while (at < sql.size() && (sql[at].isDigit() || sql[at] == u'.' || sql[at] == u'e' || sql[at] == u'E'
                                       || ((sql[at] == u'+' || sql[at] == u'-') && (sql[at - 1] == u'e' || sql[at - 1] == u'E'))))
                ++at;
        } else if (QStringView(u"()=<>,*+-/%|").contains(character)) {
            if (character == u'-' && at + 1 < sql.size() && sql[at + 1] == u'-') {
                problem = QStringLiteral("a comment");
                return std::nullopt;
            }
            if (character == u'/' && at + 1 < sql.size() && sql[at + 1] == u'*') {
                problem = QStringLiteral("a comment");
                return std::nullopt;
            }
            ++at;
        } else if (allowed.likeEscape && QStringView(sql).sliced(at).startsWith(QLatin1String("'\\'"))) {
            // The one literal: the escape character of "like".
            at += 3;
        } else {
            problem = QStringLiteral("the character %1 at %2").arg(character).arg(at);
            return std::nullopt;
        }
    }
    return shape;
}
