#pragma once

#include "amount.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

class QChart;
class QChartView;

// The chart of the performance graph screen, drawn with Qt Charts. It is
// told what to show the way the screen tells it: a chart kind first, a
// title and a left-axis title (each may hold line feeds), then four points
// reached through a current-point number from 1 to 4, each with a label, a
// currency value and a legend text. Nothing shows until the draw action
// Draw; the draw action Print prints what was last drawn, through the
// system's print dialog (its printers and printing to a PDF file).
//
// The points are drawn as bars, one per point in its own colour, over the
// point labels; the legend under them lists the legend texts in the bars'
// colours.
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
        std::array<Amount, PointCount> values{};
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
    void setPointLegend(const QString& legend);

    // Draw or Print; other actions do nothing.
    void setDrawAction(int action);

    const Drawn& drawn() const { return m_drawn; }
    QChart* chart() const;

private:
    struct Point {
        QString label;
        Amount value;
        QString legend;
    };

    Point& current() { return m_points[std::size_t(m_current - 1)]; }
    void draw();
    void print();

    int m_kind = BarsKind;
    QString m_title;
    QString m_axisTitle;
    std::array<Point, PointCount> m_points;
    int m_current = 1;
    Drawn m_drawn;
    QChartView* m_view;
};
