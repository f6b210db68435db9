#pragma once
// Time for a game nobody watches: midnight all day, and a tenth of a second
// more each time elapsed time is read, so every pause ends after a few
// yields whatever the machine's speed.

#include "game/clock.h"

namespace game {

class SteppingClock final : public Clock {
public:
    [[nodiscard]] float time_of_day() const override { return 0; }
    [[nodiscard]] double elapsed() const override { return m_now += 0.1; }

private:
    mutable double m_now = 0;
};

} // namespace game
