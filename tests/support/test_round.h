#pragma once
// Rounds made for a test: from a battlefield's draws and the side that
// starts, or on a battlefield the test built, as the game would play them.

#include "game/round.h"

#include <cstdint>

namespace test {

// The round the game's own random source draws once reseeded with `seed`.
[[nodiscard]] game::Round seeded_round(std::uint32_t seed);

// A draw of the random source that makes `side` start a round.
[[nodiscard]] float starting_draw(game::Side side);

// A round's draws: the battlefield's, then the one that picks who starts.
[[nodiscard]] game::RoundDraws round_draws(game::BattlefieldDraws field, float side_draw);
[[nodiscard]] game::RoundDraws round_draws(game::BattlefieldDraws field, game::Side starts);

// No ground, the sky and the cannons where the window opens with them, and
// `wind`: what a shot flies over before the first round.
[[nodiscard]] game::Battlefield open_battlefield(game::Wind wind);

// A round on `field`, its cannons standing on it and `turn` to play.
[[nodiscard]] game::Round round_on(game::Battlefield field, game::Side turn);

} // namespace test
