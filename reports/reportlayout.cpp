#include "reportlayout.h"

#include "errornumbers.h"
#include "reportvalues.h"
#include "reporttable.h"
#include "textmeasure.h"
#include "valuerules.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <optional>

namespace {
using Item = ReportDocument::Item;
using Style = ReportDocument::Style;
using Page = ReportDocument::Page;

constexpr double MarginMillimetres = 15;
constexpr double CellPadding = 20;   // units on either side of a cell's text
constexpr double LineGap = 40;       // units between lines
constexpr double RuleGap = 60;       // units above and below a rule
constexpr double FormCaptionShare = 0.38;
constexpr int WidestPageNumber = 99999;  // for measuring "Page {page} of {pages}"
constexpr QLatin1StringView NoRows("No records.");

Style styleOf(ReportHeaderLine::Style style)
{
    switch (style) {
    case ReportHeaderLine::Style::Title:
        return Style::Title;
    case ReportHeaderLine::Style::Heading:
        return Style::Heading;
    case ReportHeaderLine::Style::Line:
        break;
    }
    return Style::Body;
}

bool isOneLineFormat(ReportFormat format)
{
    return format != ReportFormat::Text;
}

// Pages laid out lately, kept for the preview's repaints.
constexpr std::size_t KeptPages = 8;

QPageLayout pageLayoutOf(const ReportDefinition& definition, QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(definition.pageSize), orientation,
                       QMarginsF(MarginMillimetres, MarginMillimetres, MarginMillimetres, MarginMillimetres),
                       QPageLayout::Millimeter);
}

double printableWidth(const ReportDefinition& definition, QPageLayout::Orientation orientation)
{
    return pageLayoutOf(definition, orientation).paintRect(QPageLayout::Inch).width() * ReportDocument::UnitsPerInch;
}

// A file name made of a report's name: no folder separators, no controls.
QString fileNameOf(QString name)
{
    for (QChar& character : name) {
        if (character == u'/' || character == u'\\' || character.category() == QChar::Other_Control)
            character = u'-';
    }
    return name.trimmed() + QStringLiteral(".pdf");
}

struct Cell {
    QString text;
    double left;
    double width;
    Style style;
    Qt::Alignment alignment;
    bool oneLine = false;
};

// Where the walk stood when a unit (a table's row, a form's row) began:
// the page being filled (-1 before the first) and the place on it.
struct Checkpoint {
    std::size_t unit = 0;
    int page = -1;
    double y = 0;
    bool fresh = false;
    // A page that begins with a line of the unit: a form's line, or the
    // rest of a line cut at the foot of the page before (a long text). The
    // page is laid out from that line, not from the unit's beginning.
    struct Line {
        std::size_t formLine = 0;
        std::vector<Cell> cells;
        std::optional<double> height;
        std::vector<std::pair<QString, QString>> repeated;
    };
    std::optional<Line> line;
};

// A report laid out page by page: what every page shares is worked out
// once (the page, its header and footer, a table's columns), and one walk
// over the rows counts the pages, noting where the unit in progress at the
// top of each page began. A page is then laid out by walking again from
// there and keeping that page's items only; a few are kept.
class ReportPages final : public ReportDocument::PageSource {
public:
    ReportPages(ReportDefinition definition, ReportRows rows, ReportLayout::Run run)
        : m_definition(std::move(definition)), m_rows(std::move(rows)), m_run(std::move(run))
    {
    }

    Outcome prepare();
    int pageCount() const override { return int(m_starts.size()); }
    Page page(int index) const override;
    const QPageLayout& pageLayout() const { return m_pageLayout; }
    QString name() const;
    QString fileName() const;

private:
    friend class Walk;

    QString filled(const QString& text, int page, int pages) const
    {
        return ReportLayout::filled(text, page, pages, m_run.today, m_rows.size(), m_run.covers);
    }
    void start(QPageLayout::Orientation orientation);
    void addHeaderAndFooter(std::vector<Item>& items, int page) const;
    bool isTable() const { return m_definition.layout == ReportDefinition::Layout::Table; }
    const TextMeasure& measure(Style style) const;
    double lineHeight(Style style) const;

