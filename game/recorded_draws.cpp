/*
 * Feeds a replay one round at a time: reseeding loads the next recorded round's draws, and next()
 * hands them out in order.
 */
#include "game/recorded_draws.h"

namespace game {

void RecordedDraws::reseed(float)
{
    if (m_next == m_events.size())
        throw RecordEnded{};
    const auto* round = std::get_if<RoundBegun>(&m_events[m_next].event);
    if (round == nullptr)
        throw ReplayDifference{m_next, "the game begins a round where the record has "
                                           + std::string(event_name(m_events[m_next].event))};
    m_draws = round->draws;
    m_taken = 0;
    // Moves on only after both checks, so a ReplayDifference names the event that failed.
    ++m_next;
}

float RecordedDraws::next()
{
    if (m_taken >= m_draws.size())
        throw ReplayDifference{m_next, "the game draws more than a round's draws"};
    return m_draws[m_taken++];
}

} // namespace game
