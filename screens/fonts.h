#pragma once

#include <QFont>

// The two typefaces the screens were drawn with, each followed by
// look-alikes with similar widths, so that captions fit their boxes where
// the original faces are not installed.
namespace Fonts {
QFont sansSerif(qreal pointSize, bool bold);
QFont serif(qreal pointSize, bool bold);

// The size of captions that name none.
constexpr qreal DefaultPointSize = 8.25;
}  // namespace Fonts
