#pragma once
// What the soak runs share: a look at this process's memory and open files,
// and a random source and a clock that let a run go on for thousands of
// rounds without waiting.

#include "game/clock.h"
#include "game/random_source.h"
#include "game/round.h"
#include "game/uniform_random.h"

namespace soak {

// VmRSS from /proc/self/status, in kB; -1 when it cannot be read.
[[nodiscard]] long resident_kilobytes();
// Entries of /proc/self/fd: sockets and files held open.
[[nodiscard]] int open_descriptors();

// Whether the build carries a sanitizer whose allocator holds freed memory
// back on purpose: resident memory then says nothing about leaks, and
// LeakSanitizer watches them instead.
[[nodiscard]] constexpr bool memory_figures_meaningful()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

// The game's real random source, noting the draw from which each round
// picks its starting player (its last after a reseed).
class RoundRandom final : public game::RandomSource {
public:
    void reseed(float seed) override;
    float next() override;

    // The side the latest round began with.
    [[nodiscard]] game::Side starting_side() const { return game::starting_side(m_starting_draw); }
    [[nodiscard]] int rounds() const { return m_rounds; }

private:
    game::UniformRandom m_source;
    int m_since_reseed = 0;
    float m_starting_draw = 0;
    int m_rounds = 0;
};

// Every round a new time of day, so every round a new battlefield; elapsed
// time moves on a little at every look, so an explosion pause is a few
// dozen steps.
class RunClock final : public game::Clock {
public:
    explicit RunClock(float first_time_of_day) : m_time_of_day(first_time_of_day) {}

    [[nodiscard]] float time_of_day() const override;
    [[nodiscard]] double elapsed() const override;

private:
    mutable float m_time_of_day;
    mutable double m_elapsed = 0;
};

} // namespace soak
