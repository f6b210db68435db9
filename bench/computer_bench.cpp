// The computer's choice of a shot, on the battlefield with the most terrain
// points (267) after a long round of shots blasted 150 craters into its
// rising flank: the first shot of a round, which searches the land for a
// hit, at every skill, and the search itself. The budget is 5 ms a choice.
// A search that finds no hit runs until its budget of impact-test work is
// spent: that worst case is measured on the same cratered battlefield under
// a wind that leaves no hit, and the longest trial shot last.

#include "bench/battlefields.h"
#include "game/computer_player.h"
#include "game/layout.h"
#include "game/shot_trial.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>

namespace {

using namespace game;

constexpr int crater_count = 150;

struct Field {
    Battlefield battlefield;
    Cannons cannons;
    int craters = 0;

    // The round the computer sees on it, with no ball of its own landed yet.
    [[nodiscard]] game::Round round() const
    {
        game::Round seen;
        seen.battlefield = battlefield;
        seen.cannons = cannons;
        return seen;
    }
};

// The largest battlefield, then green's short shots at every angle into the
// rising flank in front of it until it holds this many craters.
Field cratered(const bench::ScriptedDraws::Draws& draws)
{
    const game::Round drawn = make_round(1, draws);
    Field f{drawn.battlefield, drawn.cannons};
    for (int round = 0; f.craters < crater_count && round < 20; ++round)
        for (int angle = 30; angle <= 90 && f.craters < crater_count; angle += 3)
            for (int velocity = 10; velocity <= 60 && f.craters < crater_count; velocity += 5) {
                ShotEntries entries;
                entries.angle = angle;
                entries.velocity = velocity;
                const ShotTrial trial = try_shot(f.battlefield, f.cannons, Side::green, entries);
                if (trial.outcome == Impact::Kind::crater) {
                    f.battlefield.terrain = trial.terrain;
                    ++f.craters;
                }
            }
    return f;
}

const Field& field()
{
    static const Field f = [] {
        Field made = cratered(bench::largest_battlefield());
        std::fprintf(stderr, "battlefield: %zu terrain points, %d craters\n", made.battlefield.terrain.points.size(),
                     made.craters);
        return made;
    }();
    return f;
}

// A new round every time: the choice that searches the land.
void first_choice_of_a_round(benchmark::State& state)
{
    const int skill = static_cast<int>(state.range(0));
    const Side side = static_cast<Side>(state.range(1));
    const Field& f = field();
    ComputerPlayer player(side, skill, 1);
    game::Round seen = f.round();
    for (auto _ : state) {
        ++seen.number;
        TypedShot shot = player.choose(seen);
        benchmark::DoNotOptimize(shot);
    }
}

void find_hit_search(benchmark::State& state)
{
    const Side side = static_cast<Side>(state.range(0));
    const Field& f = field();
    bool found = false;
    for (auto _ : state) {
        const auto aim = find_hit(f.battlefield, f.cannons, side);
        found = aim.has_value();
        benchmark::DoNotOptimize(aim);
    }
    state.counters["hit_found"] = found ? 1 : 0;
}

// The worst case: a search that finds no hit spends its whole budget. The
// same cratered battlefield with red's cannon sunk 600 twips into the
// falling flank, where the far slope stops every ball before it comes
// within reach: each arc the search tries flies on until it strikes land.
struct Hopeless {
    Field field;
    Side side = Side::green;
};

Hopeless largest_battlefield_without_a_hit()
{
    Hopeless h{field(), Side::green};
    const Terrain& land = h.field.battlefield.terrain;
    std::size_t n = land.points.size() - 1;
    while (n > 0 && land.points[n - 1].x > land.peak.x && land.points[n].x - land.peak.x > 1500)
        --n;
    SpriteBox& red = h.field.cannons.red;
    red.left = land.points[n].x - red.width / 2;
    red.top = static_cast<float>(land.points[n].y + 600) - red.height / 2;
    const bool none = !find_hit(h.field.battlefield, h.field.cannons, Side::green,
                                std::numeric_limits<std::int64_t>::max());
    std::fprintf(stderr, "red cannon sunk at (%g, %g): %s\n", static_cast<double>(red.left),
                 static_cast<double>(red.top), none ? "no hit" : "a hit after all");
    return h;
}

const Hopeless& hopeless()
{
    static const Hopeless h = largest_battlefield_without_a_hit();
    return h;
}

void search_without_a_hit(benchmark::State& state)
{
    const Hopeless& h = hopeless();
    for (auto _ : state) {
        const auto aim = find_hit(h.field.battlefield, h.field.cannons, h.side);
        benchmark::DoNotOptimize(aim);
    }
}

// The whole choice there, the first of a round: the search spends its
// budget and finds nothing, then the bracketing shot.
void choice_without_a_hit(benchmark::State& state)
{
    const Hopeless& h = hopeless();
    ComputerPlayer player(h.side, static_cast<int>(state.range(0)), 1);
    const Field& f = h.field;
    game::Round seen = f.round();
    for (auto _ : state) {
        ++seen.number;
        TypedShot shot = player.choose(seen);
        benchmark::DoNotOptimize(shot);
    }
}

// The longest flight a trial can be: the most steps over the land before
// it leaves the playfield or strikes something, among whole angles at 120.
void longest_trial_shot(benchmark::State& state)
{
    const Field& f = field();
    ShotEntries longest;
    int most_steps = 0;
    for (int angle = 20; angle <= 90; ++angle) {
        ShotEntries entries;
        entries.angle = angle;
        entries.velocity = 120;
        const int steps = try_shot(f.battlefield, f.cannons, Side::green, entries).steps;
        if (steps > most_steps) {
            most_steps = steps;
            longest = entries;
        }
    }
    for (auto _ : state) {
        ShotTrial trial = try_shot(f.battlefield, f.cannons, Side::green, longest);
        benchmark::DoNotOptimize(trial);
    }
    state.counters["steps"] = most_steps;
    state.counters["angle"] = longest.angle;
}

void all_skills(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"skill", "side"});
    for (int side : {0, 1})
        for (int skill = lowest_skill; skill <= highest_skill; ++skill)
            b->Args({skill, side});
}

} // namespace

BENCHMARK(first_choice_of_a_round)->Apply(all_skills)->Unit(benchmark::kMillisecond);
BENCHMARK(find_hit_search)->ArgNames({"side"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(search_without_a_hit)->Unit(benchmark::kMillisecond);
BENCHMARK(choice_without_a_hit)->ArgNames({"skill"})->DenseRange(lowest_skill, highest_skill)->Unit(benchmark::kMillisecond);
BENCHMARK(longest_trial_shot)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
