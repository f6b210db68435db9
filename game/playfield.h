#pragma once
// Places, points and colours on the playfield: twips from the client area's
// top-left corner, x to the right, y downwards; 12000 x 9000 in all.

#include <cstdint>

namespace game {

inline constexpr double playfield_width = 12000;
// The bottom edge; a height h above it is drawn at y = baseline - h.
inline constexpr double baseline = 9000;

// A place in single-precision twips, as sprites and boxes are placed.
struct TwipPoint {
    float x = 0;
    float y = 0;
    friend constexpr bool operator==(TwipPoint, TwipPoint) = default;
};

// A terrain vertex or a cannon anchor in whole twips, 16 bits each.
struct LandPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    friend constexpr bool operator==(LandPoint, LandPoint) = default;
};

// A sprite's edges and size in single-precision twips.
struct SpriteBox {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    [[nodiscard]] constexpr float bottom() const { return top + height; }
    friend constexpr bool operator==(const SpriteBox&, const SpriteBox&) = default;
};

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend constexpr bool operator==(Colour, Colour) = default;
};

// Every filled box of the battlefield.
inline constexpr Colour ground_green{0, 128, 0};
// The sky, the window's back colour and the crater discs. Craters paint sky
// over ground, so these must stay one value.
inline constexpr Colour sky_cyan{0, 255, 255};

} // namespace game
