#pragma once

class QLineEdit;
class QString;

// What the program puts into a text box: the whole text, seen from its start.
namespace BoxText {
// QLineEdit cuts what it holds at its maximum length, 32767 characters unless
// told otherwise, so a longer stored value would be shown cut and stored back
// cut by the next save. A box that takes any length cuts nothing.
void takeAnyLength(QLineEdit* box);

// Sets the text with the cursor before its first character: QLineEdit leaves
// the cursor at the end, and scrolls a text wider than the box to show it
// there, so a long name would be seen by its end.
void show(QLineEdit* box, const QString& text);
}  // namespace BoxText
