// The game core's own work, without a toolkit: the largest battlefield, one
// impact test on it and whole trial shots as plain values; then a new round
// and a whole shot played through the in-memory window.

#include "bench/battlefields.h"
#include "bench/scripted_draws.h"
#include "fake_clock.h"
#include "game/battlefield.h"
#include "game/flight.h"
#include "game/game.h"
#include "game/impact.h"
#include "game/layout.h"
#include "game/shot_trial.h"
#include "memory_window.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace {

using bench::ScriptedDraws;
using game::Control;
using game::Side;

game::Battlefield battlefield_of(const ScriptedDraws::Draws& draws)
{
    return game::make_battlefield(bench::battlefield_draws(draws), game::cannon_heights());
}

void count_per_item(benchmark::State& state, const char* name, double items)
{
    state.SetItemsProcessed(static_cast<benchmark::IterationCount>(static_cast<double>(state.iterations()) * items));
    state.counters[name] = items;
    state.counters[std::string("per_") + name] =
        benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void make_battlefield_largest(benchmark::State& state)
{
    const ScriptedDraws::Draws draws = bench::largest_battlefield();
    std::size_t points = 0;
    for (auto _ : state) {
        const game::Battlefield field = battlefield_of(draws);
        points = field.terrain.points.size();
        benchmark::DoNotOptimize(points);
    }
    if (points != bench::largest_points)
        state.SkipWithError("the battlefield is not the largest");
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(make_battlefield_largest);

// A ball high in the sky above the summit strikes nothing: every segment
// is tested, as at almost every flight step.
void test_impact_largest(benchmark::State& state)
{
    game::Battlefield field = battlefield_of(bench::largest_battlefield());
    const game::Cannons cannons = game::cannons_standing_on(field);
    const game::BallPlace ball{static_cast<double>(field.terrain.peak.x), 300};
    game::Impact::Kind kind{};
    for (auto _ : state) {
        kind = game::test_impact(field.terrain, ball, Side::green, cannons).kind;
        benchmark::DoNotOptimize(kind);
    }
    if (field.terrain.points.size() != bench::largest_points || kind != game::Impact::Kind::none)
        state.SkipWithError("the test struck something");
    count_per_item(state, "segment", static_cast<double>(field.terrain.points.size() - 2));
}
BENCHMARK(test_impact_largest);

// A green shot: how it ends, and whether the ball stayed on the playfield.
struct ShotPlan {
    ScriptedDraws::Draws draws;
    std::string angle;
    std::string velocity;
};

struct Outcome {
    int steps = 0;
    bool untouched = true;   // no crater, no destroyed cannon
    bool on_playfield = true;
};

Outcome look_at(const ShotPlan& plan)
{
    const game::Battlefield field = battlefield_of(plan.draws);
    const game::Cannons cannons = game::cannons_standing_on(field);
    const game::ShotEntries entries = game::correct_entries(plan.angle, plan.velocity);
    const game::ShotTrial trial = game::try_shot(field, cannons, Side::green, entries);
    Outcome o;
    o.steps = trial.steps;
    o.untouched = trial.outcome != game::Impact::Kind::crater && trial.outcome != game::Impact::Kind::cannon_hit;
    const game::SpriteBox ball = game::layout_of(Control::ball).box;
    game::Flight flight(game::make_arc(Side::green, entries, field.wind, cannons.green));
    // The places the shot flew through, up to where it ended.
    for (int step = 0; step < trial.steps; ++step) {
        const auto place = flight.next();
        if (!place)
            break;
        o.on_playfield = o.on_playfield && place->x >= 0 && place->x + ball.width <= game::playfield_width
            && place->y >= 0 && place->y + ball.height <= game::baseline;
    }
    return o;
}

// A high arc clears the low mountain of the largest battlefield.
constexpr const char* longest_shot_angle = "45";

// The whole velocity range a player may type, in tenths: the one whose
// flight takes the most steps and stays on the playfield without striking
// anything on the way.
const ShotPlan& longest_shot()
{
    static const ShotPlan longest = [] {
        ShotPlan best{bench::largest_battlefield(), longest_shot_angle, "5"};
        int best_steps = -1;
        for (int tenths = 50; tenths <= 1500; ++tenths) {
            ShotPlan plan = best;
            plan.velocity = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
            const Outcome o = look_at(plan);
            if (o.untouched && o.on_playfield && o.steps > best_steps) {
                best = plan;
                best_steps = o.steps;
            }
        }
        return best;
    }();
    return longest;
}

const ShotPlan& example_shot()
{
    static const ShotPlan example{bench::example_shot_battlefield(), bench::example_shot_angle,
                                  bench::example_shot_velocity};
    return example;
}

// Skips the benchmark unless the shot flies its whole range on the playfield.
bool check_shot(benchmark::State& state, const ShotPlan& plan, const Outcome& o)
{
    if (!o.untouched || !o.on_playfield) {
        state.SkipWithError("the shot leaves the playfield or strikes something");
        return false;
    }
    if (&plan == &example_shot() && o.steps != bench::example_shot_steps) {
        state.SkipWithError("the 253-step shot does not fly its 253 steps");
        return false;
    }
    state.counters["velocity"] = std::stod(plan.velocity);
    return true;
}

// A whole shot as plain values: every step's place and impact test, over
// the terrain's copy the trial makes.
void run_try_shot(benchmark::State& state, const ShotPlan& plan)
{
    const Outcome o = look_at(plan);
    if (!check_shot(state, plan, o))
        return;
    const game::Battlefield field = battlefield_of(plan.draws);
    const game::Cannons cannons = game::cannons_standing_on(field);
    const game::ShotEntries entries = game::correct_entries(plan.angle, plan.velocity);
    for (auto _ : state) {
        const game::ShotTrial trial = game::try_shot(field, cannons, Side::green, entries);
        benchmark::DoNotOptimize(trial.steps);
    }
    state.counters["points"] = static_cast<double>(field.terrain.points.size());
    count_per_item(state, "step", o.steps);
}

// The longest flight there is: the largest battlefield, the strongest
// following wind, green's cannon far left.
void try_shot_longest(benchmark::State& state)
{
    run_try_shot(state, longest_shot());
}
BENCHMARK(try_shot_longest);

// The 253 steps of the 253-step shot that the window paces.
void try_shot_example(benchmark::State& state)
{
    run_try_shot(state, example_shot());
}
BENCHMARK(try_shot_example);

// A game on the in-memory window, every round on the same battlefield, the
// explosion pause over after a single step.
struct Table {
    explicit Table(const ScriptedDraws::Draws& d, bool logging) : draws(d)
    {
        window.logging = logging;
        clock.set_step_per_reading(1);
    }
    test::MemoryWindow window;
    ScriptedDraws draws;
    test::FakeClock clock;
    game::RandomRounds rounds{draws, clock};
    game::Game game{window, rounds, clock};
};

void run_start_round(benchmark::State& state, bool logging)
{
    Table t{bench::largest_battlefield(), logging};
    std::size_t calls = 0;
    for (auto _ : state) {
        t.window.clear_log();
        // A click that still reaches the title starts a round each time.
        t.game.on_title_click();
        calls = t.window.calls().size();
        benchmark::DoNotOptimize(calls);
    }
    if (t.game.round().battlefield.terrain.points.size() != bench::largest_points)
        state.SkipWithError("the battlefield is not the largest");
    state.counters["points"] = static_cast<double>(t.game.round().battlefield.terrain.points.size());
    if (logging)
        state.counters["calls_logged"] = static_cast<double>(calls);
}

// What the benchmarks' window keeps is only the state: the game's own work.
void start_round_largest(benchmark::State& state)
{
    run_start_round(state, false);
}
BENCHMARK(start_round_largest);

// The same round with every call logged, as the tests see it.
void start_round_largest_recording(benchmark::State& state)
{
    run_start_round(state, true);
}
BENCHMARK(start_round_largest_recording);

// Green's shot handed in over a fresh round: the whole shot through the
// window, stepped as nobody watching would, the explosion pause one step.
// The round is handed back to green, untimed, before each.
void run_fire(benchmark::State& state, const ShotPlan& plan)
{
    const Outcome o = look_at(plan);
    if (!check_shot(state, plan, o))
        return;
    Table t{plan.draws, false};
    t.game.on_title_click();
    game::Round greens = t.game.round();
    greens.turn = Side::green;
    const game::ShotFired shot{Side::green, plan.angle, plan.velocity};
    for (auto _ : state) {
        state.PauseTiming();
        t.game.start_round(greens);
        state.ResumeTiming();
        if (t.game.apply(shot) != game::Applied::done) {
            state.SkipWithError("the shot was refused");
            return;
        }
        game::run_unwatched(t.game);
    }
    if (t.window.text(Control::green_score) != "0")
        state.SkipWithError("the shot won a round");
    count_per_item(state, "step", o.steps);
}

void fire_longest(benchmark::State& state)
{
    run_fire(state, longest_shot());
}
BENCHMARK(fire_longest);

void fire_example(benchmark::State& state)
{
    run_fire(state, example_shot());
}
BENCHMARK(fire_example);

} // namespace

BENCHMARK_MAIN();
