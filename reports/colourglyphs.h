#pragma once

#include <QString>

class QFont;
class QPainter;
class QRectF;

// Emoji on paper. A text's emoji are drawn from a colour font where one is
// installed (Noto Color Emoji, from fonts-noto-color-emoji), which Qt's font
// fallback finds for the screen; the PDF writer, and the printer through
// it, draws only outline fonts, and an emoji would vanish from the page.
// Drawn over the text as pictures at the page's resolution, they show on
// paper too; the text itself, their characters included, stays the PDF's text.
namespace ColourGlyphs {
// Draws the colour glyphs of a text laid out as QPainter::drawText lays it
// out in that place with those flags; does nothing on a painter that
// draws them itself (an image's) or for a text without them.
void drawOver(QPainter& painter, const QRectF& place, int flags, const QString& text, const QFont& font);
}  // namespace ColourGlyphs
