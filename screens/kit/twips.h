#pragma once

// Sizes and positions are given in twips; the screen has 15 twips a pixel.
namespace Twips {
constexpr int PerPixel = 15;

constexpr int toPixels(int twips)
{
    return (twips + (twips >= 0 ? PerPixel / 2 : -PerPixel / 2)) / PerPixel;
}

constexpr double fromPixels(double pixels)
{
    return pixels * PerPixel;
}
}  // namespace Twips