    ReportDefinition m_definition;
    ReportRows m_rows;
    ReportLayout::Run m_run;
    QPageLayout m_pageLayout;
    double m_width = 0;
    double m_height = 0;
    double m_bodyBottom = 0;
    std::vector<const ReportHeaderLine*> m_header;  // the lines that say something
    std::vector<double> m_headerHeights;
    double m_headerHeight = 0;
    double m_footerHeight = 0;
    double m_scale = 1;
    TablePlan m_table;
    std::vector<Checkpoint> m_starts;  // by page

    mutable std::map<Style, std::unique_ptr<TextMeasure>> m_measures;
    mutable std::map<Style, double> m_lineHeights;
    mutable std::list<std::pair<int, Page>> m_kept;  // the latest first
};

// One walk over the units, from a checkpoint on. Counting, it notes where
// each page begins; keeping a page, it keeps that page's items and stops
// at the next.
class Walk {
public:
    Walk(const ReportPages& pages, std::vector<Checkpoint>* starts, int keep)
        : m_pages(pages), m_starts(starts), m_keep(keep)
    {
    }

    Outcome from(const Checkpoint& checkpoint);
    std::vector<Item> takeItems() { return std::move(m_items); }

private:
    bool stopped() const { return m_keep >= 0 && m_page > m_keep; }
    bool keeping() const { return m_page == m_keep; }
    double padding() const { return CellPadding * m_pages.m_scale; }
    double gap() const { return LineGap * m_pages.m_scale; }
    bool fits(double height) const { return m_y + height <= m_pages.m_bodyBottom; }
    void add(Item item)
    {
        if (keeping())
            m_items.push_back(std::move(item));
    }
    void newPage();
    void rule();
    double heightOf(const Cell& cell) const;
    void place(const std::vector<Cell>& cells, double height);
    void line(std::vector<Cell> cells, std::optional<double> knownHeight = std::nullopt);
    void moveToNewPage(const std::vector<Cell>& cells, std::optional<double> height, bool cut);

    Outcome tableRow(std::size_t row, const Checkpoint::Line* resumed);
    std::vector<Cell> tableCells(const std::vector<QString>& texts, Style style) const;
    void tableCaptions();
    void totalLine();

    Result<std::vector<Cell>> valueLine(const ReportFormLine& formLine, std::size_t row) const;
    void repeatedLines();
    Outcome formRow(std::size_t row, const Checkpoint::Line* resumed);

    const ReportPages& m_pages;
    std::vector<Checkpoint>* m_starts;  // counting: where each page begins
    int m_keep;
    Checkpoint m_unit;  // where the unit in progress began
    // The line that moves to a new page, while it does; with the form's
    // line it belongs to.
    const std::vector<Cell>* m_moving = nullptr;
    std::optional<double> m_movingHeight;
    bool m_movingCut = false;
    std::optional<std::size_t> m_formLine;  // while a form row's line is laid
    int m_page = -1;
    double m_y = 0;
    bool m_fresh = false;  // nothing placed yet below the page's continued lines
    std::vector<Item> m_items;
    std::optional<double> m_captionsHeight;
    // Form: the lines repeated at the top of a row's further pages.
    std::vector<std::pair<QString, QString>> m_repeated;
};

const TextMeasure& ReportPages::measure(Style style) const
{
    std::unique_ptr<TextMeasure>& measure = m_measures[style];
    if (!measure)
        measure = std::make_unique<TextMeasure>(style, m_scale);
    return *measure;
}

double ReportPages::lineHeight(Style style) const
{
    const auto found = m_lineHeights.find(style);
    if (found != m_lineHeights.end())
        return found->second;
    return m_lineHeights[style] = ReportDocument::lineHeight(style, m_scale);
}

