#pragma once

#include "dataerror.h"

#include <QList>
#include <QRect>
#include <QString>

#include <initializer_list>

class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;
class RecordSet;

// The pieces the record screens build their boxes from, placed in pixels
// (twipsRect gives them from the layout's twips).
namespace FormControls {
enum class CaptionColour { Default, Red };

// A bold caption in the screens' face; "&&" shows one ampersand. The mouse
// passes through it to the window, so that dragging works over captions.
QLabel* caption(QWidget* form, const QString& text, const char* name, const QRect& place,
                CaptionColour colour = CaptionColour::Default);
// A hint such as "(MM/DD/YYYY)", in the forms' default face: the screens'
// face, not bold.
QLabel* hint(QWidget* form, const QString& text, const char* name, const QRect& place);
// A text box that takes a text of any length from the program; a maximum
// length limits typing only (TypingLimit), 0 sets none.
QLineEdit* box(QWidget* form, const char* name, const QRect& place, int maxLength = 0);
// The picture at the right end of a screen's band.
QLabel* bandPicture(QWidget* form, const char* name, const QRect& place);

// An option button of a dialog and where it stands.
struct OptionPlace {
    QRadioButton* option;
    const char* name;
    QRect place;
};
// Names and places the options in the dialogs' bold face, as one group of
// which one is checked at a time.
void groupOptions(QWidget* dialog, std::initializer_list<OptionPlace> options);

// The focus moves through the widgets in this order.
void chainTabOrder(const QList<QWidget*>& order);

// The current row's value of a column, as text, into a box, seen from its
// start (BoxText::show). A Null shows as an empty box, so that the boxes
// always show one whole row; a stored value that does not read as its
// column's kind shows as it is stored.
Outcome showText(QLineEdit* box, const RecordSet& set, const QString& column);
}  // namespace FormControls
