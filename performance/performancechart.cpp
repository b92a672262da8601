#include "performancechart.h"

#include "messageseam.h"
#include "theme.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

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
}  // namespace

PerformanceChart::PerformanceChart(QWidget* parent) : QWidget(parent), m_view(new QChartView(new QChart, this))
{
    for (int number = 1; number <= PointCount; ++number)
        m_points[std::size_t(number - 1)].label = QString::number(number);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setRenderHint(QPainter::Antialiasing);
    chart()->setBackgroundBrush(Theme::White);
    // Under the bars, so that the point labels have the chart's whole width.
    chart()->legend()->setAlignment(Qt::AlignBottom);
    QFont titleFont = chart()->titleFont();
    titleFont.setBold(true);
    chart()->setTitleFont(titleFont);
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

void PerformanceChart::draw()
{
    Drawn drawn{m_kind, m_title, m_axisTitle, {}, {}, {}};
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        drawn.labels << m_points[i].label;
        drawn.values[i] = m_points[i].value;
        drawn.legends << m_points[i].legend;
    }

    QChart* target = chart();
    target->removeAllSeries();
    for (QAbstractAxis* axis : target->axes())
        target->removeAxis(axis);
    target->setTitle(richText(drawn.title));

    // Each point is a set of its own with a value in its own column only,
    // so that every column holds one bar in the point's colour and the
    // legend names each point by its legend text.
    auto* series = new QStackedBarSeries;
    double lowest = 0;
    double highest = 0;
    for (int i = 0; i < PointCount; ++i) {
        auto* set = new QBarSet(drawn.legends[i]);
        set->setColor(PointColours[i]);
        set->setBorderColor(Theme::Black);
        const double value = drawn.values[std::size_t(i)].toDouble();
        for (int column = 0; column < PointCount; ++column)
            set->append(column == i ? value : 0.0);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        series->append(set);
    }
    target->addSeries(series);
    for (QLegendMarker* marker : target->legend()->markers(series))
        marker->setVisible(!marker->label().isEmpty());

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
    amounts->setRange(lowest, highest > lowest ? highest : lowest + 1);
    amounts->applyNiceNumbers();
    amounts->setLabelFormat(std::max(-lowest, highest) >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    target->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);

    m_drawn = std::move(drawn);
}

void PerformanceChart::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("Kelmora Performance"));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrintChart"));
    if (MessageSeam::execDialog(dialog) != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        MessageSeam::show(this, QStringLiteral("The chart could not be printed."), MessageSeam::Buttons::Ok,
                          MessageSeam::Icon::Information);
        return;
    }
    m_view->render(&painter);
    painter.end();
}
