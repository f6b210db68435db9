// Whose turn it is, and the panels that show it.

#include "game/game.h"

namespace game {

Game::Game(Window& window, RandomSource& random, Clock& clock)
    : m_window(window), m_random(random), m_clock(clock)
{
}

void Game::chooseside()
{
    m_state.turn = m_random.next() * 3 + 1;
    controlsy(1);
    if (m_state.turn <= 2) {
        // Green's panel, but the focus stays where it is.
        m_window.set_visible(Control::green_panel, true);
    } else {
        m_window.set_visible(Control::red_panel, true);
        m_window.set_focus(Control::red_angle);
    }
    m_window.set_visible(Control::green_score, true);
    m_window.set_visible(Control::red_score, true);
}

void Game::controlsy(std::int16_t state)
{
    const bool enabled = state == 1;
    for (Control c : {Control::red_angle, Control::red_velocity, Control::green_angle, Control::green_velocity,
                      Control::green_fire, Control::red_fire})
        m_window.set_enabled(c, enabled);
}

void Game::switchy()
{
    m_state.turn = m_state.turn <= 2 ? 3 : 2;
    controlsy(1);
    if (m_state.turn <= 2) {
        m_window.set_visible(Control::green_panel, true);
        m_window.set_visible(Control::red_panel, false);
        m_window.set_focus(Control::green_angle);
    }
    if (m_state.turn > 2) {
        m_window.set_visible(Control::red_panel, true);
        m_window.set_visible(Control::green_panel, false);
        m_window.set_focus(Control::red_angle);
    }
    m_window.set_visible(Control::green_score, true);
    m_window.set_visible(Control::red_score, true);
}

} // namespace game
