// The computer's choice of a shot, on the battlefield with the most terrain
// points (267) after a few craters were blasted into its rising flank: the
// first shot of a round, which searches the land for a hit, at every skill,
// and the search itself. The budget is 5 ms a choice. A search that finds
// no hit stops after a budget of flight steps: that worst case is measured
// too, and the longest trial shot last.

#include "bench/battlefields.h"
#include "game/computer_player.h"
#include "game/layout.h"
#include "game/shot_trial.h"
#include "game/uniform_random.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <span>

namespace {

using namespace game;

struct Field {
    Terrain terrain;
    Wind wind;
    Cannons cannons;
    int craters = 0;
};

Field cratered_largest_battlefield()
{
    const auto draws = bench::largest_battlefield();
    const Battlefield field = make_battlefield(bench::battlefield_draws(draws), cannon_heights());
    Field f{field.terrain, field.wind, cannons_standing_on(field)};
    // Steep short shots of green's come down on the rising flank in front of it.
    for (int velocity = 14; velocity <= 40 && f.craters < 6; velocity += 2) {
        ShotEntries entries;
        entries.angle = 75;
        entries.velocity = velocity;
        const ShotTrial trial = try_shot(f.terrain, Side::green, entries, f.wind, f.cannons);
        if (trial.outcome == Impact::Kind::crater) {
            f.terrain = trial.terrain;
            ++f.craters;
        }
    }
    return f;
}

const Field& field()
{
    static const Field f = [] {
        Field made = cratered_largest_battlefield();
        std::fprintf(stderr, "battlefield: %zu terrain points, %d craters\n", made.terrain.points.size(),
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
    int round = 0;
    for (auto _ : state) {
        TypedShot shot = player.choose({f.terrain, f.wind, f.cannons, ++round, std::nullopt});
        benchmark::DoNotOptimize(shot);
    }
}

void find_hit_search(benchmark::State& state)
{
    const Side side = static_cast<Side>(state.range(0));
    const double step = state.range(1) == 0 ? 1 : 0.1;
    const Field& f = field();
    bool found = false;
    for (auto _ : state) {
        const auto aim = find_hit(side, f.terrain, f.wind, f.cannons, step);
        found = aim.has_value();
        benchmark::DoNotOptimize(aim);
    }
    state.counters["hit_found"] = found ? 1 : 0;
}

// The worst case: a search that finds no hit runs until its step budget is
// spent. Seeded battlefields are drawn until one has no hit for green that
// the search can find; the search is timed there.
Field battlefield_without_a_hit()
{
    UniformRandom random;
    for (std::uint32_t seed = 1;; ++seed) {
        random.reseed(static_cast<float>(seed));
        std::array<float, battlefield_draw_count> draws{};
        for (float& r : draws)
            r = random.next();
        const Battlefield b = make_battlefield(draws, cannon_heights());
        Field f{b.terrain, b.wind, cannons_standing_on(b)};
        if (!find_hit(Side::green, f.terrain, f.wind, f.cannons, 0.1))
            return f;
    }
}

void search_without_a_hit(benchmark::State& state)
{
    static const Field f = battlefield_without_a_hit();
    for (auto _ : state) {
        const auto aim = find_hit(Side::green, f.terrain, f.wind, f.cannons, 0.1);
        benchmark::DoNotOptimize(aim);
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
        const int steps = try_shot(f.terrain, Side::green, entries, f.wind, f.cannons).steps;
        if (steps > most_steps) {
            most_steps = steps;
            longest = entries;
        }
    }
    for (auto _ : state) {
        ShotTrial trial = try_shot(f.terrain, Side::green, longest, f.wind, f.cannons);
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
BENCHMARK(find_hit_search)
    ->ArgNames({"side", "tenths"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(search_without_a_hit)->Unit(benchmark::kMillisecond);
BENCHMARK(longest_trial_shot)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
