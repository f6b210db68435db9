#pragma once
// The game's real clock.

#include "game/clock.h"

namespace game {

class SystemClock final : public Clock {
public:
    [[nodiscard]] float time_of_day() const override;
    [[nodiscard]] double elapsed() const override;
};

} // namespace game
