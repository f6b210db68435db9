#pragma once
// Where the window's moves go instead of straight into the game while it
// plays a match with another game over the network: a fire trigger and New
// become the match's inputs, applied when the match's order says.

#include "game/controls.h"

namespace ui {

class MoveGate {
public:
    virtual ~MoveGate() = default;
    // A fire trigger on `side`'s panel: its X, or Enter in one of its boxes.
    virtual void fire(game::Side side) = 0;
    // Game, New.
    virtual void new_game() = 0;
    // Once each event of the window has run: the game may be idle again.
    virtual void after_event() = 0;
};

} // namespace ui
