#pragma once

#include "amount.h"
#include "chartlegend.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>

class QChart;
class QChartView;
class QPainter;
class QPaintDevice;

// The chart of the performance graph screen, drawn with Qt Charts. It is
// told what to show the way the screen tells it: a chart kind first, a
// title and a left-axis title (each may hold line feeds), then four points
// reached through a current-point number from 1 to 4, each with a label, a
// currency value (or none, for a figure that could not be worked out) and a
// legend text. Nothing shows until the draw action Draw; the draw action
// Print prints what was last drawn, on a landscape page, through the print
// path of the reports (printjob.h, the print settings' "[graph]").
//
// The points are drawn as bars, one per point in its own colour, over the
// point labels; a point without a value has no bar. The legend under them
// lists the legend texts in the bars' colours, each text whole.
class PerformanceChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int PointCount = 4;
    // The kind the screen chooses: one bar for each point.
    static constexpr int BarsKind = 9;

    enum DrawAction { Draw = 2, Print = 5 };

    // What the chart shows since its last Draw, as plain texts and amounts.
    struct Drawn {
        int kind = BarsKind;
        QString title;
        QString axisTitle;
        QStringList labels;
        // No value: the point has no bar.
        std::array<std::optional<Amount>, PointCount> values{};
        QStringList legends;
    };

    explicit PerformanceChart(QWidget* parent = nullptr);

    // Only bars are drawn; the kind is kept as told.
    void setKind(int kind);
    void setTitle(const QString& title);
    void setAxisTitle(const QString& title);

    // 1 to PointCount; another number is ignored and the current point stays.
    void setCurrentPoint(int number);
    int currentPoint() const { return m_current; }
    void setPointLabel(const QString& label);
    void setPointValue(Amount value);
    // The current point has no value until a value is set again.
    void setPointNotAvailable();
    void setPointLegend(const QString& legend);

    // The print job's name, and the PDF file's with ".pdf"; kept as set.
    void setPrintName(const QString& name) { m_printName = name; }
    const QString& printName() const { return m_printName; }
    static constexpr const char* PrintSection = "graph";

    // Draw or Print; other actions do nothing.
    void setDrawAction(int action);

    const Drawn& drawn() const { return m_drawn; }
    QChart* chart() const;
    // The legend as the screen shows it, and as it is laid out across a page
    // of the given device.
    const ChartLegend& legend() const { return m_legend; }
    ChartLegend legendFor(const QPaintDevice& page) const;
    // What Print puts on a page: the chart laid out anew at the page's size
    // over the page's legend.
    void paintPage(QPainter& painter, const QPaintDevice& page) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Point {
        QString label;
        std::optional<Amount> value = Amount();
        QString legend;
    };

    Point& current() { return m_points[std::size_t(m_current - 1)]; }
    void draw();
    void print();
    void layOutLegend();

    int m_kind = BarsKind;
    QString m_title;
    QString m_axisTitle;
    std::array<Point, PointCount> m_points;
    int m_current = 1;
    Drawn m_drawn;
    QString m_printName = QStringLiteral("Performance");
    QChartView* m_view;
    QWidget* m_legendStrip;
    ChartLegend m_legend;
};
