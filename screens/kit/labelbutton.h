#pragma once

#include "shapewidget.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointF>

class ActiveLabel;

// How one label button looks: the label's name and caption, its shape's
// name and kind, the shape's size in twips, and the shape's border colour
// (none: the system's window-text colour).
struct LabelButtonDesign {
    const char* labelName;
    const char* caption;
    const char* shapeName;
    ShapeWidget::Kind kind;
    int width;
    int height;
    QColor border = QColor();
};

// A label button: a filled shape on the window and, in front of it and
// centred on it, a transparent label with the caption, which alone takes
// the mouse. Both are children of the window, carrying the design's names.
// The shape starts at the resting fill; a LabelButtonGroup lights it.
class LabelButton : public QObject {
    Q_OBJECT

public:
    // Bold sans-serif captions of this size unless the window sets another.
    static constexpr qreal CaptionPointSize = 8.25;

    LabelButton(QWidget* window, const LabelButtonDesign& design, QPoint topLeftTwips);

    ActiveLabel* label() const { return m_label; }
    ShapeWidget* shape() const { return m_shape; }
    bool isLit() const;

signals:
    void clicked();
    void mouseMoved(QPointF twips, Qt::MouseButtons buttons);

private:
    ShapeWidget* m_shape;
    ActiveLabel* m_label;
};
