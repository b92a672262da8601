#include "performancechart.h"

#include "messageseam.h"
#include "printjob.h"
#include "printsettings.h"
#include "theme.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLocale>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {
// The bars' colours, one per point, in the screens' blue-green-red notation.
constexpr QColor PointColours[PerformanceChart::PointCount] = {
    Theme::fromBgr(0x00008000),  // green
    Theme::fromBgr(0x00C06000),  // blue
    Theme::fromBgr(0x000080FF),  // orange
    Theme::fromBgr(0x00800080),  // purple
};

// Qt Charts shows titles as rich text: a line feed becomes a line break,
// and nothing else in the text is read as markup.
QString richText(const QString& plain)
{
    return plain.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

// The axis' amounts with the user's thousands separators, so that ten
// digits read at a glance.
QLocale axisLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

// As many decimals as the step between two ticks needs: whole rupees for a
// large scale, and enough for no two ticks of a tiny one to read alike.
int decimalsOf(double step)
{
    constexpr int MostDecimals = 8;
    for (int decimals = 0; decimals < MostDecimals; ++decimals) {
        const double scaled = step * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, scaled))
            return decimals;
    }
    return MostDecimals;
}

// What every chart shows, on the screen or laid out for a page.
void dress(QChart* chart)
{
    chart->setBackgroundBrush(Theme::White);
    chart->setBackgroundRoundness(0);
    // The legend stands right under the chart.
    QMargins margins = chart->margins();
    margins.setBottom(0);
    chart->setMargins(margins);
    // The chart's own legend shortens texts that do not fit; ChartLegend
    // takes its place.
    chart->legend()->hide();
    chart->setLocalizeNumbers(true);
    chart->setLocale(axisLocale());
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
}

void populate(QChart* target, const PerformanceChart::Drawn& drawn)
{
    target->removeAllSeries();
    // A removed axis is the caller's to delete.
    for (QAbstractAxis* axis : target->axes()) {
        target->removeAxis(axis);
        delete axis;
    }
    target->setTitle(richText(drawn.title));

    // Each point is a set of its own with a value in its own column only,
    // so that every column holds one bar in the point's colour; a point
    // without a value has none.
    auto* series = new QStackedBarSeries;
    double lowest = 0;
    double highest = 0;
    for (int i = 0; i < PerformanceChart::PointCount; ++i) {
        auto* set = new QBarSet(drawn.legends[i]);
        set->setColor(PointColours[i]);
        set->setBorderColor(Theme::Black);
        const std::optional<Amount>& value = drawn.values[std::size_t(i)];
        const double height = value ? value->toDouble() : 0.0;
        for (int column = 0; column < PerformanceChart::PointCount; ++column)
            set->append(column == i ? height : 0.0);
        lowest = std::min(lowest, height);
        highest = std::max(highest, height);
        series->append(set);
    }
    target->addSeries(series);

    // Qt Charts needs distinct categories; equal labels are told apart by
    // trailing blanks, which do not show.
    QStringList categories;
    for (QString label : drawn.labels) {
        while (categories.contains(label))
            label += QLatin1Char(' ');
        categories << label;
    }
    auto* labels = new QBarCategoryAxis;
    labels->append(categories);
    labels->setTruncateLabels(false);
    target->addAxis(labels, Qt::AlignBottom);
    series->attachAxis(labels);

    auto* amounts = new QValueAxis;
    amounts->setTitleText(richText(drawn.axisTitle));
    amounts->setTruncateLabels(false);
    amounts->setRange(lowest, highest > lowest ? highest : lowest + 1);
    amounts->applyNiceNumbers();
    const double step = (amounts->max() - amounts->min()) / std::max(1, amounts->tickCount() - 1);
    amounts->setLabelFormat(QStringLiteral("%.%1f").arg(decimalsOf(step)));
    target->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);
}

std::vector<ChartLegend::Entry> legendEntries(const PerformanceChart::Drawn& drawn)
{
    std::vector<ChartLegend::Entry> entries;
    for (int i = 0; i < PerformanceChart::PointCount; ++i)
        entries.push_back({PointColours[i], drawn.legends.value(i)});
    return entries;
}

