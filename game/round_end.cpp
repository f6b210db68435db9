// wwf: a destroyed cannon ends the round.

#include "game/game.h"
#include "game/numbers.h"

namespace game {

void Game::wwf(std::int16_t who)
{
    Window& w = m_window;
    const bool red_lost = who == 2;
    const Control destroyed = red_lost ? Control::red_cannon : Control::green_cannon;
    const Control winner_score = red_lost ? Control::green_score : Control::red_score;

    w.set_visible(Control::explosion, false);
    // Tells the flight that won the round to skip its explosion.
    w.set_ball_tag("next");
    w.set_visible(Control::ball, false);
    w.set_top(Control::blast, w.top(destroyed) - 50);
    w.set_left(Control::blast, w.left(destroyed) - 250);
    w.set_visible(Control::blast, true);
    w.message_box(red_lost ? texts::red_destroyed : texts::green_destroyed);
    w.set_visible(Control::blast, false);
    // Scores only once the box is dismissed, and before the next battlefield.
    w.set_text(winner_score, number_text(read_lenient(w.text(winner_score)) + 1));
    generate();
}

} // namespace game
