// How long a joiner far behind takes to catch up in the game's own window:
// a match of 500 shots or more played by two screenless games, then all of
// its inputs handed at once to a joiner on the real window (offscreen), as
// a joiner started again meets them: in fast forward, without flights or
// round boxes shown. Budget: 2 s.
//
//   QT_QPA_PLATFORM=offscreen catch_up [SHOTS]

#include "game/computer_player.h"
#include "game/system_clock.h"
#include "match_side.h"
#include "ui/main_window.h"
#include "ui/widget_window.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

using game::MatchRole;
using game::Side;

// Computer shots on both sides, every message delivered at once, each
// round from a time of day of its own.
std::vector<game::MatchInput> a_long_match(int shots_wanted)
{
    test::MatchSide host(MatchRole::host);
    test::MatchSide joiner(MatchRole::joiner);
    float time_of_day = 30000.0f;
    host.clock.time_of_day_now = [&] { return time_of_day; };
    const auto deliver = [&] {
        while (test::deliver_one(host, joiner) || test::deliver_one(joiner, host)) {
        }
    };
    game::ComputerPlayer green(Side::green, 2, 1);
    game::ComputerPlayer red(Side::red, 2, 2);
    host.match.begin();
    deliver();
    for (int shot = 0; shot < shots_wanted;) {
        const Side turn = host.game.round().turn;
        test::MatchSide& shooter = turn == Side::green ? host : joiner;
        const game::TypedShot typed = (turn == Side::green ? green : red).choose(shooter.game.round());
        shooter.type(typed.angle, typed.velocity);
        if (shooter.shoot(turn) == game::LocalMove::taken)
            ++shot;
        time_of_day += 7.0f;
        deliver();
    }
    return *host.match.inputs_from(0);
}

// Nothing goes back: the host has numbered everything already.
class Quiet final : public game::MatchOutbox {
public:
    void send_input(std::int64_t, const game::MatchInput&) override {}
    void send_proposal(std::int64_t, const game::MatchInput&) override {}
    void send_stale(std::int64_t) override {}
    void send_digest(std::int64_t, std::uint64_t) override {}
    void send_box_closed(std::int64_t) override {}
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int shots = argc > 1 ? std::atoi(argv[1]) : 500;
    const std::vector<game::MatchInput> inputs = a_long_match(shots);

    game::UniformRandom random;
    game::SystemClock clock;
    game::RandomRounds local(random, clock);
    game::DealtRounds rounds(local);
    ui::MainWindow window(rounds, clock);
    window.show();
    QApplication::processEvents();
    Quiet outbox;
    game::SharedMatch match(MatchRole::joiner, window.game(), rounds, outbox,
                            [&] { return window.widget_window().message_up().has_value(); });
    // After each step: the shot applied may have ended.
    window.shot_timer().after_step = [&] { match.pump(); };

    QElapsedTimer timer;
    timer.start();
    bool caught_up = false;
    window.set_fast_forward(true);
    match.catch_up_to(static_cast<std::int64_t>(inputs.size()), [&] {
        window.set_fast_forward(false);
        caught_up = true;
    });
    for (std::size_t n = 0; n < inputs.size(); ++n)
        match.receive_input(static_cast<std::int64_t>(n), inputs[n]);
    while (!caught_up && timer.elapsed() < 60'000) {
        match.pump();
        window.game_called();
        QApplication::processEvents();
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("caught up with %zu inputs (%d shots, round %d) in %.3f s: %s (budget 2 s)\n", inputs.size(), shots,
                window.game().round().number, seconds, caught_up && seconds <= 2.0 ? "held" : "NOT HELD");
    return caught_up && seconds <= 2.0 ? 0 : 1;
}
