// A recorded match played again with no window, as --replay FILE --verify
// does: a thousand shots of two players' entries, rounds won and begun,
// every digest checked. Judged in shots a second on one core. Beside it,
// what --record adds to a shot: its digest and its line, written and
// flushed.

#include "game/game.h"
#include "game/headless_window.h"
#include "game/match_replay.h"
#include "game/numbers.h"
#include "game/uniform_random.h"
#include "fake_clock.h"
#include "recorded_match.h"
#include "record/match_file.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace game;

constexpr int shots = 1000;

// The match: entries spread over the angles and velocities people type.
std::vector<RecordedEvent> thousand_shots()
{
    test::RecordedMatch match;
    match.title_key();
    for (int n = 0; n < shots; ++n) {
        match.set_time_of_day(static_cast<float>(n));
        match.shoot(number_text(20 + (n * 7) % 71), number_text(30 + (n * 13) % 70));
    }
    return match.events;
}

void verify_a_thousand_shots(benchmark::State& state)
{
    const std::vector<RecordedEvent> events = thousand_shots();
    std::size_t rounds = 0;
    for (const RecordedEvent& e : events)
        rounds += std::holds_alternative<RoundBegun>(e.event);
    for (auto _ : state) {
        const ReplayVerdict verdict = replay_match(events);
        if (verdict.first_difference)
            state.SkipWithError(verdict.difference.c_str());
        benchmark::DoNotOptimize(verdict);
    }
    state.counters["shots"] = shots;
    state.counters["rounds"] = static_cast<double>(rounds);
    state.counters["shots_per_second"] =
        benchmark::Counter(shots, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(verify_a_thousand_shots)->Unit(benchmark::kMillisecond);

// A shot's event as --record writes it, on the largest battlefield of the
// thousand-shot match's rounds: the digest, the line, the write and flush.
void record_a_shot(benchmark::State& state)
{
    HeadlessWindow window;
    UniformRandom random;
    test::FakeClock clock;
    RandomRounds rounds(random, clock);
    Game game(window, rounds, clock);
    game.on_window_key();
    QTemporaryDir dir;
    std::string error;
    auto writer = record::MatchWriter::open(dir.filePath("bench.zpm"), {record::format_version, "bench", "bench"}, error);
    if (!writer) {
        state.SkipWithError(error.c_str());
        return;
    }
    const MatchEvent shot = ShotFired{Side::green, "45", "62.5"};
    for (auto _ : state)
        benchmark::DoNotOptimize(writer->write({shot, game.digest()}));
}
BENCHMARK(record_a_shot)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
