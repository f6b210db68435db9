// One shot, from the entries to the passing of the turn, a step at a time.

#include "game/game.h"
#include "game/layout.h"

namespace game {

namespace {

constexpr double explosion_seconds = 0.3;
constexpr float crater_radius = 210;

} // namespace

Applied Game::apply_shot(const ShotFired& shot)
{
    if (!m_state.round_started)
        return Applied::no_round;
    if (m_shot)
        return Applied::shot_running;
    if (shot.side != m_round.turn)
        return Applied::not_on_turn;

    // The shot reads its texts from its boxes, where the window's player
    // typed them and where a move handed in puts them.
    const SideControls boxes = controls_of(shot.side);
    if (m_window.text(boxes.angle) != shot.angle)
        m_window.set_text(boxes.angle, shot.angle);
    if (m_window.text(boxes.velocity) != shot.velocity)
        m_window.set_text(boxes.velocity, shot.velocity);
    tell_event(shot);
    set_entry_controls_enabled(false);
    m_state.shot_in_flight = true;
    m_window.set_persistent_drawing(false);

    // The entries, corrected in their boxes without a word.
    const ShotEntries entries = correct_entries(shot.angle, shot.velocity);
    if (entries.angle_replacement)
        m_window.set_text(boxes.angle, *entries.angle_replacement);
    if (entries.velocity_replacement)
        m_window.set_text(boxes.velocity, *entries.velocity_replacement);

    const Arc arc = make_arc(shot.side, entries, m_round.battlefield.wind, sprite_box(boxes.cannon));
    m_window.set_visible(Control::ball, true);
    Flight flight(arc);
    const std::optional<BallPlace> first = flight.next();
    m_shot.emplace(Shot{shot.side, 0, flight, first, std::nullopt});
    if (m_shot->next)
        ++m_shot->step;
    else
        land();
    return Applied::done;
}

void Game::step()
{
    if (waiting() != Waiting::step)
        return;
    if (m_shot->next)
        return fly_one_step();
    if (m_clock.elapsed() - *m_shot->explosion_shown_at < explosion_seconds)
        return;
    m_window.set_visible(Control::explosion, false);
    end_shot();
}

void Game::fly_one_step()
{
    const BallPlace place = *m_shot->next;
    const Side side = m_shot->side;
    move(Control::ball, place.sprite());
    const Impact impact = test_impact(m_round.battlefield.terrain, place, side, m_round.cannons);
    if (impact.kind == Impact::Kind::crater)
        paint_craters(impact.craters());
    if (impact.kind == Impact::Kind::cannon_hit) {
        m_shot->next.reset();
        return end_round(other(side));
    }
    m_shot->next = impact.ends_flight() ? std::nullopt : m_shot->flight.next();
    if (m_shot->next)
        ++m_shot->step;
    else
        land();
}

void Game::paint_craters(int count)
{
    m_window.set_persistent_drawing(true);
    // Centred on the ball's top-left corner, not its centre; one disc for
    // every segment struck, all at the same place.
    const TwipPoint centre = place(Control::ball);
    for (int n = 0; n < count; ++n)
        m_window.fill_disc(centre, crater_radius, sky_cyan);
}

void Game::land()
{
    m_window.set_visible(Control::ball, false);
    m_round.last_landing[static_cast<std::size_t>(m_shot->side)] = place(Control::ball);
    // The explosion is the shot's step after its flight's last.
    ++m_shot->step;
    const SpriteBox ball = sprite_box(Control::ball);
    const float explosion_width = layout_of(Control::explosion).box.width;
    const float left = m_shot->side == Side::red ? ball.left - ball.width : ball.left - explosion_width / 2;
    move(Control::explosion, {left, ball.top - ball.height / 2});
    m_window.set_visible(Control::explosion, true);
    m_shot->explosion_shown_at = m_clock.elapsed();
}

void Game::end_shot()
{
    pass_turn();
    m_window.set_persistent_drawing(true);
    drop_shot();
}

void Game::drop_shot()
{
    m_shot.reset();
    m_state.shot_in_flight = false;
}

void run_unwatched(Game& game, const std::function<void()>& between_steps)
{
    while (game.waiting() == Waiting::step) {
        if (between_steps)
            between_steps();
        game.step();
    }
}

} // namespace game
