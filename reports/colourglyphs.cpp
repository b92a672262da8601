/*
 * Finds the parts of a text that are set in a colour font and draws them as pictures over text
 * already on the page. The text is laid out a second time to learn where those glyphs fall, so
 * font, flags and place have to be the ones the text was drawn with. Cheap tests come first, and
 * most of the work is done only for runs in a colour font.
 */
#include "colourglyphs.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>

namespace {
// Emoji lie beyond the first 65,536 characters, or among the symbols and
// dingbats; other texts are never laid out again.
bool mayHoldEmoji(const QString& text)
{
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        // This is only a first sieve: a plain check mark, U+2713, passes it too, and the font of
        // its run decides later.
        if (character.isHighSurrogate() || (code >= 0x2600 && code <= 0x27BF) || (code >= 0x2B00 && code <= 0x2BFF))
            return true;
    }
    return false;
}

bool isColourFont(const QRawFont& font)
{
    // These tables hold colour bitmaps or colour layers; one of them is enough.
    return !font.fontTable("CBDT").isEmpty() || !font.fontTable("COLR").isEmpty() || !font.fontTable("sbix").isEmpty();
}
}  // namespace

void ColourGlyphs::drawOver(QPainter& painter, const QRectF& place, int flags, const QString& text, const QFont& font)
{
    if (!painter.paintEngine() || painter.paintEngine()->type() == QPaintEngine::Raster || !mayHoldEmoji(text))
        return;
    QTextLayout layout(text, font, painter.device());
    // Only the horizontal alignment is taken over; the lines below are stacked from the top of the
    // place.
    QTextOption option(Qt::Alignment(flags) & Qt::AlignHorizontal_Mask);
    option.setWrapMode((flags & Qt::TextSingleLine)      ? QTextOption::NoWrap
                       : (flags & Qt::TextWrapAnywhere) ? QTextOption::WrapAnywhere
                                                        : QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it is set before the height is read
        // and the next line is created.
        line.setLineWidth(place.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();

    // The pictures at the device's resolution: units times the painter's scale.
    const double pixelsPerUnit = std::hypot(painter.worldTransform().m11(), painter.worldTransform().m12());
    for (const QGlyphRun& run : layout.glyphRuns()) {
        if (!isColourFont(run.rawFont()))
            continue;
        const QRectF bounds = run.boundingRect();
        // The scale is the length of the transformed horizontal unit, so it holds under rotation
        // too. A run 10.2 units wide at 4 pixels per unit gets 41 pixels; the lower limit of 1
        // keeps the image valid for empty bounds.
        const QSize pixels(std::max(1, int(std::ceil(bounds.width() * pixelsPerUnit))),
                           std::max(1, int(std::ceil(bounds.height() * pixelsPerUnit))));
        QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
        // A new image's pixels are uninitialised.
        picture.fill(Qt::transparent);
        {
            // This painter ends with its block, before the picture is used.
            QPainter drawing(&picture);
            drawing.scale(pixelsPerUnit, pixelsPerUnit);
            // Moves the run's top left corner to the picture's origin; drawing the picture adds it
            // back, together with the place's.
            drawing.translate(-bounds.topLeft());
            drawing.drawGlyphRun(QPointF(0, 0), run);
        }
        painter.drawImage(QRectF(place.topLeft() + bounds.topLeft(), bounds.size()), picture);
    }
}
