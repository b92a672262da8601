#include "pagewalk.h"

#include "code128symbol.h"
#include "errornumbers.h"
#include "reportvalues.h"
#include "valuerules.h"

#include <QFontMetricsF>

#include <algorithm>
#include <limits>

using namespace ReportSpacing;
using namespace ReportPagesDetail;

namespace {
using Item = ReportDocument::Item;
using Page = ReportDocument::Page;
}  // namespace

// The report's pages are counted, and each laid out, by a walk.
Outcome ReportPages::prepare()
{
    for (const QString& column : m_definition.namedColumns()) {
        if (m_rows.columnIndex(column) < 0)
            return DataError{ReportError::FileRefused,
                             QStringLiteral("The report file %1 prints the column %2, which the report's rows do not have.")
                                 .arg(m_definition.fileName, column)};
    }
    if (isTable()) {
        Result<TablePlan> planned = ReportTable::plan(
            m_definition, m_rows,
            [this](QPageLayout::Orientation orientation) { return printableWidth(m_definition, orientation); },
            CellPadding);
        if (!planned.ok())
            return planned.error();
        m_table = std::move(planned.value());
        m_scale = m_table.scale;
        start(m_table.orientation);
    } else {
        m_scale = m_definition.formScale;
        start(m_definition.orientation);
    }
    PageWalk counting(*this, &m_starts, -1);
    if (const Outcome counted = counting.from(PageStart{}); !counted.ok())
        return counted;
    if (m_definition.onRoll())
        cutRoll(counting.longestBody());
    return {};
}

ReportDocument::Page ReportPages::page(int index) const
{
    for (auto kept = m_kept.begin(); kept != m_kept.end(); ++kept) {
        if (kept->first != index)
            continue;
        if (kept != m_kept.begin())
            m_kept.splice(m_kept.begin(), m_kept, kept);
        return m_kept.front().second;
    }
    Page laidOut;
    if (index >= 0 && index < pageCount()) {
        PageWalk walk(*this, nullptr, index);
        // Every unit laid out here was laid out as the pages were counted.
        if (walk.from(m_starts[std::size_t(index)]).ok())
            laidOut.items = walk.takeItems();
        addHeaderAndFooter(laidOut.items, index);
    }
    m_kept.emplace_front(index, laidOut);
    if (m_kept.size() > KeptPages)
        m_kept.pop_back();
    return laidOut;
}


Outcome PageWalk::from(const PageStart& checkpoint)
{
    m_page = checkpoint.page;
    m_y = checkpoint.y;
    m_fresh = checkpoint.fresh;
    const std::size_t rows = m_pages.m_rows.size();
    const bool table = m_pages.isTable();
    // A table's last unit is its end (the total line); an empty form's one
    // unit says there are no rows.
    const std::size_t units = table || rows == 0 ? rows + 1 : rows;
    for (std::size_t unit = checkpoint.unit; unit < units && !stopped(); ++unit) {
        const PageStart::Line* resumed = unit == checkpoint.unit && checkpoint.line ? &*checkpoint.line : nullptr;
        m_unit = PageStart{unit, m_page, m_y, m_fresh, std::nullopt};
        Outcome laid;
        if (table && m_page < 0)
            newPage();
        if (table && unit < rows) {
            laid = tableRow(unit, resumed);
        } else if (table) {
            if (rows == 0)
                line({LineCell{NoRows, 0, m_pages.m_width, Style::Body, Qt::AlignLeft}});
            if (!m_pages.m_definition.totalCaption.isEmpty() && !stopped())
                totalLine();
        } else if (rows == 0) {
            newPage();
            line({LineCell{NoRows, 0, m_pages.m_width, Style::Body, Qt::AlignLeft}});
        } else {
            laid = formRow(unit, resumed);
        }
        if (!laid.ok())
            return laid;
    }
    return {};
}

// A page that a form's line opens, or that the rest of a cut line opens,
// is laid out from that line on; any other from the unit's beginning,
// which costs a line or two at most.
void PageWalk::newPage()
{
    if (m_page >= 0)
        m_longestBody = std::max(m_longestBody, m_y);
    ++m_page;
    if (m_starts) {
        PageStart start = m_unit;
        if (m_moving && (m_formLine || m_movingCut)) {
            start.page = m_page - 1;
            start.line = PageStart::Line{m_formLine.value_or(0), *m_moving, m_movingHeight, m_repeated, m_heading};
        }
        m_starts->push_back(std::move(start));
    }
    if (stopped())
        return;
    m_y = m_pages.m_headerHeight;
    if (m_pages.isTable())
        tableCaptions();
    else
        repeatedLines();
    m_fresh = true;
}

