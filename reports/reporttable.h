#pragma once

#include "dataerror.h"
#include "reportfile.h"
#include "reportquery.h"

#include <QPageLayout>
#include <QString>

#include <functional>
#include <vector>

// A table report's columns, worked out once over all of its rows: each
// column's money decimals and total, the columns' widths and the size their
// texts are set at (TableColumns), and how tall each row's line is, so that
// the pages can be counted without laying them out.
struct TablePlan {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double scale = 1;
    std::vector<double> widths;   // in units, each with its padding
    std::vector<int> decimals;    // money decimals by column
    std::vector<QString> totals;  // by column; empty where none is added up
    // Under the totals: each stored value a total leaves out because it does
    // not read as a number, with its row.
    std::vector<QString> leftOut;
    std::vector<float> rowHeights;
};

namespace ReportTable {
// pageWidth: the printable width of a page in an orientation; padding: the
// room at either side of a cell's text at full size.
Result<TablePlan> plan(const ReportDefinition& definition, const ReportRows& rows,
                       const std::function<double(QPageLayout::Orientation)>& pageWidth, double padding);

// A row's texts as the table prints them.
Result<std::vector<QString>> rowTexts(const ReportDefinition& definition, const ReportRows& rows,
                                      const TablePlan& plan, std::size_t row);

// Whether the column's values are printed on one line whatever their width
// (numbers and dates).
bool isOneLine(const ReportColumn& column);
}  // namespace ReportTable
