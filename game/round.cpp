// A round from its start to the cannon that ends it.

#include "game/game.h"
#include "game/layout.h"
#include "game/numbers.h"

namespace game {

void Game::start_round()
{
    const std::optional<RoundDraws> draws = m_rounds.next_round();
    if (!draws) {
        // No round to play: a record that has run out ends the game.
        m_ended = true;
        return;
    }
    show_round(make_round(m_round.number + 1, *draws));
    tell_event(RoundBegun{*draws});
}

void Game::start_match()
{
    m_window.set_text(Control::green_score, "0");
    m_window.set_text(Control::red_score, "0");
    // start_round() adds one to this, so the match opens with round 1.
    m_round.number = 0;
    start_round();
}

// Takes a round already made: its own number is overwritten, and here no draws are taken and no
// RoundBegun is told.
void Game::start_round(Round round)
{
    round.number = m_round.number + 1;
    show_round(round);
}

void Game::show_round(const Round& round)
{
    // A round may start in mid-shot, while the flight has persistent drawing off.
    m_window.set_persistent_drawing(true);
    m_window.clear_surface();
    for (Control c : {Control::title, Control::subtitle, Control::ball, Control::blast, Control::green_panel,
                      Control::red_panel, Control::explosion})
        m_window.set_visible(c, false);
    m_state.round_started = true;
    m_round = round;
    for (Control c : {Control::green_angle, Control::red_angle})
        m_window.set_text(c, "20");
    for (Control c : {Control::green_velocity, Control::red_velocity})
        m_window.set_text(c, "50");
    // After the clear, which would wipe the ground boxes, and after m_round is set, which it
    // reads.
    show_battlefield(m_round.battlefield);
    choose_starting_side();
}

void Game::show_battlefield(const Battlefield& field)
{
    m_window.set_text(Control::wind_label, wind_caption(field.wind));
    for (int n = 0; n < sky_sprite_count; ++n)
        move(sky_sprite(n), field.sky[static_cast<std::size_t>(n)]);
    move(Control::green_cannon, field.cannon_place(Side::green));
    move(Control::red_cannon, field.cannon_place(Side::red));
    for (const GroundBox& box : field.ground)
        m_window.fill_box(box.corner1, box.corner2, ground_green);
}

void Game::end_round(Side loser)
{
    const SideControls lost = controls_of(loser);
    m_window.set_visible(Control::explosion, false);
    m_window.set_visible(Control::ball, false);
    const TwipPoint cannon = place(lost.cannon);
    move(Control::blast, {cannon.x - 250, cannon.y - 50});
    m_window.set_visible(Control::blast, true);
    m_loser = loser;
    open_box(Box::round_end, destroyed_message(loser));
}

void Game::finish_round()
{
    const SideControls won = controls_of(other(m_loser));
    m_window.set_visible(Control::blast, false);
    // Scores only once the box is dismissed, and before the next battlefield.
    m_window.set_text(won.score, number_text(read_lenient(m_window.text(won.score)) + 1));
    start_round();
    if (m_ended)
        return;
    // The winning shot ends as every shot does, on the new battlefield: its
    // ball hidden and the turn passed.
    m_window.set_visible(Control::ball, false);
    end_shot();
}

} // namespace game
