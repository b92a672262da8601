#pragma once

#include <QFont>
#include <QString>

class QLineEdit;

namespace FittingText {
// Sets a read-only box's text in the box's own font, made smaller as far as
// it must be for the whole text to show in the box's fixed width (a record
// number of millions, say), and shown from its beginning.
void show(QLineEdit* box, const QString& text);

// The box's own font, made smaller (down to the smallest size the boxes
// take) as far as the text needs to fit its width; whether it then fits.
struct Fitted {
    QFont font;
    bool whole = true;
};
Fitted fitted(QLineEdit* box, const QString& text);
}  // namespace FittingText
