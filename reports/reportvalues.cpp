/*
 * Turns the stored fields of a row into the values a report prints, in two steps: read() makes a
 * Cell, and text() writes it once the column's money decimals are known. The split exists because
 * those decimals depend on the whole column: decimalsFor() gives each amount's need, and a caller
 * passes the result back as moneyDecimals. Sums and counts go through countOf(), which is looser
 * than read() about what is a number. No state is kept between calls.
 */
#include "reportvalues.h"

#include "valuerules.h"

namespace {
constexpr qint64 UnitsPerCent = Amount::UnitsPerWhole / 100;

bool isNumberFormat(ReportFormat format)
{
    return format == ReportFormat::Whole || format == ReportFormat::Money;
}

// A date ends as a zero Amount, so callers keep dates out first: countOf() by its own test, read()
// through isNumberKind().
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

// The column must be among the rows' columns, since its index is used unchecked.
const FieldValue& fieldOf(const QString& column, const std::vector<FieldValue>& row, const ReportRows& rows)
{
    return row[std::size_t(rows.columnIndex(column))];
}
}  // namespace

Result<std::optional<Amount>> ReportValues::countOf(const FieldValue& value)
{
    // Nothing is not the same as 0 here: it lets a sum of missing values stay missing.
    if (value.isNull() || value.kind() == ColumnKind::Date)
        return std::optional<Amount>();
    const Result<Amount> amount = amountOfNumber(value);
    if (!amount.ok())
        return amount.error();
    return std::optional<Amount>(amount.value());
}

Result<ReportValues::Cell> ReportValues::read(const ReportValue& value, const std::vector<FieldValue>& row,
                                              const ReportRows& rows)
{
    if (value.columns.size() == 1) {
        const FieldValue& field = fieldOf(value.columns[0], row, rows);
        if (field.isNull())
            return Cell{};
        if (isNumberFormat(value.format) && isNumberKind(field.kind())) {
            const Result<Amount> amount = amountOfNumber(field);
            // An amount that cannot be made is no error for a single column, which then prints its
            // stored text. In a sum below, the same failure ends the reading.
            if (amount.ok())
                return Cell{amount.value(), {}};
        }
        return Cell{std::nullopt, field.toTextOrEmpty()};
    }
    // Stays empty until a first part counts: missing and 5 give 5, missing and missing give a
    // missing value.
    std::optional<Amount> sum;
    for (const QString& column : value.columns) {
        const Result<std::optional<Amount>> part = countOf(fieldOf(column, row, rows));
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
    // 12.50 is a whole number of cents and needs 2 decimals; 12.345 leaves a remainder and takes
    // Amount::Decimals.
    return amount.units() % UnitsPerCent == 0 ? 2 : Amount::Decimals;
}

QString ReportValues::amountText(Amount amount, ReportFormat format, int moneyDecimals)
{
    QString text = amount.toText();
    if (format != ReportFormat::Money)
        return text;
    qsizetype point = text.indexOf(u'.');
    if (point < 0) {
        point = text.size();
        text += u'.';
    }
    // Zeros are added but digits are not cut: with 2 decimals "12" becomes "12." and then "12.00",
    // while "12.345" stays as it is.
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
