/*
 * Takes the time of day from the wall clock and elapsed time from the steady clock, so setting the
 * system's time does not disturb a measured pause.
 */
#include "game/system_clock.h"

#include <chrono>
#include <ctime>

namespace game {

float SystemClock::time_of_day() const
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm holds whole seconds only; 01:00:02 with 500000 microseconds gives 3602.5.
    const auto fraction = duration_cast<microseconds>(now.time_since_epoch()) % 1'000'000;
    const double since_midnight = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec
        + static_cast<double>(fraction.count()) / 1e6;
    return static_cast<float>(since_midnight);
}

double SystemClock::elapsed() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace game
