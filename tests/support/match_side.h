#pragma once
// One side of a shared match with no screen and no socket: a game at its
// own keyboard, what it told, and what it has sent still on the way, held
// until the test (or fuzz target) delivers it.

#include "game/headless_window.h"
#include "game/round_source.h"
#include "game/shared_match.h"
#include "game/stepping_clock.h"
#include "game/uniform_random.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// What a match sent, each message a call on the match it reaches, named
// as on the wire ("input", "propose", "stale", "digest", "closed").
class HeldOutbox final : public game::MatchOutbox {
public:
    struct Message {
        std::string kind;
        std::function<void(game::SharedMatch&)> reach;
        void operator()(game::SharedMatch& to) const { reach(to); }
    };
    std::deque<Message> sent;

    void send_input(std::int64_t n, const game::MatchInput& input) override;
    void send_proposal(std::int64_t seen, const game::MatchInput& input) override;
    void send_stale(std::int64_t seen) override;
    void send_digest(std::int64_t n, std::uint64_t digest) override;
    void send_box_closed(std::int64_t n) override;

    // The oldest message reaches `to`; false when nothing is on the way.
    bool deliver_one(game::SharedMatch& to);
};

// Time of day from a function the test sets (midnight without one), elapsed
// time as a SteppingClock's.
class SettableClock final : public game::Clock {
public:
    [[nodiscard]] float time_of_day() const override { return time_of_day_now ? time_of_day_now() : 0.0f; }
    [[nodiscard]] double elapsed() const override { return m_stepping.elapsed(); }

    std::function<float()> time_of_day_now;

private:
    game::SteppingClock m_stepping;
};

struct MatchSide {
    explicit MatchSide(game::MatchRole role);
    MatchSide(const MatchSide&) = delete;
    MatchSide& operator=(const MatchSide&) = delete;

    // Types into this side's own boxes.
    void type(std::string_view angle, std::string_view velocity);
    // Fires `side`'s shot with what its boxes hold, or New, as the local
    // player; then settles.
    game::LocalMove shoot(game::Side side);
    game::LocalMove new_game();
    // Plays every shot running to its end, as nobody watching would (with
    // between_steps before each step), letting the match go on (pump())
    // after each, until the game waits for a move.
    void settle();
    std::function<void()> between_steps;

    game::UniformRandom local;
    SettableClock clock;
    game::RandomRounds local_rounds;
    game::DealtRounds draws;
    game::HeadlessWindow window;
    game::Game game;
    HeldOutbox outbox;
    game::SharedMatch match;
    std::vector<game::RecordedEvent> events;
    std::optional<game::MatchStopped> stopped;
    // What the match's `busy` says: a box open on this side's window.
    bool box_up = false;
};

// The oldest message `from` sent reaches `to`, which then settles; false
// when nothing is on the way.
bool deliver_one(MatchSide& from, MatchSide& to);

} // namespace test
