// The events of the main window that start the game's actions.

#include "game/game.h"

namespace game {

void Game::on_window_key()
{
    // Only the title screen listens to the window's own keys.
    if (!m_state.round_started)
        start_round();
}

void Game::on_title_click()
{
    start_round();
}

void Game::on_enter(Side side)
{
    fire_trigger(side);
}

void Game::on_fire_click(Side side)
{
    fire_trigger(side);
}

void Game::fire_trigger(Side side)
{
    // One shot at a time. The entry controls are disabled during a shot, but
    // a New at one of its yields enables the new round's at once, and a
    // trigger in that same yield would start a second flight inside the
    // first; the first ends at its next step, and the new round's panel
    // then takes the shot.
    if (m_state.shot_in_flight)
        return;
    const SideControls boxes = controls_of(side);
    tell_event(ShotFired{side, m_window.text(boxes.angle), m_window.text(boxes.velocity)});
    set_entry_controls_enabled(false);
    fire(side);
}

void Game::on_new()
{
    m_window.set_text(Control::green_score, "0");
    m_window.set_text(Control::red_score, "0");
    tell_event(NewGame{m_flight_step});
    start_round();
}

void Game::on_score_typed(Side side, std::string_view text)
{
    tell_event(ScoreTyped{side, std::string(text)});
}

void Game::on_quit()
{
    m_window.end_program();
}

void Game::on_credits()
{
    m_window.show_message(MessageKind::credits);
}

void Game::on_host()
{
    m_state.hosting = true;
}

void Game::on_connect()
{
    m_state.hosting = false;
}

} // namespace game
