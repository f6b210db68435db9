#include "step_driver.h"

namespace test {

using game::Waiting;

Waiting play_shot(game::Game& game, MemoryWindow& window)
{
    while (game.waiting() == Waiting::step) {
        window.begin_step();
        game.step();
    }
    return game.waiting();
}

} // namespace test
