#include "reporttable.h"

#include "reportdocument.h"
#include "reportvalues.h"
#include "tablecolumns.h"
#include "textmeasure.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace {
using Style = ReportDocument::Style;

// The rows (in the report's order) whose value of a column is a stored text
// that does not read as the column's kind, with that text.
std::map<std::size_t, QString> unreadableRows(const ReportRows& rows, int index)
{
    std::map<std::size_t, QString> found;
    const ColumnStore& store = rows.store(index);
    if (store.unreadableCount() == 0)
        return found;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::size_t stored = rows.storedRow(row);
        if (!store.isNull(stored))
            continue;
        if (const FieldValue value = store.value(stored); value.isUnreadable())
            found.emplace(row, value.textValue());
    }
    return found;
}

// What a column adds to its total from one row: each of its columns'
// counts, a missing one counting nothing. A row with an unreadable value in
// any of them adds nothing: its sum is no figure.
Outcome addToTotal(const std::vector<int>& indices, const ReportRows& rows,
                   const std::map<int, std::map<std::size_t, QString>>& unreadable, std::optional<Amount>& total)
{
    std::vector<std::size_t> skipped;
    for (const int index : indices) {
        for (const auto& [row, text] : unreadable.at(index))
            skipped.push_back(row);
    }
    std::sort(skipped.begin(), skipped.end());
    for (const int index : indices) {
        const ColumnStore& store = rows.store(index);
        const bool amounts = store.kind() == ColumnKind::Amount;
        auto nextSkipped = skipped.begin();
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (nextSkipped != skipped.end() && *nextSkipped == row) {
                while (nextSkipped != skipped.end() && *nextSkipped == row)
                    ++nextSkipped;
                continue;
            }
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

// What a stored column is called under the totals: the caption of the
// column that prints it alone, without its unit ("Salary (Rs)" gives
// "Salary"), else its own name.
QString valueLabel(const ReportDefinition& definition, const QString& name)
{
    for (const ReportColumn& column : definition.columns) {
        if (column.value.columns.size() != 1 || column.value.columns[0].compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QString caption = column.caption;
        if (const qsizetype unit = caption.lastIndexOf(QLatin1String(" (")); unit > 0 && caption.endsWith(u')'))
            caption.truncate(unit);
        return caption;
    }
    return name;
}

// The row's name under the totals: the file's text with each {column}
// standing for the row's value there, or "row N".
QString rowName(const ReportDefinition& definition, const ReportRows& rows, std::size_t row)
{
    if (definition.totalRowName.isEmpty())
        return QStringLiteral("row %1").arg(row + 1);
    static const QRegularExpression field(QStringLiteral("\\{(\\w+)\\}"));
    QString name;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : field.globalMatch(definition.totalRowName)) {
        name += QStringView(definition.totalRowName).sliced(from, match.capturedStart() - from);
        const int index = rows.columnIndex(match.captured(1));
        name += index >= 0 ? rows.value(row, index).toTextOrEmpty() : match.captured(0);
        from = match.capturedEnd();
    }
    return name + QStringView(definition.totalRowName).sliced(from).toString();
}

// One line for each unreadable value a total leaves out, by row, then in
// the order of the report's columns.
std::vector<QString> leftOutLines(const ReportDefinition& definition, const ReportRows& rows,
                                  const std::vector<int>& order,
                                  const std::map<int, std::map<std::size_t, QString>>& unreadable)
{
    std::map<std::size_t, std::vector<std::pair<int, QString>>> byRow;
    for (const int index : order) {
        for (const auto& [row, text] : unreadable.at(index))
            byRow[row].emplace_back(index, text);
    }
    std::vector<QString> lines;
    for (const auto& [row, values] : byRow) {
        const QString name = rowName(definition, rows, row);
        for (const auto& [index, text] : values) {
            lines.push_back(QStringLiteral("%1 of %2 is not a number: '%3' \u2014 not counted")
                                .arg(valueLabel(definition, rows.columns[index]), name, text));
        }
    }
    return lines;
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

Result<TablePlan> ReportTable::plan(const ReportDefinition& definition, const ReportRows& rows,
                                    const std::function<double(QPageLayout::Orientation)>& pageWidth, double padding)
{
    const std::size_t count = definition.columns.size();
    TablePlan plan;
    plan.decimals.assign(count, 2);
    std::vector<ReportValues::Reader> readers;
    // The unreadable values of every column a total adds up, found once.
    std::map<int, std::map<std::size_t, QString>> unreadable;
    std::vector<int> totalled;
    for (const ReportColumn& column : definition.columns) {
        for (const QString& name : column.value.columns) {
            const int index = rows.columnIndex(name);
            if (column.total && !unreadable.contains(index)) {
                unreadable.emplace(index, unreadableRows(rows, index));
                totalled.push_back(index);
            }
        }
    }
    plan.leftOut = leftOutLines(definition, rows, totalled, unreadable);
    for (std::size_t i = 0; i < count; ++i) {
        const ReportColumn& column = definition.columns[i];
        readers.emplace_back(column.value, rows);
        std::optional<Amount> total;
        if (column.total) {
            std::vector<int> indices;
            for (const QString& name : column.value.columns)
                indices.push_back(rows.columnIndex(name));
            if (const Outcome added = addToTotal(indices, rows, unreadable, total); !added.ok())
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
        const double room = plan.widths[i] - 2 * padding * plan.scale;
        const int single = column.value.columns.size() == 1 ? rows.columnIndex(column.value.columns[0]) : -1;
        const ColumnStore* stored = single >= 0 && rows.store(single).kind() == ColumnKind::Text ? &rows.store(single)
                                                                                                 : nullptr;
        QHash<QString, float> heights;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (stored) {
                // A plain ASCII text well inside its room needs no string.
                const std::optional<double> estimate = scaled.estimateAscii(stored->utf8(rows.storedRow(row)));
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
