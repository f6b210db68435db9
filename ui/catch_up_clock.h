#pragma once
// The game's clock as the window hands it on: the player's own clock, but
// while the window catches up with rounds played elsewhere (fast forward)
// every reading of the elapsed time leaps a second on, so the explosion
// pauses the player has no need to watch end at once. It never goes back.

#include "game/clock.h"

namespace ui {

class CatchUpClock final : public game::Clock {
public:
    explicit CatchUpClock(const game::Clock& clock) : m_clock(clock) {}

    [[nodiscard]] float time_of_day() const override { return m_clock.time_of_day(); }
    [[nodiscard]] double elapsed() const override
    {
        if (m_catching_up)
            m_leapt += leap_seconds;
        return m_clock.elapsed() + m_leapt;
    }

    void set_catching_up(bool on) { m_catching_up = on; }

private:
    // Longer than any pause the game makes.
    static constexpr double leap_seconds = 1.0;

    const game::Clock& m_clock;
    mutable double m_leapt = 0.0;
    bool m_catching_up = false;
};

} // namespace ui
