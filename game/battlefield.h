#pragma once
// A round's battlefield as a plain value: made from 34 random draws and the
// heights of the two cannon sprites, with no window involved. The same draws
// always give the same battlefield, to the twip.

#include "game/controls.h"
#include "game/playfield.h"
#include "game/terrain.h"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace game {

// The draws a battlefield takes, in this order: wind speed, wind direction,
// X then Y of each of the 12 sky sprites, the left ground's start, height,
// the rising flank's width and height, the green cannon's x, the falling
// flank's width and depth, the red cannon's x.
inline constexpr int battlefield_draw_count = 34;
using BattlefieldDraws = std::span<const float, battlefield_draw_count>;

struct Wind {
    float speed = 0;     // a whole number from 20 to 69
    float direction = 0; // in [1, 4)
    [[nodiscard]] constexpr bool blows_left() const { return direction >= 3; }
    friend constexpr bool operator==(Wind, Wind) = default;
};

// A filled box of ground, given by two opposite corners.
struct GroundBox {
    TwipPoint corner1;
    TwipPoint corner2;
    friend constexpr bool operator==(GroundBox, GroundBox) = default;
};

struct Battlefield {
    Wind wind;
    // Left and Top of each sky sprite.
    std::array<TwipPoint, sky_sprite_count> sky{};
    // Each cannon's anchor: x is its sprite's Left, y the height of its top
    // edge above the baseline. Indexed by Side.
    std::array<LandPoint, 2> cannons{};
    Terrain terrain;
    // The ground in drawing order: left ground, rising slabs left to right,
    // right ground, falling slabs left to right.
    std::vector<GroundBox> ground;

    [[nodiscard]] LandPoint cannon(Side side) const { return cannons[static_cast<int>(side)]; }
    // Where the cannon sprite's top-left corner stands.
    [[nodiscard]] TwipPoint cannon_place(Side side) const;
};

// Both cannons' sprites as they stand, indexed by Side.
struct Cannons {
    SpriteBox green;
    SpriteBox red;
    [[nodiscard]] const SpriteBox& of(Side side) const { return side == Side::green ? green : red; }
};

struct CannonHeights {
    float green = 0;
    float red = 0;
};

[[nodiscard]] Battlefield make_battlefield(BattlefieldDraws draws, CannonHeights heights);

// "Wind Speed 45 km per hour --->", the arrow pointing where the wind blows.
[[nodiscard]] std::string wind_caption(Wind wind);

} // namespace game
