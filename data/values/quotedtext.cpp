/*
 * Writes and reads literals that stand between delimiters. The readers skip the character at the
 * given position without testing it, so the caller must have found the opening delimiter there.
 * When closed comes back false, end is still 0 and must not be used to read on.
 */
#include "quotedtext.h"

#include "valuerules.h"

QString QuotedText::delimited(const QString& text, QChar quote)
{
    QString doubled = text;
    // Doubled before the outer quotes are added, or those would be doubled too.
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

QString QuotedText::textLiteral(const QString& text)
{
    return delimited(text, TextQuote);
}

QString QuotedText::sqlName(const QString& name)
{
    return delimited(name, NameQuote);
}

QString QuotedText::dateLiteral(const QDate& date)
{
    return DateDelimiter + DateToText(date) + DateDelimiter;
}

QuotedText::ReadText QuotedText::readText(QStringView source, qsizetype at)
{
    ReadText read;
    qsizetype from = at + 1;
    while (true) {
        const qsizetype quote = source.indexOf(TextQuote, from);
        if (quote < 0)
            return read;
        read.text += source.sliced(from, quote - from);
        from = quote + 1;
        // In 'O''B' the quote after O is followed by another, so it is text; a quote at the end of
        // the source closes.
        const bool doubledQuote = from < source.size() && source[from] == TextQuote;
        if (!doubledQuote)
            break;
        read.text += TextQuote;
        ++from;
    }
    read.closed = true;
    read.end = from;
    return read;
}

QuotedText::ReadDate QuotedText::readDate(QStringView source, qsizetype at)
{
    ReadDate read;
    // Dates have no doubling: the next # closes.
    const qsizetype closing = source.indexOf(DateDelimiter, at + 1);
    if (closing < 0)
        return read;
    read.closed = true;
    read.written = source.sliced(at + 1, closing - at - 1).toString();
    read.date = DateFromText(read.written);
    read.end = closing + 1;
    return read;
}
