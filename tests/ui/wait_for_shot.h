#pragma once
// A fire trigger returns at once and the shot runs on the window's shot
// timer, a step per timer event: a test that looks at what the shot left
// runs the event loop until it is over.

#include "run_until.h"
#include "ui/main_window.h"

#include <chrono>

namespace test {

// Runs the event loop until the game waits for anything but the shot's next
// step; true when it then waits for a move (false: a box is open, the
// program has ended, or the shot is still running after `timeout`).
[[nodiscard]] inline bool wait_for_shot(ui::MainWindow& main_window,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    game::Game& game = main_window.game();
    (void)run_until([&] { return game.waiting() != game::Waiting::step; }, timeout);
    return game.waiting() == game::Waiting::move;
}

} // namespace test
