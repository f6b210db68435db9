#pragma once
// Where the window's moves go instead of straight into the game while it
// plays a match with another game over the network: a fire trigger and New
// become the match's inputs, applied when the match's order says.

#include "game/match_event.h"

namespace ui {

class MoveGate {
public:
    virtual ~MoveGate() = default;
    // A fire trigger on `shot.side`'s panel (its X, or Enter in one of its
    // boxes), with the texts its boxes hold.
    virtual void fire(const game::ShotFired& shot) = 0;
    // Game, New.
    virtual void new_game() = 0;
    // Once each event of the window has run, after each step of a shot and
    // once a box has closed: the game may be idle again.
    virtual void after_event() = 0;
};

} // namespace ui
