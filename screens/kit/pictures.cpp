/*
 * Paints each picture afresh into a QPixmap of the size asked for; nothing is cached between
 * calls. Positions and most sizes are fractions of that size, so the drawings scale with it, while
 * several pen widths stay fixed in pixels. The shirt on its hanger is one shared routine, used for
 * both the band's picture and the maker's banner, which place it in a square of their own.
 */
#include "pictures.h"

#include "fonts.h"
#include "theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>

namespace {
QPixmap transparentPixmap(QSize size)
{
    QPixmap pixmap(size);
    // A new QPixmap holds undefined pixels, so it must be filled before anything is painted over
    // it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A hanger with a shirt, filling the rectangle.
void drawShirtOnHanger(QPainter& painter, const QRectF& box, const QColor& shirt)
{
    const qreal w = box.width();
    const qreal h = box.height();
    // Maps fractions of the box to painter coordinates: (0, 0) is its top left corner and (1, 1)
    // its bottom right. In a box 200 wide and 100 high at the origin, at(0.5, 0.24) is (100, 24).
    const auto at = [&](qreal fx, qreal fy) { return QPointF(box.left() + fx * w, box.top() + fy * h); };

    // The line grows with the picture but stays at least one pixel wide: a box 56 wide gets 2
    // pixels, one 20 wide gets 1.
    QPen outline(Theme::Outline, qMax<qreal>(1.0, w / 28.0));
    outline.setJoinStyle(Qt::RoundJoin);
    outline.setCapStyle(Qt::RoundCap);
    painter.setPen(outline);

    // The hook.
    QPainterPath hook;
    hook.moveTo(at(0.5, 0.24));
    hook.lineTo(at(0.5, 0.16));
    // Angles run counter-clockwise from three o'clock, so 270 is the bottom of the circle's
    // rectangle, just where the line above ended. The sweep of 240 degrees goes up the right side
    // and over the top and stops at the upper left, which leaves the hook open.
    hook.arcTo(QRectF(at(0.44, 0.02), at(0.56, 0.16)), 270, 240);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(hook);

    // The shirt hanging from the hanger's shoulders.
    const QPolygonF body{at(0.5, 0.24), at(0.86, 0.38), at(0.98, 0.56), at(0.84, 0.62), at(0.78, 0.52),
                         at(0.78, 0.98), at(0.22, 0.98), at(0.22, 0.52), at(0.16, 0.62), at(0.02, 0.56),
                         at(0.14, 0.38)};
    // The polygon closes itself from the last point, the left shoulder, back to the neck.
    painter.setBrush(shirt);
    painter.drawPolygon(body);

    // The collar and the buttons.
    painter.drawPolyline(QPolygonF{at(0.40, 0.28), at(0.5, 0.42), at(0.60, 0.28)});
    painter.setBrush(Theme::Outline);
    for (qreal fy : {0.56, 0.70, 0.84})
        painter.drawEllipse(at(0.5, fy), w / 40.0, w / 40.0);
}
}  // namespace

QPixmap Pictures::bandPicture(QSize size)
{
    QPixmap pixmap = transparentPixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The largest square that fits, less a tenth. For 100 by 60 the side is 54 and the box starts
    // at (23, 3), which centres it.
    const qreal side = qMin(size.width(), size.height()) * 0.9;
    const QRectF box((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
    drawShirtOnHanger(painter, box, Theme::White);
    return pixmap;
}

QPixmap Pictures::menuBackground(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Theme::WindowBackground);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // Bubbles at fixed places (fractions of the size) and radii (fractions
    // of the height), so that every menu looks the same.
    struct Bubble {
        qreal x, y, radius;
    };
    constexpr std::array<Bubble, 12> bubbles{{{0.06, 0.95, 0.05},
                                              {0.14, 0.90, 0.025},
                                              {0.47, 0.93, 0.04},
                                              {0.52, 0.86, 0.018},
                                              {0.58, 0.96, 0.03},
                                              {0.95, 0.50, 0.035},
                                              {0.90, 0.58, 0.02},
                                              {0.50, 0.40, 0.03},
                                              {0.44, 0.47, 0.015},
                                              {0.03, 0.40, 0.02},
                                              {0.62, 0.45, 0.022},
                                              {0.37, 0.80, 0.02}}};
    QColor rim = Theme::Band;
    rim.setAlpha(70);
    QColor shine = Theme::White;
    shine.setAlpha(110);
    for (const Bubble& bubble : bubbles) {
        const QPointF centre(bubble.x * size.width(), bubble.y * size.height());
        // The radius depends on the height alone, so bubbles stay round whatever the proportions.
        // At 600 by 400 the first one has its centre at (36, 380) and a radius of 20, and so just
        // touches the bottom edge.
        const qreal radius = bubble.radius * size.height();
        painter.setPen(QPen(rim, 1.0));
        painter.setBrush(shine);
        painter.drawEllipse(centre, radius, radius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::White);
        // A small solid highlight up and to the left of the centre; for a radius of 20 it is
        // shifted by 7 pixels each way and has a radius of 4.
        painter.drawEllipse(centre + QPointF(-radius * 0.35, -radius * 0.35), radius * 0.2, radius * 0.2);
    }
    return pixmap;
}

QPixmap Pictures::globe(QSize size)
{
    QPixmap pixmap = transparentPixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel is left free on each side, since the outline of 1.5 pixels reaches 0.75 beyond the
    // ball's edge and would otherwise be clipped.
    const qreal side = qMin(size.width(), size.height()) - 2.0;
    const QRectF ball((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);

    painter.setPen(QPen(Theme::Outline, 1.5));
    painter.setBrush(Theme::SlidingShape);
    painter.drawEllipse(ball);
    painter.setBrush(Qt::NoBrush);
    // Meridians and parallels.
    for (qreal widthShare : {0.5, 0.2}) {
        // Narrows the ball from both sides but keeps its full height, so the ellipses meet at the
        // poles. For a ball 100 wide and a share of 0.5 the inset is 25 and the ellipse 50 wide.
        const qreal inset = ball.width() * (1.0 - widthShare) / 2.0;
        painter.drawEllipse(ball.adjusted(inset, 0, -inset, 0));
    }
    painter.drawLine(QPointF(ball.center().x(), ball.top()), QPointF(ball.center().x(), ball.bottom()));
    painter.drawLine(QPointF(ball.left(), ball.center().y()), QPointF(ball.right(), ball.center().y()));
    for (qreal f : {0.25, 0.75}) {
        const qreal y = ball.top() + f * ball.height();
        // These lines lie half a radius above and below the centre, where half the chord of a
        // circle is sqrt(1 - 0.25), about 0.866, of the radius. The ends therefore fall on the
        // outline.
        const qreal half = ball.width() / 2.0 * 0.866;
        painter.drawLine(QPointF(ball.center().x() - half, y), QPointF(ball.center().x() + half, y));
    }
    return pixmap;
}

QPixmap Pictures::makerBanner(QSize size)
{
    QPixmap pixmap = transparentPixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Half of the 2 pixel pen falls outside the plate, so moving the plate in by one pixel keeps
    // the whole border in the picture.
    const QRectF plate = QRectF(pixmap.rect()).adjusted(1, 1, -1, -1);
    QLinearGradient gradient(plate.topLeft(), plate.bottomLeft());
    gradient.setColorAt(0.0, Theme::LitShape);
    gradient.setColorAt(1.0, Theme::Outline);
    painter.setPen(QPen(Theme::Outline, 2.0));
    painter.setBrush(gradient);
    const qreal radius = plate.height() / 4.0;
    painter.drawRoundedRect(plate, radius, radius);

    const qreal side = plate.height() * 0.8;
    // A plate 50 high gets a hanger square of 40, placed 7.5 from the left end and centred from
    // top to bottom.
    const QRectF hanger(plate.left() + plate.height() * 0.15, plate.center().y() - side / 2.0, side, side);
    drawShirtOnHanger(painter, hanger, Theme::White);

    QFont font = Fonts::serif(1.0, true);
    // Replaces the nominal point size given just before, so the lettering follows the plate and
    // not the screen's resolution: a plate 50 high gives 27 pixels. Very low plates still get 8.
    font.setPixelSize(qMax(8, int(plate.height() * 0.55)));
    painter.setFont(font);
    painter.setPen(Theme::White);
    // The name is centred in the space right of the hanger, not on the whole plate.
    const QRectF textBox(hanger.right(), plate.top(), plate.right() - hanger.right(), plate.height());
    painter.drawText(textBox, Qt::AlignCenter, QStringLiteral("Tandrel"));
    return pixmap;
}
