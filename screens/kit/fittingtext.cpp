#include "fittingtext.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// The font the box was given, kept so that a shorter text later shows in it again.
constexpr const char* BaseFontProperty = "kelmoraBaseFont";
constexpr qreal SmallestPointSize = 5;
constexpr qreal Step = 0.5;

// The width a line edit leaves for its text: its contents less the frame
// and the fixed margins QLineEdit keeps on both sides.
int textWidth(const QLineEdit* box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    const QMargins margins = box->textMargins();
    constexpr int horizontalMargin = 2;  // QLineEditPrivate::horizontalMargin
    return contents.width() - margins.left() - margins.right() - 2 * horizontalMargin - 1;
}
}  // namespace

FittingText::Fitted FittingText::fitted(QLineEdit* box, const QString& text)
{
    QVariant base = box->property(BaseFontProperty);
    if (!base.isValid()) {
        base = box->font();
        box->setProperty(BaseFontProperty, base);
    }
    QFont font = base.value<QFont>();
    const int available = textWidth(box);
    while (QFontMetrics(font).horizontalAdvance(text) > available && font.pointSizeF() - Step >= SmallestPointSize)
        font.setPointSizeF(font.pointSizeF() - Step);
    return Fitted{font, QFontMetrics(font).horizontalAdvance(text) <= available};
}

void FittingText::show(QLineEdit* box, const QString& text)
{
    box->setFont(fitted(box, text).font);
    box->setText(text);
    box->setCursorPosition(0);
}
