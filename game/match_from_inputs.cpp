#include "game/match_from_inputs.h"

#include "game/headless_window.h"
#include "game/shared_match.h"
#include "game/stepping_clock.h"
#include "game/uniform_random.h"

namespace game {

namespace {

class NoOutbox final : public MatchOutbox {
public:
    void send_input(std::int64_t, const MatchInput&) override {}
    void send_proposal(std::int64_t, const MatchInput&) override {}
    void send_stale(std::int64_t) override {}
    void send_digest(std::int64_t, std::uint64_t) override {}
    void send_box_closed(std::int64_t) override {}
};

} // namespace

std::vector<RecordedEvent> events_of(std::span<const MatchInput> inputs)
{
    UniformRandom unused;
    SteppingClock clock;
    RandomRounds local(unused, clock);
    DealtRounds rounds(local);
    HeadlessWindow window;
    Game game(window, rounds, clock);
    NoOutbox outbox;
    SharedMatch match(MatchRole::joiner, game, rounds, outbox, [] { return false; });
    std::vector<RecordedEvent> events;
    game.set_event_listener([&](const MatchEvent& event) { events.push_back({event, game.digest()}); });
    for (std::size_t n = 0; n < inputs.size() && !match.stopped(); ++n) {
        match.receive_input(static_cast<std::int64_t>(n), inputs[n]);
        // Each shot applied runs to its end before the next input applies.
        while (game.waiting() == Waiting::step) {
            run_unwatched(game);
            match.pump();
        }
    }
    return events;
}

} // namespace game
