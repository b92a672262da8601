#include "reporttable.h"

#include "reportdocument.h"
#include "reportvalues.h"
#include "tablecolumns.h"
#include "textmeasure.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {
using Style = ReportDocument::Style;

// What a column adds to its total from one row: each of its columns'
// counts, a missing one counting nothing.
Outcome addToTotal(const ReportColumn& column, const std::vector<int>& indices, const ReportRows& rows,
                   std::optional<Amount>& total)
{
    for (const int index : indices) {
        const ColumnStore& store = rows.store(index);
        const bool amounts = store.kind() == ColumnKind::Amount;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const std::size_t stored = rows.storedRow(row);
            std::optional<Amount> part;
            if (amounts) {
                if (store.isNull(stored))
                    continue;
                part = Amount::fromUnits(store.number(stored));
            } else {
                const Result<std::optional<Amount>> counted = ReportValues::countOf(store.value(stored));
                if (!counted.ok())
                    return counted.error();
                if (!counted.value())
                    continue;
                part = counted.value();
            }
            const Result<Amount> grown = total.value_or(Amount()).plus(*part);
            if (!grown.ok())
                return grown.error();
            total = grown.value();
        }
    }
    Q_UNUSED(column);
    return {};
}

// The decimals a money column prints with: two, or four where any of its
// amounts needs them.
Result<int> moneyDecimals(const ReportColumn& column, const ReportRows& rows)
{
    int decimals = 2;
    const ReportValues::Reader reader(column.value, rows);
    for (std::size_t row = 0; row < rows.size() && decimals < Amount::Decimals; ++row) {
        const Result<ReportValues::Cell> cell = reader.read(row);
        if (!cell.ok())
            return cell.error();
        if (cell.value().amount)
            decimals = std::max(decimals, ReportValues::decimalsFor(*cell.value().amount));
    }
    return decimals;
}
}  // namespace

bool ReportTable::isOneLine(const ReportColumn& column)
{
    return column.value.format != ReportFormat::Text;
}

Result<TablePlan> ReportTable::plan(const ReportDefinition& definition, const ReportRows& rows,
                                    const std::function<double(QPageLayout::Orientation)>& pageWidth, double padding)
{
    const std::size_t count = definition.columns.size();
    TablePlan plan;
    plan.decimals.assign(count, 2);
    std::vector<ReportValues::Reader> readers;
    for (std::size_t i = 0; i < count; ++i) {
        const ReportColumn& column = definition.columns[i];
        readers.emplace_back(column.value, rows);
        std::optional<Amount> total;
        if (column.total) {
            std::vector<int> indices;
            for (const QString& name : column.value.columns)
                indices.push_back(rows.columnIndex(name));
            if (const Outcome added = addToTotal(column, indices, rows, total); !added.ok())
                return added.error();
        }
        if (column.value.format == ReportFormat::Money) {
            const Result<int> decimals = moneyDecimals(column, rows);
            if (!decimals.ok())
                return decimals.error();
            plan.decimals[i] = decimals.value();
        }
        if (total)
            plan.decimals[i] = std::max(plan.decimals[i], ReportValues::decimalsFor(*total));
        plan.totals.push_back(total ? ReportValues::amountText(*total, column.value.format, plan.decimals[i]) : QString());
    }

    // Every value as it prints, in one pass; only the widest are kept.
    const TextMeasure body(Style::Body, 1.0);
    std::vector<TableColumns::WidestTexts> widest(count, TableColumns::WidestTexts(body));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t i = 0; i < count; ++i) {
            const Result<ReportValues::Cell> cell = readers[i].read(row);
            if (!cell.ok())
                return cell.error();
            widest[i].add(ReportValues::text(cell.value(), definition.columns[i].value.format, plan.decimals[i]));
        }
    }
    std::vector<TableColumns::Column> fitted;
    for (std::size_t i = 0; i < count; ++i) {
        const ReportColumn& column = definition.columns[i];
        fitted.push_back(TableColumns::Column{column.caption, widest[i].widest(), plan.totals[i], isOneLine(column),
                                              column.width});
    }
    const TableColumns::Fit fit = TableColumns::fit(fitted, definition.orientation, pageWidth, padding);
    plan.orientation = fit.orientation;
    plan.scale = fit.scale;
    plan.widths = fit.widths;

    // Each row's line is as tall as its tallest text: one line of the body
    // font, unless a text wraps or is drawn in another font.
    const double oneLine = ReportDocument::lineHeight(Style::Body, plan.scale);
    plan.rowHeights.assign(rows.size(), float(oneLine));
    const TextMeasure scaled(Style::Body, plan.scale);
    for (std::size_t i = 0; i < count; ++i) {
        if (isOneLine(definition.columns[i]))
            continue;
        const double room = plan.widths[i] - 2 * padding * plan.scale;
        QHash<QString, float> heights;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const Result<ReportValues::Cell> cell = readers[i].read(row);
            const QString text = ReportValues::text(cell.value(), definition.columns[i].value.format, plan.decimals[i]);
            if (text.isEmpty() || scaled.fitsOneLine(text, room))
                continue;
            auto found = heights.constFind(text);
            if (found == heights.constEnd())
                found = heights.insert(text, float(ReportDocument::heightOf(text, Style::Body, room, plan.scale)));
            plan.rowHeights[row] = std::max(plan.rowHeights[row], *found);
        }
    }
    return plan;
}

Result<std::vector<QString>> ReportTable::rowTexts(const ReportDefinition& definition, const ReportRows& rows,
                                                   const TablePlan& plan, std::size_t row)
{
    std::vector<QString> texts;
    for (std::size_t i = 0; i < definition.columns.size(); ++i) {
        const ReportColumn& column = definition.columns[i];
        const Result<ReportValues::Cell> cell = ReportValues::read(column.value, rows, row);
        if (!cell.ok())
            return cell.error();
        texts.push_back(ReportValues::text(cell.value(), column.value.format, plan.decimals[i]));
    }
    return texts;
}
