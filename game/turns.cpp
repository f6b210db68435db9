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
        m_window.set_visible(Control::gpanel, true);
    } else {
        m_window.set_visible(Control::rpanel, true);
        m_window.set_focus(Control::rangle);
    }
    m_window.set_visible(Control::scor1, true);
    m_window.set_visible(Control::scor2, true);
}

void Game::controlsy(std::int16_t state)
{
    const bool enabled = state == 1;
    for (Control c : {Control::rangle, Control::rvelocity, Control::gangle, Control::gvelocity,
                      Control::Command1, Control::Command2})
        m_window.set_enabled(c, enabled);
}

void Game::switchy()
{
    m_state.turn = m_state.turn <= 2 ? 3 : 2;
    controlsy(1);
    if (m_state.turn <= 2) {
        m_window.set_visible(Control::gpanel, true);
        m_window.set_visible(Control::rpanel, false);
        m_window.set_focus(Control::gangle);
    }
    if (m_state.turn > 2) {
        m_window.set_visible(Control::rpanel, true);
        m_window.set_visible(Control::gpanel, false);
        m_window.set_focus(Control::rangle);
    }
    m_window.set_visible(Control::scor1, true);
    m_window.set_visible(Control::scor2, true);
}

} // namespace game
