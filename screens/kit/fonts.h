#pragma once

#include <QFont>

// The typefaces the screens were drawn with. Where a face is not installed,
// a QFont asking for it gets a look-alike with the same character widths
// (the Liberation faces the set-up installs), so that captions fit their
// boxes; the faces and their look-alikes are listed in one table.
namespace Fonts {
// Teaches every QFont of the program the look-alikes. Runs once; the
// functions below run it themselves.
void installSubstitutes();

// "MS Sans Serif": the captions, labels and buttons of every window.
QFont sansSerif(qreal pointSize, bool bold);
// "Times New Roman": the main menu's title.
QFont serif(qreal pointSize, bool bold);

// The size of captions that name none.
constexpr qreal DefaultPointSize = 8.25;
}  // namespace Fonts
