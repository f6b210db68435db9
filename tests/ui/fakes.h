#pragma once
// A random source and a clock the window tests control.

#include "game/clock.h"
#include "game/random_source.h"

namespace test {

// Returns the same value for every draw and counts the draws.
class ScriptedRandom final : public game::RandomSource {
public:
    explicit ScriptedRandom(float value) : m_value(value) {}
    void reseed(float) override {}
    float next() override
    {
        ++m_draws;
        return m_value;
    }
    [[nodiscard]] int draws() const { return m_draws; }

private:
    float m_value;
    int m_draws = 0;
};

// A fixed time of day; elapsed time moves on a little at every look, so the
// explosion pause ends after a few dozen yields.
class SteppingClock final : public game::Clock {
public:
    [[nodiscard]] float time_of_day() const override { return 43200.0f; }
    [[nodiscard]] double elapsed() const override
    {
        m_now += 0.01;
        return m_now;
    }

private:
    mutable double m_now = 0;
};

} // namespace test