void ReportPages::start(QPageLayout::Orientation orientation)
{
    m_pageLayout = pageLayoutOf(m_definition, orientation);
    const QSizeF printable = m_pageLayout.paintRect(QPageLayout::Inch).size() * ReportDocument::UnitsPerInch;
    m_width = printable.width();
    m_height = printable.height();
    // The header and footer take the same room on every page: they are
    // measured once, with the widest page numbers. A line that says nothing
    // (what the report covers, when nobody said) takes no room.
    for (const ReportHeaderLine& header : m_definition.header) {
        const QString text = filled(header.text, WidestPageNumber, WidestPageNumber);
        if (text.trimmed().isEmpty())
            continue;
        m_header.push_back(&header);
        m_headerHeights.push_back(ReportDocument::heightOf(text, styleOf(header.style), m_width));
        m_headerHeight += m_headerHeights.back() + LineGap;
    }
    if (!m_header.empty())
        m_headerHeight += RuleGap * 1.5;
    if (!m_definition.footer.isEmpty()) {
        const QString footer = filled(m_definition.footer, WidestPageNumber, WidestPageNumber);
        m_footerHeight = ReportDocument::heightOf(footer, Style::Footer, m_width);
    }
    m_bodyBottom = m_height - (m_definition.footer.isEmpty() ? 0 : m_footerHeight + RuleGap * 1.5);
}

QString ReportPages::name() const
{
    QString name = m_definition.name.isEmpty() ? QFileInfo(m_definition.fileName).completeBaseName() : m_definition.name;
    if (!m_definition.nameColumn.isEmpty() && m_rows.size() == 1)
        name += u' ' + m_rows.value(0, m_rows.columnIndex(m_definition.nameColumn)).toTextOrEmpty();
    return name.trimmed();
}

QString ReportPages::fileName() const
{
    const bool oneRowNamed = !m_definition.nameColumn.isEmpty() && m_rows.size() == 1;
    return fileNameOf(oneRowNamed ? name() : name() + u' ' + m_run.today.toString(Qt::ISODate));
}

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
        start(m_definition.orientation);
    }
    return Walk(*this, &m_starts, -1).from(Checkpoint{});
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
        Walk walk(*this, nullptr, index);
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

void ReportPages::addHeaderAndFooter(std::vector<Item>& items, int page) const
{
    const int pages = pageCount();
    double y = 0;
    for (std::size_t i = 0; i < m_header.size(); ++i) {
        const ReportHeaderLine& header = *m_header[i];
        const Style style = styleOf(header.style);
        const QString text = filled(header.text, page + 1, pages);
        items.push_back(Item{Item::Kind::Text, QRectF(0, y, m_width, m_headerHeights[i]), text, style,
                             Qt::AlignHCenter | Qt::AlignTop, ReportDocument::wrappingFor(text, style, m_width)});
        y += m_headerHeights[i] + LineGap;
    }
    if (!m_header.empty())
        items.push_back(Item{Item::Kind::Rule, QRectF(0, y + RuleGap / 2, m_width, 0), {}, Style::Body, {}});
    if (m_definition.footer.isEmpty())
        return;
    const QString footer = filled(m_definition.footer, page + 1, pages);
    items.push_back(
        Item{Item::Kind::Rule, QRectF(0, m_height - m_footerHeight - RuleGap / 2, m_width, 0), {}, Style::Body, {}});
    items.push_back(Item{Item::Kind::Text, QRectF(0, m_height - m_footerHeight, m_width, m_footerHeight), footer,
                         Style::Footer, Qt::AlignHCenter | Qt::AlignTop,
                         ReportDocument::wrappingFor(footer, Style::Footer, m_width)});
}