// A barcode of the value, on a line of its own; a value that cannot be
// encoded, or is too long for the line, is left out (its text is printed
// by the lines beside it).
void PageWalk::barcode(const QString& text)
{
    const double unitsPerMillimetre = ReportDocument::UnitsPerInch / 25.4;
    const std::optional<Code128Symbol> symbol = Code128Symbol::encode(text.trimmed());
    if (!symbol || !symbol->fits(m_pages.m_width, unitsPerMillimetre))
        return;
    const double height = BarcodeMillimetres * unitsPerMillimetre * std::min(m_pages.m_scale, 1.0);
    if (!fits(height + gap()) && !m_fresh)
        newPage();
    add(Item{Item::Kind::Barcode, QRectF(0, m_y + gap() / 2, m_pages.m_width, height), text.trimmed(), Style::Body,
             Qt::AlignHCenter});
    m_y += height + gap();
    m_fresh = false;
}

void PageWalk::rule()
{
    m_y += RuleGap / 2;
    add(Item{Item::Kind::Rule, QRectF(0, m_y, m_pages.m_width, 0), {}, Style::Body, {}});
    m_y += RuleGap / 2;
}

// A text's height where it is placed: one line of its font when it is a
// number or a date, or a plain text that fits on one line; otherwise as
// the text is drawn. A long text still held by its part is taller than
// any height that matters.
double PageWalk::heightOf(const LineCell& cell) const
{
    if (cell.longText)
        return std::numeric_limits<double>::infinity();
    const double room = cell.width - 2 * padding();
    if (cell.oneLine || cell.text.isEmpty() || m_pages.measure(cell.style).fitsOneLine(cell.text, room))
        return m_pages.lineHeight(cell.style);
    return ReportDocument::heightOf(cell.text, cell.style, room, m_pages.m_scale);
}

void PageWalk::holdLong(LineCell& cell, std::optional<double> height) const
{
    if (cell.oneLine)
        return;
    if (!cell.longText && cell.text.size() >= LongText::Shortest) {
        cell.longText = std::make_shared<const LongText>(std::move(cell.text), cell.style, cell.width - 2 * padding(),
                                                         m_pages.m_scale, m_pages.measure(cell.style));
        cell.text.clear();
        cell.from = 0;
    }
    if (cell.longText && height && !cell.longText->tallerThan(cell.from, *height)) {
        cell.text = cell.longText->text().mid(cell.from);
        cell.longText.reset();
        cell.from = 0;
    }
}

LineCell PageWalk::cut(LineCell& cell, double height) const
{
    LineCell part = cell;
    if (cell.oneLine) {
        cell.text.clear();
        return part;
    }
    holdLong(cell, std::nullopt);
    if (cell.longText) {
        const qsizetype length = cell.longText->fittingLength(cell.from, height);
        part.longText.reset();
        part.from = 0;
        part.text = cell.longText->text().mid(cell.from, length);
        cell.from += length;
        if (cell.from >= cell.longText->size()) {
            cell.longText.reset();
            cell.from = 0;
        }
        return part;
    }
    const qsizetype length =
        ReportDocument::fittingLength(cell.text, cell.style, cell.width - 2 * padding(), height, m_pages.m_scale);
    part.text.truncate(length);
    cell.text.remove(0, length);
    return part;
}

void PageWalk::place(const std::vector<LineCell>& cells, double height)
{
    if (keeping()) {
        for (const LineCell& cell : cells) {
            const QRectF place(cell.left + padding(), m_y, cell.width - 2 * padding(), height);
            const int wrapping = cell.oneLine ? int(Qt::TextSingleLine)
                                              : ReportDocument::wrappingFor(cell.text, cell.style, place.width(),
                                                                            m_pages.m_scale);
            add(Item{Item::Kind::Text, place, cell.text, cell.style, cell.alignment | Qt::AlignTop, wrapping,
                     m_pages.m_scale * cell.shrink});
        }
    }
    m_y += height + gap();
    m_fresh = false;
}

