#include "recorded_match.h"

#include "game/aim_search.h"
#include "game/numbers.h"
#include "step_driver.h"

namespace test {

using namespace game;

RecordedMatch::RecordedMatch() : m_game(m_window, m_rounds, m_clock)
{
    m_window.logging = false;
    m_game.set_event_listener([this](const MatchEvent& event) { events.push_back({event, m_game.digest()}); });
    m_window.on_step = [this](int) {
        if (m_new_at && m_game.flight_step() == m_new_at) {
            m_new_at.reset();
            (void)m_game.apply(NewGame{m_game.flight_step()});
        }
    };
}

void RecordedMatch::play()
{
    while (play_shot(m_game, m_window) == Waiting::box)
        m_game.close_message();
}

void RecordedMatch::title_key()
{
    // Moved on a second so that successive key presses do not find the same time of day.
    m_clock.set_time_of_day(m_clock.time_of_day() + 1);
    m_game.on_window_key();
}

void RecordedMatch::shoot(std::string_view angle, std::string_view velocity)
{
    const Side side = m_game.round().turn;
    m_window.type(controls_of(side).angle, angle);
    m_window.type(controls_of(side).velocity, velocity);
    (void)m_game.apply(ShotFired{side, std::string(angle), std::string(velocity)});
    play();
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
    (void)m_game.apply(ScoreTyped{side, std::string(text)});
}

} // namespace test
