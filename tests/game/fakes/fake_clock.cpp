/*
 * A reading returns the current time, then advances it by the step.
 */
#include "fakes/fake_clock.h"

namespace game::fakes {

double FakeClock::elapsed() const
{
    ++m_readings;
    const double now = m_now;
    m_now += m_step;
    return now;
}

} // namespace game::fakes