Outcome Walk::from(const Checkpoint& checkpoint)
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
        const Checkpoint::Line* resumed = unit == checkpoint.unit && checkpoint.line ? &*checkpoint.line : nullptr;
        m_unit = Checkpoint{unit, m_page, m_y, m_fresh, std::nullopt};
        Outcome laid;
        if (table && m_page < 0)
            newPage();
        if (table && unit < rows) {
            laid = tableRow(unit, resumed);
        } else if (table) {
            if (rows == 0)
                line({Cell{NoRows, 0, m_pages.m_width, Style::Body, Qt::AlignLeft}});
            if (!m_pages.m_definition.totalCaption.isEmpty() && !stopped())
                totalLine();
        } else if (rows == 0) {
            newPage();
            line({Cell{NoRows, 0, m_pages.m_width, Style::Body, Qt::AlignLeft}});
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
void Walk::newPage()
{
    ++m_page;
    if (m_starts) {
        Checkpoint start = m_unit;
        if (m_moving && (m_formLine || m_movingCut)) {
            start.page = m_page - 1;
            start.line = Checkpoint::Line{m_formLine.value_or(0), *m_moving, m_movingHeight, m_repeated};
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

void Walk::rule()
{
    m_y += RuleGap / 2;
    add(Item{Item::Kind::Rule, QRectF(0, m_y, m_pages.m_width, 0), {}, Style::Body, {}});
    m_y += RuleGap / 2;
}

// A text's height where it is placed: one line of its font when it is a
// number or a date, or a plain text that fits on one line; otherwise as
// the text is drawn.
double Walk::heightOf(const Cell& cell) const
{
    const double room = cell.width - 2 * padding();
    if (cell.oneLine || cell.text.isEmpty() || m_pages.measure(cell.style).fitsOneLine(cell.text, room))
        return m_pages.lineHeight(cell.style);
    return ReportDocument::heightOf(cell.text, cell.style, room, m_pages.m_scale);
}

void Walk::place(const std::vector<Cell>& cells, double height)
{
    if (keeping()) {
        for (const Cell& cell : cells) {
            const QRectF place(cell.left + padding(), m_y, cell.width - 2 * padding(), height);
            const int wrapping = cell.oneLine ? int(Qt::TextSingleLine)
                                              : ReportDocument::wrappingFor(cell.text, cell.style, place.width(),
                                                                            m_pages.m_scale);
            add(Item{Item::Kind::Text, place, cell.text, cell.style, cell.alignment | Qt::AlignTop, wrapping,
                     m_pages.m_scale});
        }
    }
    m_y += height + gap();
    m_fresh = false;
}

// One line of cells, on the next page when it does not fit below the last;
// a line taller than a whole page goes on over as many as it needs, its
// wrapped texts cut between their lines.
void Walk::line(std::vector<Cell> cells, std::optional<double> knownHeight)
{
    while (!stopped()) {
        double height = 0;
        if (knownHeight) {
            height = *knownHeight;
        } else {
            for (const Cell& cell : cells)
                height = std::max(height, heightOf(cell));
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
        std::vector<Cell> rest = cells;
        double placed = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const qsizetype length =
                cells[i].oneLine ? cells[i].text.size()
                                 : ReportDocument::fittingLength(cells[i].text, cells[i].style,
                                                                 cells[i].width - 2 * padding(), room, m_pages.m_scale);
            cells[i].text.truncate(length);
            rest[i].text.remove(0, length);
            placed = std::max(placed, heightOf(cells[i]));
        }
        place(cells, placed);
        if (std::all_of(rest.begin(), rest.end(), [](const Cell& cell) { return cell.text.isEmpty(); }))
            return;
        cells = std::move(rest);
        knownHeight.reset();
        moveToNewPage(cells, knownHeight, true);
    }
}

void Walk::moveToNewPage(const std::vector<Cell>& cells, std::optional<double> height, bool cut)
{
    m_moving = &cells;
    m_movingHeight = height;
    m_movingCut = cut;
    newPage();
    m_moving = nullptr;
}

std::vector<Cell> Walk::tableCells(const std::vector<QString>& texts, Style style) const
{
    std::vector<Cell> cells;
    double left = 0;
    const std::vector<double>& widths = m_pages.m_table.widths;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const ReportFormat format = m_pages.m_definition.columns[i].value.format;
        const bool number = format == ReportFormat::Whole || format == ReportFormat::Money;
        cells.push_back(Cell{texts[i], left, widths[i], style, number ? Qt::AlignRight : Qt::AlignLeft,
                             style != Style::ColumnCaption && isOneLineFormat(format)});
        left += widths[i];
    }
    return cells;
}

// A row whose line fits where it stands is only counted, unless its page
// is the one kept; its height is the plan's.
Outcome Walk::tableRow(std::size_t row, const Checkpoint::Line* resumed)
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
    line(tableCells(texts.value(), Style::Body), height);
    return {};
}

void Walk::tableCaptions()
{
    std::vector<QString> captions;
    for (const ReportColumn& column : m_pages.m_definition.columns)
        captions.push_back(column.caption);
    std::vector<Cell> cells = tableCells(captions, Style::ColumnCaption);
    if (!m_captionsHeight) {
        double height = 0;
        for (const Cell& cell : cells)
            height = std::max(height, heightOf(cell));
        m_captionsHeight = height;
    }
    line(std::move(cells), m_captionsHeight);
    rule();
}

// The totals under their columns; the caption before the first of them when
// it fits there on one line, else on a line of its own above them.
void Walk::totalLine()
{
    rule();
    const QString caption = m_pages.filled(m_pages.m_definition.totalCaption, 0, 0);
    const std::vector<double>& widths = m_pages.m_table.widths;
    std::vector<Cell> totals;
    double left = 0;
    double before = -1;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (m_pages.m_definition.columns[i].total) {
            if (before < 0)
                before = left;
            totals.push_back(Cell{m_pages.m_table.totals[i], left, widths[i], Style::Strong, Qt::AlignRight, true});
        }
        left += widths[i];
    }
    const double captionWidth =
        QFontMetricsF(ReportDocument::font(Style::Strong, m_pages.m_scale)).horizontalAdvance(caption) + 2 * padding();
    if (before > 0 && captionWidth <= before) {
        totals.insert(totals.begin(), Cell{caption, 0, before, Style::Strong, Qt::AlignLeft, true});
    } else {
        line({Cell{caption, 0, m_pages.m_width, Style::Strong, Qt::AlignLeft}});
    }
    if (before >= 0)
        line(std::move(totals));
}

// A caption and its value; a count of garments and an other item only when
// it is not 0, so that the lines add up to the order's pieces.
Result<std::vector<Cell>> Walk::valueLine(const ReportFormLine& formLine, std::size_t row) const
{
    const ReportRows& rows = m_pages.m_rows;
    const double width = m_pages.m_width;
    const double captionWidth = width * FormCaptionShare;
    const auto pair = [&](const QString& caption, Style captionStyle, const QString& value, Style valueStyle,
                          Qt::Alignment valueAlignment, bool oneLine) {
        return std::vector<Cell>{Cell{caption, 0, captionWidth, captionStyle, Qt::AlignLeft},
                                 Cell{value, captionWidth, width - captionWidth, valueStyle, valueAlignment, oneLine}};
    };
    switch (formLine.kind) {
    case ReportFormLine::Kind::Value: {
        const Result<ReportValues::Cell> cell = ReportValues::read(formLine.value, rows, row);
        if (!cell.ok())
            return cell.error();
        if (formLine.optional && !cell.value().amount && cell.value().text.isEmpty())
            return std::vector<Cell>{};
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
            return std::vector<Cell>{};
        return pair(formLine.caption, Style::Body, count.value()->toText(), Style::Body, Qt::AlignRight, true);
    }
    case ReportFormLine::Kind::Other: {
        // name:quantity, split at the last colon so that a name may hold one.
        const QString text = rows.value(row, rows.columnIndex(formLine.value.columns[0])).toTextOrEmpty();
        const qsizetype colon = text.lastIndexOf(u':');
        const double count = LeadingNumber(colon < 0 ? text : text.mid(colon + 1));
        if (count == 0)
            return std::vector<Cell>{};
        return pair(colon < 0 ? QString() : text.left(colon), Style::Body, PlainNumberText(count), Style::Body,
                    Qt::AlignRight, true);
    }
    case ReportFormLine::Kind::Rule:
    case ReportFormLine::Kind::Space:
        break;
    }
    return std::vector<Cell>{};
}

// A row's further pages begin with its repeated values, each on one line
// (a long one shortened with "…": the whole of it is on the row's first page).
void Walk::repeatedLines()
{
    const double width = m_pages.m_width;
    const double captionWidth = width * FormCaptionShare;
    const QFontMetricsF metrics(ReportDocument::font(Style::Body));
    for (const auto& [caption, value] : m_repeated) {
        const QString shown = metrics.elidedText(value, Qt::ElideRight, width - captionWidth - 2 * padding());
        place({Cell{caption, 0, captionWidth, Style::Caption, Qt::AlignLeft, true},
               Cell{shown, captionWidth, width - captionWidth, Style::Body, Qt::AlignLeft, true}},
              m_pages.lineHeight(Style::Body));
    }
    if (!m_repeated.empty())
        rule();
}

Outcome Walk::formRow(std::size_t row, const Checkpoint::Line* resumed)
{
    const std::vector<ReportFormLine>& lines = m_pages.m_definition.lines;
    if (resumed) {
        m_repeated = resumed->repeated;
    } else {
        m_repeated.clear();
        newPage();
    }
    for (std::size_t at = resumed ? resumed->formLine : 0; at < lines.size(); ++at) {
        const ReportFormLine& formLine = lines[at];
        if (stopped())
            return {};
        if (formLine.kind == ReportFormLine::Kind::Rule) {
            rule();
            continue;
        }
        if (formLine.kind == ReportFormLine::Kind::Space) {
            m_y += LineGap * 3;
            continue;
        }
        const Result<std::vector<Cell>> cells = valueLine(formLine, row);
        if (!cells.ok())
            return cells.error();
        if (cells.value().empty())
            continue;
        m_formLine = at;
        if (resumed && at == resumed->formLine) {
            newPage();
            line(resumed->cells, resumed->height);
        } else {
            line(cells.value());
        }
        m_formLine.reset();
        if (formLine.kind == ReportFormLine::Kind::Heading)
            rule();
        if (formLine.repeat)
            m_repeated.emplace_back(cells.value()[0].text, cells.value()[1].text);
    }
    return {};
}
}  // namespace
QString ReportLayout::filled(QString text, int page, int pages, const QDate& today, std::size_t count,
                             const QString& covers)
{
    static const QRegularExpression counted(QStringLiteral("\\{count:([^:{}]*):([^:{}]*)\\}"));
    const QString number = QString::number(count);
    text.replace(counted, number + u' ' + (count == 1 ? QStringLiteral("\\1") : QStringLiteral("\\2")));
    text.replace(QLatin1String("{page}"), QString::number(page));
    text.replace(QLatin1String("{pages}"), QString::number(pages));
    text.replace(QLatin1String("{today}"), DateToText(today));
    text.replace(QLatin1String("{count}"), number);
    // Last, so that nothing in what the report covers is read as a placeholder.
    text.replace(QLatin1String("{covers}"), covers);
    return text;
}

Result<ReportDocument> ReportLayout::lay(const ReportDefinition& definition, ReportRows rows, const Run& run)
{
    auto pages = std::make_shared<ReportPages>(definition, std::move(rows), run);
    if (const Outcome prepared = pages->prepare(); !prepared.ok())
        return prepared.error();
    ReportDocument document(run.title, pages->pageLayout());
    document.setName(pages->name());
    document.setFileName(pages->fileName());
    document.setPageSource(std::move(pages));
    return document;
}
