/*
 * Lifts a QLineEdit's length limit and puts text into it with its beginning in view.
 */
#include "boxtext.h"

#include <QLineEdit>

#include <limits>

void BoxText::takeAnyLength(QLineEdit* box)
{
    box->setMaxLength(std::numeric_limits<int>::max());
}

void BoxText::show(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setCursorPosition(0);
}
