#include "reportlayout.h"

#include "errornumbers.h"
#include "valuerules.h"

#include <QFontMetricsF>

namespace {
using Item = ReportDocument::Item;
using Style = ReportDocument::Style;

constexpr double MarginMillimetres = 15;
constexpr double CellPadding = 20;   // units on either side of a cell's text
constexpr double LineGap = 40;       // units between lines
constexpr double RuleGap = 60;       // units above and below a rule
constexpr double FormCaptionShare = 0.38;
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

bool isNumberFormat(ReportFormat format)
{
    return format == ReportFormat::Whole || format == ReportFormat::Money;
}

QString moneyText(const Amount& amount)
{
    QString text = amount.toText();
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return text + QStringLiteral(".00");
    if (text.size() - point - 1 < 2)
        text += u'0';
    return text;
}

// A cell's value as an amount, for sums; a Null or a text adds nothing but
// its leading number.
Result<Amount> numberOf(const FieldValue& value)
{
    if (value.isNull())
        return Amount();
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

QString numberText(const Amount& amount, ReportFormat format)
{
    return format == ReportFormat::Money ? moneyText(amount) : amount.toText();
}

// Substitutes the file's own placeholders; the rows' values never pass here.
QString filled(QString text, int page, int pages, const QDate& today, std::size_t count)
{
    text.replace(QLatin1String("{page}"), QString::number(page));
    text.replace(QLatin1String("{pages}"), QString::number(pages));
    text.replace(QLatin1String("{today}"), DateToText(today));
    text.replace(QLatin1String("{count}"), QString::number(count));
    return text;
}

class Layouter {
public:
    Layouter(const ReportDefinition& definition, const ReportRows& rows, const QString& title, const QDate& today)
        : m_definition(definition),
          m_rows(rows),
          m_today(today),
          m_document(title, QPageLayout(QPageSize(definition.pageSize), definition.orientation,
                                        QMarginsF(MarginMillimetres, MarginMillimetres, MarginMillimetres,
                                                  MarginMillimetres),
                                        QPageLayout::Millimeter))
    {
        m_width = m_document.printableSize().width();
        m_height = m_document.printableSize().height();
    }

    Result<ReportDocument> run();

private:
    Result<QString> valueText(const ReportValue& value, const std::vector<FieldValue>& row) const;
    void newPage();
    bool fits(double height) const { return m_y + height <= m_bodyBottom; }
    void ensureRoom(double height);
    void rule();
    // One line of cells: each a text, its left edge and width, its style and
    // alignment; returns the line's height.
    struct Cell {
        QString text;
        double left;
        double width;
        Style style;
        Qt::Alignment alignment;
    };
    void line(const std::vector<Cell>& cells);
    std::vector<double> columnWidths() const;
    void tableLine(const std::vector<QString>& texts, Style style);
    void tableCaptions();
    Outcome table();
    Outcome form();
    void addHeadersAndFooters();

    const ReportDefinition& m_definition;
    const ReportRows& m_rows;
    QDate m_today;
    ReportDocument m_document;
    double m_width = 0;
    double m_height = 0;
    double m_y = 0;
    double m_headerHeight = 0;
    double m_bodyBottom = 0;
    std::vector<int> m_columnIndexes;
};

Result<QString> Layouter::valueText(const ReportValue& value, const std::vector<FieldValue>& row) const
{
    if (value.columns.size() == 1)
        return ReportLayout::formatted(row[std::size_t(m_rows.columnIndex(value.columns[0]))], value.format);
    Amount sum;
    for (const QString& column : value.columns) {
        const Result<Amount> part = numberOf(row[std::size_t(m_rows.columnIndex(column))]);
        if (!part.ok())
            return part.error();
        const Result<Amount> grown = sum.plus(part.value());
        if (!grown.ok())
            return grown.error();
        sum = grown.value();
    }
    return numberText(sum, value.format);
}

void Layouter::newPage()
{
    m_document.pages().emplace_back();
    m_y = m_headerHeight;
}

void Layouter::ensureRoom(double height)
{
    if (!fits(height)) {
        newPage();
        if (m_definition.layout == ReportDefinition::Layout::Table)
            tableCaptions();
    }
}

void Layouter::rule()
{
    m_y += RuleGap / 2;
    m_document.pages().back().items.push_back(Item{Item::Kind::Rule, QRectF(0, m_y, m_width, 0), {}, Style::Body, {}});
    m_y += RuleGap / 2;
}

void Layouter::line(const std::vector<Cell>& cells)
{
    double height = 0;
    for (const Cell& cell : cells)
        height = std::max(height, ReportDocument::heightOf(cell.text, cell.style, cell.width - 2 * CellPadding));
    ensureRoom(height + LineGap);
    for (const Cell& cell : cells) {
        const QRectF place(cell.left + CellPadding, m_y, cell.width - 2 * CellPadding, height);
        m_document.pages().back().items.push_back(Item{Item::Kind::Text, place, cell.text, cell.style,
                                                       cell.alignment | Qt::AlignTop,
                                                       ReportDocument::wrappingFor(cell.text, cell.style, place.width())});
    }
    m_y += height + LineGap;
}

std::vector<double> Layouter::columnWidths() const
{
    double shares = 0;
    for (const ReportColumn& column : m_definition.columns)
        shares += column.width;
    std::vector<double> widths;
    for (const ReportColumn& column : m_definition.columns)
        widths.push_back(m_width * column.width / shares);
    return widths;
}

void Layouter::tableLine(const std::vector<QString>& texts, Style style)
{
    const std::vector<double> widths = columnWidths();
    std::vector<Cell> cells;
    double left = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const bool number = isNumberFormat(m_definition.columns[i].value.format);
        cells.push_back(Cell{texts[i], left, widths[i], style, number ? Qt::AlignRight : Qt::AlignLeft});
        left += widths[i];
    }
    line(cells);
}

void Layouter::tableCaptions()
{
    std::vector<QString> captions;
    for (const ReportColumn& column : m_definition.columns)
        captions.push_back(column.caption);
    tableLine(captions, Style::ColumnCaption);
    rule();
}

Outcome Layouter::table()
{
    const std::size_t count = m_definition.columns.size();
    std::vector<Amount> totals(count);
    newPage();
    tableCaptions();
    for (const std::vector<FieldValue>& row : m_rows.rows) {
        std::vector<QString> texts;
        for (std::size_t i = 0; i < count; ++i) {
            const ReportColumn& column = m_definition.columns[i];
            const Result<QString> text = valueText(column.value, row);
            if (!text.ok())
                return text.error();
            texts.push_back(text.value());
            for (const QString& name : column.total ? column.value.columns : QStringList()) {
                const Result<Amount> part = numberOf(row[std::size_t(m_rows.columnIndex(name))]);
                const Result<Amount> grown = part.ok() ? totals[i].plus(part.value()) : part;
                if (!grown.ok())
                    return grown.error();
                totals[i] = grown.value();
            }
        }
        tableLine(texts, Style::Body);
    }
    if (m_rows.rows.empty())
        line({Cell{NoRows, 0, m_width, Style::Body, Qt::AlignLeft}});
    if (m_definition.totalCaption.isEmpty())
        return {};
    rule();
    // The caption takes the place of the columns before the first total.
    const std::vector<double> widths = columnWidths();
    std::vector<Cell> cells{Cell{filled(m_definition.totalCaption, 0, 0, m_today, m_rows.rows.size()), 0, 0,
                                 Style::Strong, Qt::AlignLeft}};
    double left = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (m_definition.columns[i].total)
            cells.push_back(Cell{numberText(totals[i], m_definition.columns[i].value.format), left, widths[i],
                                 Style::Strong, Qt::AlignRight});
        else if (cells.size() == 1)
            cells[0].width = left + widths[i];
        left += widths[i];
    }
    if (cells[0].width <= 0)
        cells[0].width = m_width;
    line(cells);
    return {};
}

