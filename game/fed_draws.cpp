#include "game/fed_draws.h"

namespace game {

RoundDraws FedDraws::draw_fresh(float seed)
{
    m_local.reseed(seed);
    return draw_round(m_local);
}

void FedDraws::reseed(float seed)
{
    if (m_fed.empty()) {
        m_from_fed = false;
        m_local.reseed(seed);
        return;
    }
    m_current = m_fed.front();
    m_fed.pop_front();
    m_next = 0;
    m_from_fed = true;
}

float FedDraws::next()
{
    // A round draws exactly its count; past it, the local source goes on.
    if (m_from_fed && m_next < round_draw_count)
        return m_current[static_cast<std::size_t>(m_next++)];
    return m_local.next();
}

} // namespace game
