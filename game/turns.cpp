// Whose turn it is, and the panels that show it.

#include "game/game.h"
#include "game/layout.h"

namespace game {

Game::Game(Window& window, RoundSource& rounds, Clock& clock)
    : m_window(window), m_rounds(rounds), m_clock(clock)
{
    for (const ControlLayout& control : window_layout())
        m_places[index(control.control)] = {control.box.left, control.box.top};
    m_round.cannons = {sprite_box(Control::green_cannon), sprite_box(Control::red_cannon)};
}

// Updates the record along with the window. Moving a sprite through m_window alone would leave its
// recorded corner behind.
void Game::move(Control control, TwipPoint top_left)
{
    m_places[index(control)] = top_left;
    m_window.move(control, top_left);
}

SpriteBox Game::sprite_box(Control control) const
{
    const SpriteBox& size = layout_of(control).box;
    const TwipPoint at = place(control);
    return {at.x, at.y, size.width, size.height};
}

// Shows the panel of whichever side m_round.turn already names and hides neither. The listener
// hears of the turn last, when the controls are ready for input.
void Game::choose_starting_side()
{
    set_entry_controls_enabled(true);
    if (m_round.turn == Side::green) {
        // Green's panel, but the focus stays where it is.
        m_window.set_visible(Control::green_panel, true);
    } else {
        m_window.set_visible(Control::red_panel, true);
        m_window.set_focus(Control::red_angle);
    }
    m_window.set_visible(Control::green_score, true);
    m_window.set_visible(Control::red_score, true);
    tell_turn();
}

// Both sides' controls switch together; which side can be seen is left to the panels.
void Game::set_entry_controls_enabled(bool enabled)
{
    for (Control c : {Control::red_angle, Control::red_velocity, Control::green_angle, Control::green_velocity,
                      Control::green_fire, Control::red_fire})
        m_window.set_enabled(c, enabled);
}

// The turn flips first, because the panels, the focus and the listener all follow m_round.turn.
// The new panel is shown before its angle box gets the focus.
void Game::pass_turn()
{
    m_round.turn = other(m_round.turn);
    set_entry_controls_enabled(true);
    const SideControls next = controls_of(m_round.turn);
    const SideControls waiting = controls_of(other(m_round.turn));
    m_window.set_visible(next.panel, true);
    m_window.set_visible(waiting.panel, false);
    m_window.set_focus(next.angle);
    m_window.set_visible(Control::green_score, true);
    m_window.set_visible(Control::red_score, true);
    tell_turn();
}

// The listener is optional; without one the turn changes silently.
void Game::tell_turn()
{
    if (m_turn_listener)
        m_turn_listener(m_round.turn);
}

} // namespace game
