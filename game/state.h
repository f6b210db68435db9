#pragma once
// What the game keeps besides the round. Everything starts false, and
// nothing sets it before the first round.

namespace game {

struct GameState {
    // Whether the last network command was Host...; nothing reads it.
    bool hosting = false;
    // The title screen is gone once the first round has started.
    bool round_started = false;
    // A shot runs from its fire trigger until it ends; a new round in
    // mid-flight ends it at its next step.
    bool shot_in_flight = false;
};

} // namespace game
