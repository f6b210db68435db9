#pragma once
// A clock that moves only when told: by a fixed amount at every reading of
// elapsed(), and by advance().

#include "game/clock.h"

namespace test {

class FakeClock final : public game::Clock {
public:
    [[nodiscard]] float time_of_day() const override { return m_time_of_day; }
    // Returns the current time, then moves it on by the step per reading.
    [[nodiscard]] double elapsed() const override;

    void set_time_of_day(float seconds) { m_time_of_day = seconds; }
    void set_elapsed(double seconds) { m_now = seconds; }
    void set_step_per_reading(double seconds) { m_step = seconds; }
    void advance(double seconds) { m_now += seconds; }
    [[nodiscard]] double now() const { return m_now; }
    [[nodiscard]] int readings() const { return m_readings; }

private:
    float m_time_of_day = 43200.0f;
    mutable double m_now = 1000.0;
    mutable int m_readings = 0;
    double m_step = 0.1;
};

} // namespace test
