/*
 * Turns what a user typed into a filter text that ParseFilter can read. The value is trimmed,
 * tested for the requested kind and rewritten as a literal; the fallback variant replaces a
 * refusal with a condition that matches no row.
 */
#include "searchfilter.h"

#include "blanks.h"
#include "filterparser.h"
#include "quotedtext.h"
#include "valuerules.h"

#include <QRegularExpression>

namespace {
std::optional<qint64> wholeNumber(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The pattern does not limit the length, so 9223372036854775808 passes it and fails only here,
    // as too large for 64 bits.
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}
}  // namespace

std::optional<QString> SearchFilter(const QString& column, SearchValueKind kind, const QString& typed)
{
    const QString value = TrimBlanks(typed);
    switch (kind) {
    case SearchValueKind::Text:
        // An empty search gives '**', which matches any text; "O'Br" gives '*O''Br*'.
        return column + QStringLiteral(" like ") + QuotedText::textLiteral(QLatin1Char('*') + value + QLatin1Char('*'));
    case SearchValueKind::Number:
        if (!IsNumericText(value))
            return std::nullopt;
        // The dereference relies on the IsNumericText test above having accepted the value.
        return column + QStringLiteral(" = ") + *LocaleNumberText(value);
    case SearchValueKind::WholeNumber:
        if (const std::optional<qint64> number = wholeNumber(value))
            return column + QStringLiteral(" = ") + QString::number(*number);
        return std::nullopt;
    case SearchValueKind::Date:
        if (const std::optional<QDate> date = DateFromText(value))
            return column + QStringLiteral(" = ") + QuotedText::dateLiteral(*date);
        return std::nullopt;
    }
    return std::nullopt;
}

QString SearchFilterOrNothing(const QString& column, SearchValueKind kind, const QString& typed)
{
    return SearchFilter(column, kind, typed).value_or(FilterNothingCondition(column));
}