// One line of cells, on the next page when it does not fit below the last;
// a line taller than a whole page goes on over as many as it needs, its
// wrapped texts cut between their lines.
void PageWalk::line(std::vector<LineCell> cells, std::optional<double> knownHeight)
{
    while (!stopped()) {
        double height = 0;
        if (knownHeight) {
            height = *knownHeight;
        } else {
            // Taller than this, a line neither fits nor is any less taller than a page.
            const double matters = m_pages.m_bodyBottom - std::min(m_y, m_pages.m_headerHeight);
            for (LineCell& cell : cells) {
                holdLong(cell, matters);
                height = std::max(height, heightOf(cell));
            }
        }
        if (fits(height)) {
            place(cells, height);
            return;
        }
        // A line that no page holds starts where it stands, when a line of
        // it fits there.
        const double lineHeight = m_pages.lineHeight(Style::Body);
        const bool tallerThanAPage = height > m_pages.m_bodyBottom - m_pages.m_headerHeight;
        if (!m_fresh && !(tallerThanAPage && fits(lineHeight))) {
            moveToNewPage(cells, knownHeight, false);
            continue;
        }
        const double room = std::max(m_pages.m_bodyBottom - m_y, lineHeight);
        std::vector<LineCell> parts;
        double placed = 0;
        for (LineCell& cell : cells) {
            parts.push_back(cut(cell, room));
            placed = std::max(placed, heightOf(parts.back()));
        }
        place(parts, placed);
        if (std::all_of(cells.begin(), cells.end(), [](const LineCell& cell) { return cell.empty(); }))
            return;
        knownHeight.reset();
        moveToNewPage(cells, knownHeight, true);
    }
}

void PageWalk::moveToNewPage(const std::vector<LineCell>& cells, std::optional<double> height, bool cut)
{
    m_moving = &cells;
    m_movingHeight = height;
    m_movingCut = cut;
    newPage();
    m_moving = nullptr;
}

std::vector<LineCell> PageWalk::tableLineCells(const std::vector<QString>& texts, Style style) const
{
    std::vector<LineCell> cells;
    double left = 0;
    const std::vector<double>& widths = m_pages.m_table.widths;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const ReportFormat format = m_pages.m_definition.columns[i].value.format;
        const bool number = format == ReportFormat::Whole || format == ReportFormat::Money;
        cells.push_back(LineCell{texts[i], left, widths[i], style, number ? Qt::AlignRight : Qt::AlignLeft,
                             style != Style::ColumnCaption && isOneLineFormat(format)});
        left += widths[i];
    }
    return cells;
}

// A row whose line fits where it stands is only counted, unless its page
// is the one kept; its height is the plan's.
Outcome PageWalk::tableRow(std::size_t row, const PageStart::Line* resumed)
{
    if (resumed) {
        newPage();
        line(resumed->cells, resumed->height);
        return {};
    }
    const double height = m_pages.m_table.rowHeights[row];
    if (!keeping() && fits(height)) {
        m_y += height + gap();
        m_fresh = false;
        return {};
    }
    const Result<std::vector<QString>> texts =
        ReportTable::rowTexts(m_pages.m_definition, m_pages.m_rows, m_pages.m_table, row);
    if (!texts.ok())
        return texts.error();
    line(tableLineCells(texts.value(), Style::Body), height);
    return {};
}

void PageWalk::tableCaptions()
{
    std::vector<QString> captions;
    for (const ReportColumn& column : m_pages.m_definition.columns)
        captions.push_back(column.caption);
    std::vector<LineCell> cells = tableLineCells(captions, Style::ColumnCaption);
    if (!m_captionsHeight) {
        double height = 0;
        for (const LineCell& cell : cells)
            height = std::max(height, heightOf(cell));
        m_captionsHeight = height;
    }
    line(std::move(cells), m_captionsHeight);
    rule();
}

// The totals under their columns; the caption before the first of them when
// it fits there on one line, else on a line of its own above them. Under
// them, a line for each value they leave out.
void PageWalk::totalLine()
{
    rule();
    const QString caption = m_pages.filled(m_pages.m_definition.totalCaption, 0, 0);
    const std::vector<double>& widths = m_pages.m_table.widths;
    std::vector<LineCell> totals;
    double left = 0;
    double before = -1;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (m_pages.m_definition.columns[i].total) {
            if (before < 0)
                before = left;
            totals.push_back(LineCell{m_pages.m_table.totals[i], left, widths[i], Style::Strong, Qt::AlignRight, true});
        }
        left += widths[i];
    }
    const double captionWidth =
        QFontMetricsF(ReportDocument::font(Style::Strong, m_pages.m_scale)).horizontalAdvance(caption) + 2 * padding();
    if (before > 0 && captionWidth <= before) {
        totals.insert(totals.begin(), LineCell{caption, 0, before, Style::Strong, Qt::AlignLeft, true});
    } else {
        line({LineCell{caption, 0, m_pages.m_width, Style::Strong, Qt::AlignLeft}});
    }
    if (before >= 0)
        line(std::move(totals));
    for (const QString& leftOut : m_pages.m_table.leftOut)
        line({LineCell{leftOut, 0, m_pages.m_width, Style::Body, Qt::AlignLeft}});
}

