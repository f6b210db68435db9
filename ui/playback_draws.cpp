/*
 * Serves draws from the record until it is stopped or fails, then from the ordinary source. A
 * failure is caught here, ends the recorded draws for good and is kept until taken.
 */
#include "ui/playback_draws.h"

#include <utility>

namespace ui {

PlaybackDraws::PlaybackDraws(std::span<const game::RecordedEvent> events, game::RandomSource& afterwards)
    : m_events(events), m_recorded(events, m_next), m_afterwards(afterwards)
{
}

std::optional<PlaybackDraws::Failure> PlaybackDraws::take_failure()
{
    return std::exchange(m_failure, std::nullopt);
}

void PlaybackDraws::fail(Failure failure)
{
    m_playing = false;
    m_failure = std::move(failure);
}

void PlaybackDraws::reseed(float seed)
{
    if (m_playing) {
        try {
            m_recorded.reseed(seed);
            return;
        } catch (const game::RecordEnded&) {
            fail({});
        } catch (const game::ReplayDifference& difference) {
            fail({difference});
        }
    }
    // Also reached after a failure above, so the round the record could not give is still seeded
    // before its first draw.
    m_afterwards.reseed(seed);
}

float PlaybackDraws::next()
{
    if (m_playing) {
        try {
            return m_recorded.next();
        } catch (const game::ReplayDifference& difference) {
            // The round goes on, on ordinary draws from here.
            fail({difference});
        }
    }
    return m_afterwards.next();
}

} // namespace ui
