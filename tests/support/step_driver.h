#pragma once
// The tests' stand-in for the front end's clock: it hands the game the
// steps of the shot running, with the window's begin_step() (the player's
// events between two steps) before each.

#include "memory_window.h"

#include "game/game.h"

namespace test {

// Steps the shot running until the game waits for anything but a step: a
// move once the shot has ended, a box held open (close it, then call this
// again to go on), or the end of the program. Returns what it waits for.
game::Waiting play_shot(game::Game& game, MemoryWindow& window);

} // namespace test