Outcome Layouter::form()
{
    const double captionWidth = m_width * FormCaptionShare;
    const double valueWidth = m_width - captionWidth;
    const auto pair = [&](const QString& caption, Style captionStyle, const QString& value, Style valueStyle,
                          Qt::Alignment valueAlignment) {
        line({Cell{caption, 0, captionWidth, captionStyle, Qt::AlignLeft},
              Cell{value, captionWidth, valueWidth, valueStyle, valueAlignment}});
    };
    for (const std::vector<FieldValue>& row : m_rows.rows) {
        newPage();
        for (const ReportFormLine& formLine : m_definition.lines) {
            switch (formLine.kind) {
            case ReportFormLine::Kind::Value: {
                const Result<QString> text = valueText(formLine.value, row);
                if (!text.ok())
                    return text.error();
                pair(formLine.caption, Style::Caption, text.value(), Style::Body, Qt::AlignLeft);
                break;
            }
            case ReportFormLine::Kind::Rule:
                rule();
                break;
            case ReportFormLine::Kind::Space:
                m_y += LineGap * 3;
                break;
            case ReportFormLine::Kind::Heading:
                pair(formLine.caption, Style::Caption, formLine.secondCaption, Style::Caption, Qt::AlignRight);
                rule();
                break;
            case ReportFormLine::Kind::Item: {
                const Result<Amount> count = numberOf(row[std::size_t(m_rows.columnIndex(formLine.value.columns[0]))]);
                if (count.ok() && count.value() > Amount())
                    pair(formLine.caption, Style::Body, count.value().toText(), Style::Body, Qt::AlignRight);
                break;
            }
            case ReportFormLine::Kind::Other: {
                // name:quantity, split at the last colon so that a name may hold one.
                const FieldValue& stored = row[std::size_t(m_rows.columnIndex(formLine.value.columns[0]))];
                const QString text = stored.toTextOrEmpty();
                const qsizetype colon = text.lastIndexOf(u':');
                const double count = LeadingNumber(colon < 0 ? text : text.mid(colon + 1));
                if (count > 0)
                    pair(colon < 0 ? QString() : text.left(colon), Style::Body, PlainNumberText(count), Style::Body,
                         Qt::AlignRight);
                break;
            }
            }
        }
    }
    if (m_rows.rows.empty()) {
        newPage();
        line({Cell{NoRows, 0, m_width, Style::Body, Qt::AlignLeft}});
    }
    return {};
}

