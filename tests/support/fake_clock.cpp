/*
 * Hands out the time before stepping it: by default 1000.0, then 1000.1.
 */
#include "fake_clock.h"

namespace test {

double FakeClock::elapsed() const
{
    ++m_readings;
    const double now = m_now;
    m_now += m_step;
    return now;
}

} // namespace test