// The legend under the chart on the screen.
class LegendStrip : public QWidget {
public:
    LegendStrip(const ChartLegend& legend, QWidget* parent) : QWidget(parent), m_legend(legend)
    {
        setObjectName(QStringLiteral("legend"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_legend.paint(painter);
    }

private:
    const ChartLegend& m_legend;
};
}  // namespace

PerformanceChart::PerformanceChart(QWidget* parent) : QWidget(parent), m_view(new QChartView(new QChart, this))
{
    for (int number = 1; number <= PointCount; ++number)
        m_points[std::size_t(number - 1)].label = QString::number(number);
    m_legendStrip = new LegendStrip(m_legend, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_legendStrip);
    // One white panel: the chart over its legend.
    QPalette white = palette();
    white.setColor(QPalette::Window, Theme::White);
    setPalette(white);
    setAutoFillBackground(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setBackgroundBrush(Theme::White);
    m_view->setRenderHint(QPainter::Antialiasing);
    dress(chart());
    draw();
}

QChart* PerformanceChart::chart() const
{
    return m_view->chart();
}

void PerformanceChart::setKind(int kind)
{
    m_kind = kind;
}

void PerformanceChart::setTitle(const QString& title)
{
    m_title = title;
}

void PerformanceChart::setAxisTitle(const QString& title)
{
    m_axisTitle = title;
}

void PerformanceChart::setCurrentPoint(int number)
{
    if (number >= 1 && number <= PointCount)
        m_current = number;
}

void PerformanceChart::setPointLabel(const QString& label)
{
    current().label = label;
}

void PerformanceChart::setPointValue(Amount value)
{
    current().value = value;
}

void PerformanceChart::setPointLegend(const QString& legend)
{
    current().legend = legend;
}

void PerformanceChart::setDrawAction(int action)
{
    if (action == Draw)
        draw();
    else if (action == Print)
        print();
}

void PerformanceChart::setPointNotAvailable()
{
    current().value.reset();
}

void PerformanceChart::draw()
{
    Drawn drawn{m_kind, m_title, m_axisTitle, {}, {}, {}};
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        drawn.labels << m_points[i].label;
        drawn.values[i] = m_points[i].value;
        drawn.legends << m_points[i].legend;
    }
    populate(chart(), drawn);
    m_drawn = std::move(drawn);
    layOutLegend();
}

void PerformanceChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutLegend();
}

void PerformanceChart::layOutLegend()
{
    m_legend = ChartLegend::laidOut(legendEntries(m_drawn), font(), width(), m_legendStrip);
    m_legendStrip->setFixedHeight(int(m_legend.height()));
    m_legendStrip->update();
}

ChartLegend PerformanceChart::legendFor(const QPaintDevice& page) const
{
    return ChartLegend::laidOut(legendEntries(m_drawn), font(), page.width(), &page);
}

void PerformanceChart::paintPage(QPainter& painter, const QPaintDevice& page) const
{
    const ChartLegend pageLegend = legendFor(page);
    const QRectF chartArea(0, 0, page.width(), page.height() - pageLegend.height());
    // Laid out in screen pixels at the page's size and drawn scaled, so
    // that the chart's texts come out at their sizes in points.
    const qreal scale = qreal(page.logicalDpiY()) / m_view->logicalDpiY();
    const QRectF laidOut(QPointF(0, 0), chartArea.size() / scale);
    QGraphicsScene scene;
    auto* pageChart = new QChart;
    scene.addItem(pageChart);
    dress(pageChart);
    populate(pageChart, m_drawn);
    pageChart->setGeometry(laidOut);
    pageChart->layout()->activate();
    scene.setSceneRect(laidOut);
    scene.render(&painter, chartArea, laidOut);

    painter.save();
    painter.translate(0, chartArea.height());
    pageLegend.paint(painter);
    painter.restore();
}

void PerformanceChart::print()
{
    Result<PrintSettings> settings = PrintSettings::read(QLatin1String(PrintSection));
    if (!settings.ok()) {
        MessageSeam::showError(this, settings.error());
        return;
    }
    PrintJob::Pages page;
    page.name = m_printName;
    page.fileName = m_printName + QStringLiteral(".pdf");
    page.orientation = QPageLayout::Landscape;
    page.paint = [this](QPainter& painter, QPagedPaintDevice& device, int, int) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintPage(painter, device);
        return true;
    };
    const Result<bool> printed = PrintJob::print(this, settings.value(), page, QStringLiteral("dlgPrintChart"));
    if (!printed.ok())
        MessageSeam::showError(this, printed.error());
}
