#include "csvfield.h"

#include <algorithm>

namespace {
// Spreadsheets take a cell that begins with one of these for a formula, in
// their full-width and small forms as well (which normalize to them).
bool isFormulaSign(QChar character)
{
    static const QString signs = QStringLiteral("=+-@");
    if (signs.contains(character))
        return true;
    if (character.unicode() < 0x80)
        return false;
    const QString normalized = QString(character).normalized(QString::NormalizationForm_KC);
    return normalized.size() == 1 && signs.contains(normalized.front());
}

// What a spreadsheet may pass over before it looks for a formula: blanks of
// every width and the invisible format characters (zero-width space and
// joiners, the byte order mark, direction marks).
bool isPassedOver(QChar character)
{
    return character.isSpace() || character.category() == QChar::Other_Format;
}

// Whether a cell that begins here would run as a formula: a tab or a
// carriage return first, or a formula sign after blanks and invisible
// characters.
bool runsAsFormula(QStringView cell)
{
    if (cell.isEmpty())
        return false;
    if (cell.front() == u'\t' || cell.front() == u'\r')
        return true;
    const auto sign = std::find_if_not(cell.begin(), cell.end(), isPassedOver);
    return sign != cell.end() && isFormulaSign(*sign);
}

// A "'" where a cell that would run as a formula begins: at the start of the
// text, and after each ";" in it, where a spreadsheet that splits lines on
// ";" begins a cell.
QString guarded(const QString& text)
{
    if (!text.contains(u';'))
        return runsAsFormula(text) ? QLatin1Char('\'') + text : text;
    QString result;
    result.reserve(text.size() + 1);
    qsizetype cellStart = 0;
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text.at(at) != u';')
            continue;
        const QStringView cell = QStringView(text).sliced(cellStart, at - cellStart);
        if (runsAsFormula(cell))
            result += QLatin1Char('\'');
        result += cell;
        if (at < text.size())
            result += QLatin1Char(';');
        cellStart = at + 1;
    }
    return result;
}

QString quotedWhenNeeded(QString text)
{
    // A ";" as well: some spreadsheets split on it.
    static const QString special = QStringLiteral(",;\"\r\n");
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return special.contains(c); }))
        return text;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString textField(const QString& text, CsvExport::FormulaGuard guard)
{
    return quotedWhenNeeded(guard == CsvExport::FormulaGuard::On ? guarded(text) : text);
}
}  // namespace

QString CsvExport::field(const FieldValue& value, FormulaGuard guard)
{
    if (value.isNull())
        return {};
    if (value.kind() == ColumnKind::Text)
        return textField(value.textValue(), guard);
    return quotedWhenNeeded(value.toTextOrEmpty());
}
