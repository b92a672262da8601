#pragma once

#include "amount.h"
#include "dataerror.h"
#include "fieldvalue.h"
#include "reportfile.h"
#include "reportquery.h"

#include <optional>
#include <vector>

// The values a report prints, read from its rows. A value of several
// columns is their sum, a missing one counting 0; when all of them are
// missing the value is missing too and prints as nothing. Money is written
// with one number of decimals for a whole column: two, or four where any of
// its amounts needs more than two.
namespace ReportValues {
// One value before it is written: its amount when it is a number printed as
// a number, else its text as stored (empty for a missing value). A stored
// text that does not read as its numeric column's kind prints as it is
// stored and is unreadable: no total counts it.
struct Cell {
    std::optional<Amount> amount;
    QString text;
    bool unreadable = false;
};

Result<Cell> read(const ReportValue& value, const ReportRows& rows, std::size_t row);

// One value read over many rows: its columns are found once, and an amount
// or a whole number of one column is taken straight from its store.
class Reader {
public:
    Reader(const ReportValue& value, const ReportRows& rows);
    Result<Cell> read(std::size_t row) const;

private:
    const ReportValue& m_value;
    const ReportRows& m_rows;
    std::vector<int> m_columns;
};

// A cell's amount as a count or a sum takes it: a text counts by its leading
// number, a missing or unreadable value as nothing.
Result<std::optional<Amount>> countOf(const FieldValue& value);

// The decimals money needs to show an amount exactly: 2 or 4.
int decimalsFor(Amount amount);

// The text of a cell: its amount in the format (money with the decimals
// given), else its text.
QString text(const Cell& cell, ReportFormat format, int moneyDecimals);
QString amountText(Amount amount, ReportFormat format, int moneyDecimals);
}  // namespace ReportValues
