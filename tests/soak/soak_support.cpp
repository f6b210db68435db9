/*
 * Reads this process's memory and descriptor figures out of /proc, and steps the random source and
 * clock of long runs, neither of which waits for real time.
 */
#include "soak_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace soak {

long resident_kilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

int open_descriptors()
{
    std::error_code error;
    // The iterator's own descriptor is open while it counts and is counted too, so compare these
    // figures only with each other.
    const std::filesystem::directory_iterator fds("/proc/self/fd", error);
    if (error)
        return -1;
    return static_cast<int>(std::distance(fds, std::filesystem::directory_iterator{}));
}

void RoundRandom::reseed(float seed)
{
    m_source.reseed(seed);
    m_since_reseed = 0;
    ++m_rounds;
}

float RoundRandom::next()
{
    const float draw = m_source.next();
    // Equal once per reseed, so draws made later in the round leave the starting draw alone.
    if (++m_since_reseed == game::round_draw_count)
        m_starting_draw = draw;
    return draw;
}

float RunClock::time_of_day() const
{
    // A little over a second a round, wrapping at midnight as the real one.
    m_time_of_day += 1.37f;
    // 86399.5 steps to about 86400.87 and wraps to about 0.87.
    if (m_time_of_day >= 86400)
        m_time_of_day -= 86400;
    return m_time_of_day;
}

double RunClock::elapsed() const
{
    m_elapsed += 0.01;
    return m_elapsed;
}

} // namespace soak
