#pragma once
// A match played with nobody watching, on the in-memory window, with what
// the game told written down as a record would hold it: for the tests of
// replays and the replay benchmark.

#include "fake_clock.h"
#include "memory_window.h"

#include "game/game.h"
#include "game/round_source.h"
#include "game/uniform_random.h"

#include <optional>
#include <string_view>
#include <vector>

namespace test {

class RecordedMatch {
public:
    RecordedMatch();
    RecordedMatch(const RecordedMatch&) = delete;
    RecordedMatch& operator=(const RecordedMatch&) = delete;

    // A key on the title screen, a second after the last: a fresh seed.
    void title_key();
    // The side on turn types these and clicks its X.
    void shoot(std::string_view angle, std::string_view velocity);
    // A shot that hits, where the search finds one; otherwise a plain one.
    void shoot_to_hit();
    // New at that step of the next flight.
    void new_at_flight_step(int step) { m_new_at = step; }
    void type_score(game::Side side, std::string_view text);
    // The seed of the rounds begun from now on.
    void set_time_of_day(float seconds) { m_clock.set_time_of_day(seconds); }

    [[nodiscard]] const game::Game& game() const { return m_game; }

    std::vector<game::RecordedEvent> events;

private:
    MemoryWindow m_window;
    game::UniformRandom m_random;
    FakeClock m_clock;
    game::RandomRounds m_rounds{m_random, m_clock};
    game::Game m_game;
    std::optional<int> m_new_at;

    // Plays the shot fired to its end, each box closed as it shows.
    void play();
};

} // namespace test
