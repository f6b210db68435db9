#pragma once
// The state every part of the game shares. Everything starts zero, false or
// empty, and nothing sets it before the first round.

#include "game/battlefield.h"
#include "game/controls.h"
#include "game/playfield.h"

#include <array>
#include <optional>

namespace game {

struct GameState {
    // The round's battlefield; craters change its terrain during the round.
    Battlefield battlefield;
    // Green's turn while turn <= 2, red's while turn > 2.
    float turn = 0;
    // Whether the last network command was Host...; nothing reads it.
    bool hosting = false;
    // The title screen is gone once the first round has started.
    bool round_started = false;
    // A shot runs from its fire trigger until it ends; a new round in
    // mid-flight ends it at its next step.
    bool shot_in_flight = false;
    // Counts the rounds started, so a player can tell a new round from the
    // last, and a shot whether the round it was fired in still goes on.
    int rounds = 0;
    // Where each side's last ball of this round came down, as a player sees it.
    std::array<std::optional<TwipPoint>, 2> last_landing{};

    [[nodiscard]] Side turn_side() const { return turn <= 2 ? Side::green : Side::red; }
};

} // namespace game
