#pragma once
// What the ball strikes at one step of a flight, as a plain function of the
// terrain, the ball's place and the side that fired. Craters change the
// terrain in place; the caller paints them.

#include "game/controls.h"
#include "game/flight.h"
#include "game/playfield.h"
#include "game/terrain.h"

#include <vector>

namespace game {

struct Impact {
    enum class Kind : std::uint8_t {
        none,          // the flight goes on
        crater,        // the slope facing the shooter was struck, and blasted
        stopped,       // the far slope or the flat ground was struck
        cannon_hit,    // the enemy cannon was struck: the round is won
        off_playfield, // the ball has left the 16-bit playfield: nothing is left to strike
    };
    Kind kind = Kind::none;
    // For a crater: every vertex moved, in order, two for each segment
    // struck (a vertex can move more than once). Indices into Terrain::points.
    std::vector<int> moved;

    [[nodiscard]] bool ends_flight() const { return kind != Kind::none; }
    [[nodiscard]] int craters() const { return static_cast<int>(moved.size() / 2); }
};

// A ball whose rounded place is within this of the enemy cannon's centre,
// on both axes, strikes it.
inline constexpr float cannon_reach = 250;

[[nodiscard]] constexpr TwipPoint cannon_centre(const SpriteBox& cannon)
{
    return {cannon.left + cannon.width / 2, cannon.top + cannon.height / 2};
}

// The slope first, then the flat ground beyond either foot of the
// mountain, last the enemy cannon.
[[nodiscard]] Impact test_impact(Terrain& terrain, BallPlace ball, Side shooter, const Cannons& cannons);

} // namespace game
