// The moves the front end hands in, the title screen's events and the menu
// commands: every rule on what may be done when, in one place.

#include "game/game.h"

namespace game {

Waiting Game::waiting() const
{
    if (m_ended)
        return Waiting::ended;
    if (m_box != Box::none)
        return Waiting::box;
    if (m_shot)
        return Waiting::step;
    return Waiting::move;
}

std::optional<Applied> Game::refusal() const
{
    if (m_ended)
        return Applied::ended;
    if (m_box != Box::none)
        return Applied::box_open;
    return std::nullopt;
}

Applied Game::apply(const MatchEvent& move)
{
    if (const auto refused = refusal())
        return *refused;
    if (const auto* shot = std::get_if<ShotFired>(&move))
        return apply_shot(*shot);
    if (const auto* new_game = std::get_if<NewGame>(&move))
        return apply_new(*new_game);
    if (const auto* score = std::get_if<ScoreTyped>(&move))
        return apply_score(*score);
    return Applied::not_a_move;
}

Applied Game::apply_new(const NewGame& new_game)
{
    // A New belongs to the moment it was chosen: the step of the shot then.
    if (new_game.flight_step != flight_step())
        return Applied::shot_running;
    m_window.set_text(Control::green_score, "0");
    m_window.set_text(Control::red_score, "0");
    tell_event(new_game);
    // The shot ends here: the new round has hidden its ball or explosion.
    drop_shot();
    start_round();
    return Applied::done;
}

Applied Game::apply_score(const ScoreTyped& score)
{
    // A score box takes typing during a shot too, as it always has.
    const Control box = controls_of(score.side).score;
    if (m_window.text(box) != score.text)
        m_window.set_text(box, score.text);
    tell_event(score);
    return Applied::done;
}

void Game::on_window_key()
{
    // Only the title screen listens to the window's own keys.
    if (!m_state.round_started)
        on_title_click();
}

void Game::on_title_click()
{
    if (!refusal())
        start_round();
}

void Game::close_message()
{
    const Box closed = m_box;
    m_box = Box::none;
    if (closed == Box::round_end && !m_ended)
        finish_round();
}

void Game::open_box(Box box, MessageKind kind)
{
    m_box = box;
    if (!m_window.show_message(kind))
        close_message();
}

void Game::show_credits()
{
    if (!refusal())
        open_box(Box::credits, MessageKind::credits);
}

void Game::quit()
{
    if (m_ended)
        return;
    m_ended = true;
    m_box = Box::none;
    drop_shot();
    m_window.end_program();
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
