#pragma once

#include "twips.h"

#include <QPointF>
#include <QRect>

// Rectangles and positions given in twips, turned into the pixels widgets
// take, and mouse positions turned back into twips.
inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(Twips::toPixels(left), Twips::toPixels(top), Twips::toPixels(width), Twips::toPixels(height));
}

inline QSize twipsSize(int width, int height)
{
    return QSize(Twips::toPixels(width), Twips::toPixels(height));
}

inline QPointF pixelsToTwips(QPointF pixels)
{
    return QPointF(Twips::fromPixels(pixels.x()), Twips::fromPixels(pixels.y()));
}
