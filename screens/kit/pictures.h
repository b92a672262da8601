#pragma once

#include <QPixmap>
#include <QSize>

// The pictures of the screens, drawn by the program itself in the green
// theme's colours so that no image files need to travel with it.
namespace Pictures {
// A shirt on a hanger: the picture at the right end of a window's band.
QPixmap bandPicture(QSize size);
// Soap bubbles on the window colour: the main menu's background.
QPixmap menuBackground(QSize size);
// A globe: the picture above the web address.
QPixmap globe(QSize size);
// The maker's name on a green plate with a hanger: the About box's picture.
QPixmap makerBanner(QSize size);
}  // namespace Pictures
