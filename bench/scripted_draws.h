#pragma once
// A random source and a clock that cost nothing and never vary, so that every
// iteration of a benchmark plays the same round.

#include "game/clock.h"
#include "game/random_source.h"

#include <array>
#include <cstddef>

namespace bench {

// The 35 draws of a round (34 for the battlefield, one for the starting
// player), given again from the first after every reseed.
class ScriptedDraws final : public game::RandomSource {
public:
    static constexpr std::size_t round_draws = 35;
    using Draws = std::array<float, round_draws>;

    explicit ScriptedDraws(const Draws& draws) : m_draws(draws) {}

    void reseed(float) override { m_next = 0; }
    float next() override { return m_draws[m_next++ % round_draws]; }

private:
    Draws m_draws;
    std::size_t m_next = 0;
};

// Every reading of elapsed time is a second after the one before, so the
// explosion pause is over after a single yield.
class LeapingClock final : public game::Clock {
public:
    [[nodiscard]] float time_of_day() const override { return 0; }
    [[nodiscard]] double elapsed() const override { return m_seconds += 1; }

private:
    mutable double m_seconds = 0;
};

} // namespace bench
