#pragma once
// Time as the game sees it.

namespace game {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since local midnight, in single precision: the random seed.
    [[nodiscard]] virtual float time_of_day() const = 0;
    // Seconds on a monotonic clock from an arbitrary origin: for pauses,
    // which must not care about midnight or clock changes.
    [[nodiscard]] virtual double elapsed() const = 0;
};

} // namespace game