// A caption and its value; a count of garments and an other item only when
// it is not 0, so that the lines add up to the order's pieces.
Result<std::vector<LineCell>> PageWalk::valueLine(const ReportFormLine& formLine, std::size_t row) const
{
    const ReportRows& rows = m_pages.m_rows;
    const double width = m_pages.m_width;
    // A value's caption is short and its value may be long; an item's name
    // is long and its count short.
    const double captionWidth = width * (formLine.kind == ReportFormLine::Kind::Value
                                             ? m_pages.m_definition.captionShare
                                             : m_pages.m_definition.itemShare);
    const auto pair = [&](const QString& caption, Style captionStyle, const QString& value, Style valueStyle,
                          Qt::Alignment valueAlignment, bool oneLine) {
        return std::vector<LineCell>{LineCell{caption, 0, captionWidth, captionStyle, Qt::AlignLeft},
                                 LineCell{value, captionWidth, width - captionWidth, valueStyle, valueAlignment, oneLine}};
    };
    switch (formLine.kind) {
    case ReportFormLine::Kind::Value: {
        const Result<ReportValues::Cell> cell = ReportValues::read(formLine.value, rows, row);
        if (!cell.ok())
            return cell.error();
        if (formLine.optional && !cell.value().amount && cell.value().text.isEmpty())
            return std::vector<LineCell>{};
        const int decimals = cell.value().amount ? ReportValues::decimalsFor(*cell.value().amount) : 2;
        const bool oneLine = isOneLineFormat(formLine.value.format) && cell.value().amount;
        return pair(formLine.caption, Style::Caption, ReportValues::text(cell.value(), formLine.value.format, decimals),
                    Style::Body, Qt::AlignLeft, oneLine || formLine.value.format == ReportFormat::Date);
    }
    case ReportFormLine::Kind::Heading:
        return pair(formLine.caption, Style::Caption, formLine.secondCaption, Style::Caption, Qt::AlignRight, false);
    case ReportFormLine::Kind::Item: {
        const Result<std::optional<Amount>> count =
            ReportValues::countOf(rows.value(row, rows.columnIndex(formLine.value.columns[0])));
        if (!count.ok())
            return count.error();
        if (!count.value() || *count.value() == Amount())
            return std::vector<LineCell>{};
        return pair(formLine.caption, Style::Body, count.value()->toText(), Style::Body, Qt::AlignRight, true);
    }
    case ReportFormLine::Kind::Other: {
        // name:quantity, split at the last colon so that a name may hold one.
        const QString text = rows.value(row, rows.columnIndex(formLine.value.columns[0])).toTextOrEmpty();
        const qsizetype colon = text.lastIndexOf(u':');
        const double count = LeadingNumber(colon < 0 ? text : text.mid(colon + 1));
        if (count == 0)
            return std::vector<LineCell>{};
        return pair(colon < 0 ? QString() : text.left(colon), Style::Body, PlainNumberText(count), Style::Body,
                    Qt::AlignRight, true);
    }
    case ReportFormLine::Kind::Note: {
        const QString text = m_pages.filled(formLine.caption, 0, 0);
        if (text.trimmed().isEmpty())
            return std::vector<LineCell>{};
        return std::vector<LineCell>{LineCell{text, 0, width, Style::Body, Qt::AlignHCenter}};
    }
    case ReportFormLine::Kind::Rule:
    case ReportFormLine::Kind::Space:
    case ReportFormLine::Kind::Barcode:
        break;
    }
    return std::vector<LineCell>{};
}

// A number never leaves its place (a narrow roll, a long amount): a line
// whose number is wider than its room sets the number smaller, down to a
// floor; below it the number goes on a line of its own under its caption,
// across the whole width, set smaller only if even that needs it.
void PageWalk::lineKeepingNumbers(std::vector<LineCell> cells)
{
    constexpr double SmallestShare = 0.75;
    if (cells.size() != 2 || !cells[1].oneLine || cells[1].text.isEmpty()) {
        line(std::move(cells));
        return;
    }
    LineCell& value = cells[1];
    const double needed =
        QFontMetricsF(ReportDocument::font(value.style, m_pages.m_scale)).horizontalAdvance(value.text);
    const double room = value.width - 2 * padding();
    if (needed <= room) {
        line(std::move(cells));
        return;
    }
    // Fonts come in steps: the share is made a little smaller until the
    // number fits as it is drawn.
    const auto fittingShare = [&](double width) {
        double share = width / needed;
        while (share > 0.05
               && QFontMetricsF(ReportDocument::font(value.style, m_pages.m_scale * share)).horizontalAdvance(value.text)
                      > width)
            share *= 0.98;
        return share;
    };
    if (needed * SmallestShare <= room) {
        value.shrink = fittingShare(room);
        line(std::move(cells));
        return;
    }
    LineCell caption = cells[0];
    caption.width = m_pages.m_width;
    value.left = 0;
    value.width = m_pages.m_width;
    value.alignment = Qt::AlignRight;
    const double wide = value.width - 2 * padding();
    if (needed > wide)
        value.shrink = fittingShare(wide);
    line({caption});
    line({value});
}

