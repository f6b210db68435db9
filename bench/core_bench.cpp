// The game's own work, without a toolkit: a new round, one impact test on
// the largest battlefield, and a whole flight of the longest shot.

#include "bench/battlefields.h"
#include "bench/scripted_draws.h"
#include "bench/still_window.h"
#include "game/game.h"

#include <benchmark/benchmark.h>
#ifdef ZWACK_BENCH_RECORDING
#include "fakes/recording_window.h"
#endif

#include <string>

namespace {

using bench::StillWindow;
using game::Control;

struct Table {
    explicit Table(const bench::ScriptedDraws::Draws& d = bench::largest_battlefield()) : draws(d) {}
    StillWindow window;
    bench::ScriptedDraws draws;
    bench::LeapingClock clock;
    game::Game game{window, draws, clock};
};

void generate_largest(benchmark::State& state)
{
    Table t;
    for (auto _ : state) {
        t.game.generate();
        benchmark::DoNotOptimize(t.game.state().npoints);
    }
    if (t.game.state().npoints != bench::largest_npoints)
        state.SkipWithError("the battlefield is not the largest");
    state.counters["npoints"] = t.game.state().npoints;
    state.counters["drawings"] = static_cast<double>(t.window.drawings()) / static_cast<double>(state.iterations());
}
BENCHMARK(generate_largest);

#ifdef ZWACK_BENCH_RECORDING
// The same round on the tests' recording window: the game plus its log.
void generate_largest_recording(benchmark::State& state)
{
    game::fakes::RecordingWindow window;
    bench::ScriptedDraws draws{bench::largest_battlefield()};
    bench::LeapingClock clock;
    game::Game g{window, draws, clock};
    for (auto _ : state) {
        window.clear_log();
        g.generate();
        benchmark::DoNotOptimize(g.state().npoints);
    }
    if (g.state().npoints != bench::largest_npoints)
        state.SkipWithError("the battlefield is not the largest");
    state.counters["npoints"] = g.state().npoints;
    state.counters["calls"] = static_cast<double>(window.calls().size());
}
BENCHMARK(generate_largest_recording);
#endif

// A ball high in the sky above the mountain strikes nothing: every segment
// is tested, as at almost every flight step.
void detect_largest(benchmark::State& state)
{
    Table t;
    t.game.generate();
    game::GameState& m = t.game.state();
    m.ballx = m.peak.x;
    m.bally = 300;
    const int segments = m.npoints - 2;
    for (auto _ : state) {
        t.game.detect();
        benchmark::DoNotOptimize(m.hitflag);
    }
    if (m.npoints != bench::largest_npoints || m.hitflag != 0)
        state.SkipWithError("the test struck something");
    state.SetItemsProcessed(state.iterations() * segments);
    state.counters["segments"] = segments;
    state.counters["per_segment"] = benchmark::Counter(static_cast<double>(segments),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(detect_largest);

// How a green shot ends.
struct Flight {
    long steps = 0;
    bool on_playfield = true;
    bool untouched = true; // no crater, no destroyed cannon
};

// A high arc clears the low mountain of the largest battlefield.
constexpr const char* longest_flight_angle = "45";

void aim(StillWindow& w, const std::string& angle, const std::string& velocity)
{
    w.set_text(Control::green_angle, angle);
    w.set_text(Control::green_velocity, velocity);
}

// A window that checks every ball position against the playfield.
class WatchingWindow final : public StillWindow {
public:
    explicit WatchingWindow(Flight& flight) : m_flight(flight) {}

    void yield() override
    {
        ++m_flight.steps;
        StillWindow::yield();
    }
    void set_left(Control c, float twips) override
    {
        if (c == Control::ball && (twips < 0 || twips + width(c) > 12000))
            m_flight.on_playfield = false;
        StillWindow::set_left(c, twips);
    }
    void set_top(Control c, float twips) override
    {
        if (c == Control::ball && (twips < 0 || twips + height(c) > 9000))
            m_flight.on_playfield = false;
        StillWindow::set_top(c, twips);
    }

private:
    Flight& m_flight;
};

Flight fly(const bench::ScriptedDraws::Draws& battlefield, const std::string& angle, const std::string& velocity)
{
    Flight f;
    WatchingWindow w{f};
    bench::ScriptedDraws draws{battlefield};
    bench::LeapingClock clock;
    game::Game g{w, draws, clock};
    g.generate();
    const game::GameState before = g.state();
    aim(w, angle, velocity);
    f.steps = 0;
    g.fire1();
    f.steps -= 1; // the explosion pause's one yield
    f.untouched = w.text(Control::green_score) == "0";
    for (int i = 1; i <= before.npoints; ++i)
        f.untouched = f.untouched && g.state().land[i] == before.land[i];
    return f;
}

// The whole velocity range a player may type, in tenths: the one whose
// flight takes the most steps and stays on the playfield without striking
// anything on the way.
std::string longest_velocity()
{
    std::string best = "5";
    long best_steps = -1;
    for (int tenths = 50; tenths <= 1500; ++tenths) {
        const std::string v = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
        const Flight f = fly(bench::largest_battlefield(), longest_flight_angle, v);
        if (f.on_playfield && f.untouched && f.steps > best_steps) {
            best = v;
            best_steps = f.steps;
        }
    }
    return best;
}

void run_flight(benchmark::State& state, const bench::ScriptedDraws::Draws& battlefield, const std::string& angle,
                const std::string& velocity)
{
    const Flight f = fly(battlefield, angle, velocity);
    if (!f.on_playfield || !f.untouched)
        state.SkipWithError("the flight leaves the playfield or strikes something");
    Table t{battlefield};
    t.game.generate();
    const int npoints = t.game.state().npoints;
    for (auto _ : state) {
        aim(t.window, angle, velocity);
        t.game.fire1();
    }
    state.SetItemsProcessed(state.iterations() * f.steps);
    state.counters["npoints"] = npoints;
    state.counters["velocity"] = std::stod(velocity);
    state.counters["steps"] = static_cast<double>(f.steps);
    state.counters["per_step"] = benchmark::Counter(static_cast<double>(f.steps),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The longest flight there is: the largest battlefield, the strongest
// following wind, green's cannon far left.
void flight_longest(benchmark::State& state)
{
    static const std::string velocity = longest_velocity();
    run_flight(state, bench::largest_battlefield(), longest_flight_angle, velocity);
}
BENCHMARK(flight_longest);

// The 253 steps of the example shot that the window paces.
void flight_example(benchmark::State& state)
{
    run_flight(state, bench::example_shot_battlefield(), bench::example_shot_angle, bench::example_shot_velocity);
    if (state.counters["steps"] != bench::example_shot_steps)
        state.SkipWithError("the example shot does not fly its 253 steps");
}
BENCHMARK(flight_example);

} // namespace

BENCHMARK_MAIN();
