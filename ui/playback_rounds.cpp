#include "ui/playback_rounds.h"

#include <utility>

namespace ui {

PlaybackRounds::PlaybackRounds(std::span<const game::RecordedEvent> events, game::RoundSource& afterwards)
    : m_events(events), m_recorded(events, m_next), m_afterwards(afterwards)
{
}

std::optional<PlaybackRounds::Failure> PlaybackRounds::take_failure()
{
    return std::exchange(m_failure, std::nullopt);
}

std::optional<game::RoundDraws> PlaybackRounds::next_round()
{
    if (m_playing) {
        if (auto draws = m_recorded.next_round())
            return draws;
        m_playing = false;
        m_failure = Failure{m_recorded.difference()};
    }
    return m_afterwards.next_round();
}

} // namespace ui
