#pragma once

#include <QLabel>
#include <QPointF>

// A label that takes the mouse: it reports every move over it (also while
// no button is down) with the position in twips and the buttons held, and a
// click of the left button. Moves over it never reach the window behind.
// Optionally it shows an "&" in its caption as an underlined access key
// ("&&" as one ampersand) without the key doing anything.
class ActiveLabel : public QLabel {
    Q_OBJECT

public:
    explicit ActiveLabel(const QString& text, QWidget* parent = nullptr);

    void setShowsAccessKey(bool shows);
    bool showsAccessKey() const { return m_showsAccessKey; }

    // The caption's text colour.
    void setTextColor(const QColor& color);
    QColor textColor() const;

signals:
    void mouseMoved(QPointF twips, Qt::MouseButtons buttons);
    void clicked();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showsAccessKey = false;
    bool m_pressed = false;
};