// A row's further pages begin with its repeated values, each on one line
// (a long one shortened with "…": the whole of it is on the row's first page).
void PageWalk::repeatedLines()
{
    const double width = m_pages.m_width;
    const double captionWidth = width * m_pages.m_definition.captionShare;
    const QFontMetricsF metrics(ReportDocument::font(Style::Body));
    const double room = width - captionWidth - 2 * padding();
    for (const auto& [caption, value] : m_repeated) {
        // Only a kept page shows the line; a long value is shortened from
        // its beginning, which holds all the line shows of it.
        QString shown;
        if (keeping()) {
            shown = metrics.elidedText(value.left(LongText::Shortest), Qt::ElideRight, room);
            if (value.size() > LongText::Shortest && shown == value.left(LongText::Shortest))
                shown = metrics.elidedText(value, Qt::ElideRight, room);
        }
        place({LineCell{caption, 0, captionWidth, Style::Caption, Qt::AlignLeft, true},
               LineCell{shown, captionWidth, width - captionWidth, Style::Body, Qt::AlignLeft, true}},
              m_pages.lineHeight(Style::Body));
    }
    if (!m_repeated.empty())
        rule();
    if (m_heading) {
        place({LineCell{m_heading->first, 0, width * m_pages.m_definition.itemShare, Style::Caption, Qt::AlignLeft, true},
               LineCell{m_heading->second, width * m_pages.m_definition.itemShare,
                        width - width * m_pages.m_definition.itemShare, Style::Caption, Qt::AlignRight, true}},
              m_pages.lineHeight(Style::Caption));
        rule();
    }
}

Outcome PageWalk::formRow(std::size_t row, const PageStart::Line* resumed)
{
    const std::vector<ReportFormLine>& lines = m_pages.m_definition.lines;
    if (resumed) {
        m_repeated = resumed->repeated;
        m_heading = resumed->heading;
        m_tableDone = false;
        for (std::size_t at = 0; at < resumed->formLine && !m_tableDone; ++at)
            m_tableDone = lines[at].kind == ReportFormLine::Kind::Heading;
        m_tableDone = m_tableDone && !m_heading;
    } else {
        m_repeated.clear();
        m_heading.reset();
        m_tableDone = false;
        newPage();
    }
    for (std::size_t at = resumed ? resumed->formLine : 0; at < lines.size(); ++at) {
        const ReportFormLine& formLine = lines[at];
        if (stopped())
            return {};
        if (formLine.kind == ReportFormLine::Kind::Rule) {
            if (m_heading) {
                m_heading.reset();
                m_tableDone = true;
            }
            rule();
            continue;
        }
        if (formLine.kind == ReportFormLine::Kind::Space) {
            m_y += LineGap * 3;
            continue;
        }
        if (formLine.kind == ReportFormLine::Kind::Barcode) {
            barcode(m_pages.m_rows.value(row, m_pages.m_rows.columnIndex(formLine.value.columns[0])).toTextOrEmpty());
            continue;
        }
        Result<std::vector<LineCell>> cells = valueLine(formLine, row);
        if (!cells.ok())
            return cells.error();
        if (cells.value().empty())
            continue;
        // A total after the table of items stands under the items' counts.
        const ReportFormat format = formLine.value.format;
        if (m_tableDone && formLine.kind == ReportFormLine::Kind::Value
            && (format == ReportFormat::Whole || format == ReportFormat::Money) && cells.value()[1].oneLine)
            cells.value()[1].alignment = Qt::AlignRight;
        m_formLine = at;
        if (resumed && at == resumed->formLine) {
            newPage();
            line(resumed->cells, resumed->height);
        } else {
            lineKeepingNumbers(cells.value());
        }
        m_formLine.reset();
        if (formLine.kind == ReportFormLine::Kind::Heading) {
            rule();
            m_heading.emplace(cells.value()[0].text, cells.value()[1].text);
        }
        if (formLine.repeat)
            m_repeated.emplace_back(cells.value()[0].text, cells.value()[1].text);
    }
    return {};
}
