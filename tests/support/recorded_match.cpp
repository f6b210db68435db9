/*
 * Drives a whole game without a screen, collecting each event together with the game's digest at
 * that moment. Inputs go in as a player's would: text is put into the window's boxes first, then
 * the game's handler is called.
 */
#include "recorded_match.h"

#include "game/aim_search.h"
#include "game/numbers.h"

namespace test {

using namespace game;

RecordedMatch::RecordedMatch() : m_game(m_window, m_random, m_clock)
{
    m_window.logging = false;
    m_game.set_event_listener([this](const MatchEvent& event) { events.push_back({event, m_game.digest()}); });
    m_window.on_yield = [this](int) {
        // Cleared before on_new(), so a yield inside that call cannot trigger it again.
        if (m_new_at && m_game.flight_step() == m_new_at) {
            m_new_at.reset();
            m_game.on_new();
        }
    };
}

void RecordedMatch::title_key()
{
    // Moved on a second so that successive key presses do not find the same time of day.
    m_clock.set_time_of_day(m_clock.time_of_day() + 1);
    m_game.on_window_key();
}

void RecordedMatch::shoot(std::string_view angle, std::string_view velocity)
{
    // Read once, so both boxes and the fire click belong to the same side.
    const Side side = m_game.round().turn;
    m_window.type(controls_of(side).angle, angle);
    m_window.type(controls_of(side).velocity, velocity);
    m_game.on_fire_click(side);
}

void RecordedMatch::shoot_to_hit()
{
    const Round& round = m_game.round();
    // When the search finds nothing, a fixed shot is fired that need not hit.
    if (const auto hit = find_hit(round.battlefield, round.cannons, round.turn))
        shoot(number_text(hit->angle), number_text(hit->velocity));
    else
        shoot("45", "60");
}

void RecordedMatch::type_score(Side side, std::string_view text)
{
    m_window.type(controls_of(side).score, text);
    // type() only stores the text, so the game has to be told separately.
    m_game.on_score_typed(side, text);
}

} // namespace test
