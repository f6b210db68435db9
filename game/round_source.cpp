#include "game/round_source.h"

namespace game {

RoundDraws RandomRounds::draw()
{
    m_random.reseed(m_clock.time_of_day());
    return draw_round(m_random);
}

std::optional<RoundDraws> DealtRounds::next_round()
{
    if (m_dealt.empty())
        return m_local.draw();
    const RoundDraws draws = m_dealt.front();
    m_dealt.pop_front();
    return draws;
}

} // namespace game
