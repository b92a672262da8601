#pragma once

#include <QDate>
#include <QList>
#include <QString>

// One token of a report query, as the report query grammar reads it.
struct ReportQueryToken {
    enum class Kind { End, Word, QuotedName, Text, Date, Number, Symbol };
    Kind kind = Kind::End;
    QString text;      // Word, QuotedName, Text: as read; Number, Symbol: as written
    QDate date;        // Date
    qsizetype at = 0;  // 1-based character position
};

namespace ReportQueryTokens {
// The query cut into tokens, the last one End: words (letters, digits, _),
// "quoted names" (a doubled quote standing for one), numbers (digits, "."
// and digits, an exponent), 'texts', #MM/DD/YYYY# dates, and the signs
// * , . ( ) = < > + - / % <> <= >= != == ||. False at the first character
// that has no place in a query (";", "?", a comment, a date that does not
// exist), with the problem and its place.
bool read(const QString& query, QList<ReportQueryToken>& tokens, QString& problem);
}  // namespace ReportQueryTokens
