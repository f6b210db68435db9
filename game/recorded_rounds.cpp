#include "game/recorded_rounds.h"

namespace game {

std::optional<RoundDraws> RecordedRounds::next_round()
{
    m_difference.reset();
    m_ran_out = false;
    if (m_next == m_events.size()) {
        m_ran_out = true;
        return std::nullopt;
    }
    const auto* round = std::get_if<RoundBegun>(&m_events[m_next].event);
    if (round == nullptr) {
        m_difference = ReplayDifference{m_next, "the game begins a round where the record has "
                                                    + std::string(event_name(m_events[m_next].event))};
        return std::nullopt;
    }
    ++m_next;
    return round->draws;
}

} // namespace game
