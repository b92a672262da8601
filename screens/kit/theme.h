#pragma once

#include <QColor>

// The program's colours, all in one place. The shop's screens were drawn
// with colours written as 0x00BBGGRR (blue, green, red bytes); they are
// kept in that notation here so that each value can be read against the
// drawings, and turned into QColor once.
namespace Theme {
constexpr QColor fromBgr(unsigned int bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The green theme.
constexpr QColor WindowBackground = fromBgr(0x00C0FFC0);  // light green
constexpr QColor Band = fromBgr(0x0000C000);              // bands, resting shapes
constexpr QColor RestingShape = Band;
constexpr QColor Outline = fromBgr(0x00008000);           // frames, outlines, the band's edge
constexpr QColor LitShape = fromBgr(0x0000FF00);          // a label button under the mouse
constexpr QColor SlidingShape = fromBgr(0x0080FF80);      // the main menu's sliding shapes

// Other colours of the screens.
constexpr QColor Black = fromBgr(0x00000000);
constexpr QColor White = fromBgr(0x00FFFFFF);
constexpr QColor LinkHover = fromBgr(0x00FF0000);         // blue
constexpr QColor RedCaption = fromBgr(0x000000FF);        // captions in red

// Border widths, in pixels as the shapes take them.
constexpr int FrameBorderWidth = 5;      // the frame around a borderless window
constexpr int ShapeBorderWidth = 3;      // label-button and menu shapes, the band's edge
constexpr int StatusBoxBorderWidth = 2;  // the status box of a record screen
}  // namespace Theme
