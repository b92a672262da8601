/*
 * Builds the filter text for one column from what was typed, or gives nothing when the text is no
 * number or date of the kind asked for.
 */
#include "searchfilter.h"

#include "blanks.h"
#include "filterparser.h"
#include "valuerules.h"

std::optional<QString> SearchFilter(const QString& column, SearchValueKind kind, const QString& typed)
{
    const QString value = TrimBlanks(typed);
    switch (kind) {
    case SearchValueKind::Text:
        // Wildcards on both sides find the value anywhere in the column: lamp becomes *lamp*.
        return column + QStringLiteral(" like ") + FilterTextLiteral(QLatin1Char('*') + value + QLatin1Char('*'));
    case SearchValueKind::Number:
        if (!IsNumericText(value))
            return std::nullopt;
        return column + QStringLiteral(" = ") + *LocaleNumberText(value);
    case SearchValueKind::Date:
        if (const std::optional<QDate> date = DateFromText(value))
            return column + QStringLiteral(" = ") + FilterDateLiteral(*date);
        return std::nullopt;
    }
    return std::nullopt;
}
