#pragma once

#include <QColor>
#include <QWidget>

// A drawn shape on a window: rectangle, rounded rectangle or oval, filled
// or not, with a border of a colour and width. It takes no mouse input, so
// the mouse over it counts as over whatever lies behind it (usually the
// window's background). Its left edge can be read and set in twips, as the
// sliding and lighting rules work in twips.
class ShapeWidget : public QWidget {
    Q_OBJECT

public:
    enum class Kind { Rectangle, RoundedRectangle, Oval };

    explicit ShapeWidget(Kind kind, QWidget* parent = nullptr);

    // The green frame along the edge of a borderless window.
    static ShapeWidget* addWindowFrame(QWidget* window, const char* name);

    Kind kind() const { return m_kind; }

    // Unfilled (only the border drawn) until a fill is set.
    void setFillColor(const QColor& color);
    void clearFill();
    bool isFilled() const { return m_filled; }
    QColor fillColor() const { return m_fill; }

    // The border colour; without one, the system's window-text colour.
    void setBorderColor(const QColor& color);
    QColor borderColor() const;
    // In pixels; 0 draws no border.
    void setBorderWidth(int width);
    int borderWidth() const { return m_borderWidth; }

    int left() const;
    void setLeft(int twips);

signals:
    void fillColorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    bool m_filled = false;
    QColor m_fill;
    QColor m_border;  // invalid: the palette's window-text colour
    int m_borderWidth = 1;
};
