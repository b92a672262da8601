/*
 * Reads report values out of the stored rows as cells and writes cells out as text. A Reader looks
 * up its columns when it is built and then serves row after row: a single column is read from its
 * store, several are added up through countOf. A number printed as a number travels as an amount,
 * which amountText writes with the decimals chosen for its column; other values travel as text.
 * When a sum fails, the read fails, while a lone number that no amount can hold falls back to its
 * stored text.
 */
#include "reportvalues.h"

#include "valuerules.h"

#include <cstdlib>
#include <limits>

namespace {
constexpr qint64 UnitsPerCent = Amount::UnitsPerWhole / 100;

bool isNumberFormat(ReportFormat format)
{
    return format == ReportFormat::Whole || format == ReportFormat::Money;
}

// Both callers keep dates out, so the zero amount at the end is not a date's value.
Result<Amount> amountOfNumber(const FieldValue& value)
{
    switch (value.kind()) {
    case ColumnKind::Integer:
        return Amount::fromDecimalText(QString::number(value.integerValue()));
    case ColumnKind::Amount:
        return value.amountValue();
    case ColumnKind::Real:
        return Amount::fromDouble(value.realValue());
    case ColumnKind::Text:
        return Amount::fromDouble(LeadingNumber(value.textValue()));
    case ColumnKind::Date:
        break;
    }
    return Amount();
}

bool isNumberKind(ColumnKind kind)
{
    return kind == ColumnKind::Integer || kind == ColumnKind::Amount || kind == ColumnKind::Real;
}

}  // namespace

Result<std::optional<Amount>> ReportValues::countOf(const FieldValue& value)
{
    // These give no amount rather than zero, so that a sum made up of nothing else stays missing.
    if (value.isNull() || value.isUnreadable() || value.kind() == ColumnKind::Date)
        return std::optional<Amount>();
    const Result<Amount> amount = amountOfNumber(value);
    if (!amount.ok())
        return amount.error();
    return std::optional<Amount>(amount.value());
}

Result<ReportValues::Cell> ReportValues::read(const ReportValue& value, const ReportRows& rows, std::size_t row)
{
    return Reader(value, rows).read(row);
}

// The reader keeps references, so the value and the rows must outlive it.
ReportValues::Reader::Reader(const ReportValue& value, const ReportRows& rows) : m_value(value), m_rows(rows)
{
    for (const QString& column : value.columns)
        m_columns.push_back(rows.columnIndex(column));
}

Result<ReportValues::Cell> ReportValues::Reader::read(std::size_t row) const
{
    if (m_columns.size() == 1) {
        const ColumnStore& store = m_rows.store(m_columns[0]);
        // The store is indexed by stored row, whereas m_rows.value() in the sum below takes the
        // report's own row number.
        const std::size_t stored = m_rows.storedRow(row);
        if (store.isNull(stored)) {
            // A null in the store may stand for an unreadable value. The count spares fetching a
            // field for each null when the column has none.
            if (store.unreadableCount() > 0) {
                if (const FieldValue field = store.value(stored); field.isUnreadable())
                    return Cell{std::nullopt, field.textValue(), true};
            }
            return Cell{};
        }
        if (isNumberFormat(m_value.format) && store.kind() == ColumnKind::Amount)
            return Cell{Amount::fromUnits(store.number(stored)), {}};
        // A whole number that an amount holds is that many whole units.
        constexpr qint64 LargestWhole = std::numeric_limits<qint64>::max() / Amount::UnitsPerWhole;
        // The limit keeps the multiplication within 64 bits; a larger number goes on to
        // amountOfNumber below.
        if (isNumberFormat(m_value.format) && store.kind() == ColumnKind::Integer
            && std::abs(store.number(stored)) <= LargestWhole)
            return Cell{Amount::fromUnits(store.number(stored) * Amount::UnitsPerWhole), {}};
        // Text keeps its wording even under a number format; its leading number counts in sums.
        if (store.kind() == ColumnKind::Text)
            return Cell{std::nullopt, store.text(stored)};
        const FieldValue field = store.value(stored);
        if (isNumberFormat(m_value.format) && isNumberKind(field.kind())) {
            const Result<Amount> amount = amountOfNumber(field);
            if (amount.ok())
                return Cell{amount.value(), {}};
        }
        return Cell{std::nullopt, field.toTextOrEmpty()};
    }
    // Stays empty until a part counts: missing and 5 give 5, missing and missing print as nothing.
    std::optional<Amount> sum;
    for (const int column : m_columns) {
        const FieldValue field = m_rows.value(row, column);
        // A sum with an unreadable part is no figure: the part is shown.
        if (field.isUnreadable())
            return Cell{std::nullopt, field.textValue(), true};
        const Result<std::optional<Amount>> part = countOf(field);
        if (!part.ok())
            return part.error();
        if (!part.value())
            continue;
        const Result<Amount> grown = sum.value_or(Amount()).plus(*part.value());
        if (!grown.ok())
            return grown.error();
        sum = grown.value();
    }
    return Cell{sum, {}};
}

int ReportValues::decimalsFor(Amount amount)
{
    // 12.50 is a whole number of cents and gives 2; 12.345 leaves half a cent over and gives 4.
    return amount.units() % UnitsPerCent == 0 ? 2 : Amount::Decimals;
}

QString ReportValues::amountText(Amount amount, ReportFormat format, int moneyDecimals)
{
    QString text = amount.toText();
    if (format != ReportFormat::Money)
        return text;
    // Zeros are added but digits are not cut. For two decimals "12.5" becomes "12.50", "12" first
    // gets its point and becomes "12.00", and "12.345" stays as it is.
    qsizetype point = text.indexOf(u'.');
    if (point < 0) {
        point = text.size();
        text += u'.';
    }
    const qsizetype decimals = text.size() - point - 1;
    if (decimals < moneyDecimals)
        text += QString(moneyDecimals - decimals, u'0');
    return text;
}

QString ReportValues::text(const Cell& cell, ReportFormat format, int moneyDecimals)
{
    if (cell.amount)
        return amountText(*cell.amount, format, moneyDecimals);
    return cell.text;
}
