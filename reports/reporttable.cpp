/*
 * Plans a report's table before any page is laid out, and gives the texts of single rows
 * afterwards. The plan is made in passes that depend on each other: totals and decimals settle how
 * values print, the widest printed texts then decide the orientation, scale and column widths, and
 * those widths decide how tall each row is. Row texts are later printed with the plan's decimals,
 * so they match what was measured. Much of the code avoids building a string for every cell, since
 * each pass may go over all the rows.
 */
#include "reporttable.h"

#include "reportdocument.h"
#include "reportvalues.h"
#include "tablecolumns.h"
#include "textmeasure.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace {
using Style = ReportDocument::Style;

// What a column adds to its total from one row: each of its columns'
// counts, a missing one counting nothing.
Outcome addToTotal(const std::vector<int>& indices, const ReportRows& rows, std::optional<Amount>& total)
{
    // The total stays empty until something counts, so a column of missing values differs from one
    // that adds up to zero. The first value that can't be counted or added ends the sum with its
    // error.
    for (const int index : indices) {
        const ColumnStore& store = rows.store(index);
        const bool amounts = store.kind() == ColumnKind::Amount;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // Rows are numbered in the report's order, the stores in their own; each access to a
            // store goes through this translation.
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
    return {};
}

// The decimals a money column prints with: two, or four where any of its
// amounts needs them.
Result<int> moneyDecimals(const ReportColumn& column, const ReportRows& rows)
{
    int decimals = 2;
    const ReportValues::Reader reader(column.value, rows);
    // Stops early once the decimals reach the most an Amount holds, as no later row could raise
    // them.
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

// Feeds one column's printed texts to its widest, the cheapest way its
// values allow: a stored text as its bytes; an amount, a number or a date
// by its shape alone where the font's figures are all alike (TextMeasure),
// one amount of each shape standing for all; anything else as its text.
class ColumnTexts {
public:
    // Picks one way of measuring for the whole column. The rows and the column are kept by
    // reference, with pointers into the rows' stores, so both must outlive this object.
    ColumnTexts(const ReportColumn& column, const ReportRows& rows, int decimals, const TextMeasure& measure)
        : m_column(column), m_rows(rows), m_decimals(decimals), m_reader(column.value, rows), m_widest(measure)
    {
        const int single = column.value.columns.size() == 1 ? rows.columnIndex(column.value.columns[0]) : -1;
        // Real merely stands in for a value made of several columns: it matches neither the Text
        // nor the Date test below, so such a value is read through the reader.
        const ColumnKind kind = single >= 0 ? rows.store(single).kind() : ColumnKind::Real;
        if (column.value.format == ReportFormat::Text && kind == ColumnKind::Text) {
            m_stored = &rows.store(single);
        } else if (measure.uniformFigures() && column.value.format == ReportFormat::Date && kind == ColumnKind::Date) {
            m_dates = &rows.store(single);
        } else if (measure.uniformFigures()) {
            // Without uniform figures no shortcut is taken for amounts, because 111 and 888 could
            // then differ in width.
            m_byShape = column.value.format == ReportFormat::Money || column.value.format == ReportFormat::Whole;
        }
    }

    Outcome add(std::size_t row)
    {
        if (m_stored) {
            m_widest.addUtf8(m_stored->utf8(m_rows.storedRow(row)));
            return {};
        }
        if (m_dates) {
            // Every date prints as MM/DD/YYYY: one stands for all.
            if (m_dateSeen || m_dates->isNull(m_rows.storedRow(row)))
                return {};
            // The first date found goes on to be read and measured below; the rows after it return
            // early.
            m_dateSeen = true;
        }
        const Result<ReportValues::Cell> cell = m_reader.read(row);
        if (!cell.ok())
            return cell.error();
        if (m_byShape && cell.value().amount) {
            // Keeps the first amount of each shape: 12.34 and 98.76 share one entry. Its text is
            // made later, in widest().
            m_shapes.try_emplace(shapeOf(*cell.value().amount), *cell.value().amount);
            return {};
        }
        m_widest.add(ReportValues::text(cell.value(), m_column.value.format, m_decimals));
        return {};
    }

    // To be called after the last add(), since amounts kept by shape reach the measuring only
    // here. Clearing them keeps a second call from measuring them again.
    QStringList widest()
    {
        for (const auto& [shape, amount] : m_shapes)
            m_widest.add(ReportValues::amountText(amount, m_column.value.format, m_decimals));
        m_shapes.clear();
        return m_widest.widest();
    }

private:
    // An amount's digits before and after its point, and its sign: what its
    // text looks like, digits aside.
    static std::tuple<int, int, bool> shapeOf(Amount amount)
    {
        const qint64 units = amount.units();
        // Negated as unsigned, because the lowest qint64 has no positive counterpart and negating
        // it as signed would overflow.
        quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
        quint64 fraction = magnitude % quint64(Amount::UnitsPerWhole);
        int decimals = fraction == 0 ? 0 : Amount::Decimals;
        // Drops trailing zeros from the fraction. With four decimals, 12.50 has the fraction 5000,
        // which shrinks to 5 and leaves one decimal: the shape is {2, 1, false}.
        while (fraction != 0 && fraction % 10 == 0) {
            fraction /= 10;
            --decimals;
        }
        // Starts at one so that an amount below one whole still counts the zero before its point.
        int whole = 1;
        for (quint64 part = magnitude / quint64(Amount::UnitsPerWhole); part >= 10; part /= 10)
            ++whole;
        return {whole, decimals, units < 0};
    }

    const ReportColumn& m_column;
    const ReportRows& m_rows;
    int m_decimals;
    ReportValues::Reader m_reader;
    TableColumns::WidestTexts m_widest;
    const ColumnStore* m_stored = nullptr;
    const ColumnStore* m_dates = nullptr;
    bool m_byShape = false;
    bool m_dateSeen = false;
    std::map<std::tuple<int, int, bool>, Amount> m_shapes;
};

// Decides both how a column is fitted and whether its rows are checked for wrapping in plan().
bool ReportTable::isOneLine(const ReportColumn& column)
{
    return column.value.format != ReportFormat::Text;
}

// The steps must keep their order: decimals before widths, as they change the printed texts, and
// widths before heights, as they decide where texts wrap. An error while reading or adding up
// values ends the plan.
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
            if (const Outcome added = addToTotal(indices, rows, total); !added.ok())
                return added.error();
        }
        if (column.value.format == ReportFormat::Money) {
            const Result<int> decimals = moneyDecimals(column, rows);
            if (!decimals.ok())
                return decimals.error();
            plan.decimals[i] = decimals.value();
        }
        // Cells and total share the larger number of decimals. 0.1250 + 0.1250 makes 0.25, which
        // needs two, yet the total prints with the four its cells need.
        if (total)
            plan.decimals[i] = std::max(plan.decimals[i], ReportValues::decimalsFor(*total));
        // A column without a total gets an empty text, which keeps totals in step with the
        // columns.
        plan.totals.push_back(total ? ReportValues::amountText(*total, column.value.format, plan.decimals[i]) : QString());
    }

    // Every value as it prints, in one pass; only the widest are kept.
    const TextMeasure body(Style::Body, 1.0);
    std::vector<TableColumns::Column> fitted;
    for (std::size_t i = 0; i < count; ++i) {
        const ReportColumn& column = definition.columns[i];
        ColumnTexts texts(column, rows, plan.decimals[i], body);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (const Outcome added = texts.add(row); !added.ok())
                return added.error();
        }
        fitted.push_back(
            TableColumns::Column{column.caption, texts.widest(), plan.totals[i], isOneLine(column), column.width});
    }
    // The texts were measured at scale 1; the scale chosen here applies to the widths and heights
    // that follow.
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
        const ReportColumn& column = definition.columns[i];
        if (isOneLine(column))
            continue;
        // The padding shrinks with the scale: a width of 500 with padding 20 at scale 0.5 leaves
        // 500 - 20 = 480.
        const double room = plan.widths[i] - 2 * padding * plan.scale;
        const int single = column.value.columns.size() == 1 ? rows.columnIndex(column.value.columns[0]) : -1;
        const ColumnStore* stored = single >= 0 && rows.store(single).kind() == ColumnKind::Text ? &rows.store(single)
                                                                                                 : nullptr;
        // Heights already worked out, by text, so a repeated long text is wrapped once. Kept per
        // column, because the room differs between columns.
        QHash<QString, float> heights;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (stored) {
                // A plain ASCII text well inside its room needs no string.
                const std::optional<double> estimate = scaled.estimateAscii(stored->utf8(rows.storedRow(row)));
                // The slack covers the estimate's error. A text too close to the room, or one
                // without an estimate, goes on to the exact check.
                if (estimate && *estimate * (1 + TextMeasure::EstimateSlack) < room)
                    continue;
            }
            const Result<ReportValues::Cell> cell = readers[i].read(row);
            const QString text = ReportValues::text(cell.value(), column.value.format, plan.decimals[i]);
            if (text.isEmpty() || scaled.fitsOneLine(text, room))
                continue;
            auto found = heights.constFind(text);
            if (found == heights.constEnd())
                found = heights.insert(text, float(ReportDocument::heightOf(text, Style::Body, room, plan.scale)));
            // The tallest cell wins: if one column needs 200 and another 600, the row gets 600
            // whichever comes first.
            plan.rowHeights[row] = std::max(plan.rowHeights[row], *found);
        }
    }
    return plan;
}

// Gives one text per column, in the definition's order. The plan must come from the same
// definition, since its decimals are looked up by column index.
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
