#pragma once
// The one mapping between the game's twips and the window's logical pixels.
// The playfield was laid out at 15 twips a pixel, so 12000 x 9000 twips are
// 800 x 600 pixels; high-DPI screens scale the logical pixels, not this.

#include <cmath>

namespace ui {

inline constexpr double twips_per_pixel = 15.0;

// The pixel a coordinate in twips falls on: the nearest whole pixel, so a
// sprite placed at a fractional Left lands where its rounded edge is, and a
// box edge at the same coordinate meets it exactly.
inline int to_pixel(double twips)
{
    return static_cast<int>(std::floor(twips / twips_per_pixel + 0.5));
}

// A length in twips as logical pixels, unrounded (radii).
inline double to_pixels(double twips)
{
    return twips / twips_per_pixel;
}

inline float to_twips(int pixels)
{
    return static_cast<float>(pixels * twips_per_pixel);
}

} // namespace ui