void Layouter::addHeadersAndFooters()
{
    const int pages = m_document.pageCount();
    for (int page = 0; page < pages; ++page) {
        std::vector<Item>& items = m_document.pages()[std::size_t(page)].items;
        double y = 0;
        for (const ReportHeaderLine& header : m_definition.header) {
            const Style style = styleOf(header.style);
            const QString text = filled(header.text, page + 1, pages, m_today, m_rows.rows.size());
            const double height = ReportDocument::heightOf(text, style, m_width);
            items.push_back(Item{Item::Kind::Text, QRectF(0, y, m_width, height), text, style, Qt::AlignHCenter | Qt::AlignTop});
            y += height + LineGap;
        }
        if (!m_definition.header.empty())
            items.push_back(Item{Item::Kind::Rule, QRectF(0, y + RuleGap / 2, m_width, 0), {}, Style::Body, {}});
        if (m_definition.footer.isEmpty())
            continue;
        const QString footer = filled(m_definition.footer, page + 1, pages, m_today, m_rows.rows.size());
        const double height = ReportDocument::heightOf(footer, Style::Footer, m_width);
        items.push_back(Item{Item::Kind::Rule, QRectF(0, m_height - height - RuleGap / 2, m_width, 0), {}, Style::Body, {}});
        items.push_back(Item{Item::Kind::Text, QRectF(0, m_height - height, m_width, height), footer, Style::Footer,
                             Qt::AlignHCenter | Qt::AlignTop});
    }
}

Result<ReportDocument> Layouter::run()
{
    for (const QString& column : m_definition.namedColumns()) {
        if (m_rows.columnIndex(column) < 0)
            return DataError{ReportError::FileRefused,
                             QStringLiteral("The report file %1 prints the column %2, which the report's rows do not have.")
                                 .arg(m_definition.fileName, column)};
    }
    // The header's height is the same on every page: measure it once.
    for (const ReportHeaderLine& header : m_definition.header) {
        m_headerHeight += ReportDocument::heightOf(header.text, styleOf(header.style), m_width) + LineGap;
    }
    if (!m_definition.header.empty())
        m_headerHeight += RuleGap * 1.5;
    const double footerHeight =
        m_definition.footer.isEmpty() ? 0 : ReportDocument::heightOf(m_definition.footer, Style::Footer, m_width) + RuleGap * 1.5;
    m_bodyBottom = m_height - footerHeight;
    const Outcome laid = m_definition.layout == ReportDefinition::Layout::Table ? table() : form();
    if (!laid.ok())
        return laid.error();
    addHeadersAndFooters();
    return m_document;
}
}  // namespace

QString ReportLayout::formatted(const FieldValue& value, ReportFormat format)
{
    if (value.isNull())
        return {};
    if (isNumberFormat(format) && value.kind() != ColumnKind::Text && value.kind() != ColumnKind::Date) {
        const Result<Amount> amount = numberOf(value);
        if (amount.ok())
            return numberText(amount.value(), format);
    }
    return value.toTextOrEmpty();
}

Result<ReportDocument> ReportLayout::lay(const ReportDefinition& definition, const ReportRows& rows,
                                         const QString& title, const QDate& today)
{
    return Layouter(definition, rows, title, today).run();
}
