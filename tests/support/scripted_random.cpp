/*
 * Serves draws by position in a vector, so running out is no error.
 */
#include "scripted_random.h"

namespace test {

void ScriptedRandom::set_script(std::vector<float> script, float after)
{
    m_script = std::move(script);
    m_position = 0;
    m_after = after;
}

void ScriptedRandom::reseed(float seed)
{
    m_reseeds.push_back(seed);
    // The hook may call set_script to choose the draws that follow.
    if (on_reseed)
        on_reseed(seed);
}

float ScriptedRandom::next()
{
    ++m_draws;
    if (m_position < m_script.size())
        return m_script[m_position++];
    return m_after;
}

} // namespace test
