/*
 * Gives a line edit password echo, a length limit and a small proxy style of its own that answers
 * two style hints and leaves the rest to the underlying style.
 */
#include "passwordbox.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace {
class StarPasswordStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        // No delay: a typed character is masked at once, also on platforms that would show it
        // briefly.
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
}  // namespace

void makePasswordBox(QLineEdit* box, int maxLength)
{
    auto* style = new StarPasswordStyle;
    // QWidget::setStyle does not take ownership, so the box is made the parent and deletes the
    // style.
    style->setParent(box);
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(maxLength);
}
