// The match's events, told as the game takes them in, and the digest of
// what each next event meets.

#include "game/game.h"
#include "game/match_digest.h"

namespace game {

void Game::tell_event(const MatchEvent& event)
{
    if (m_event_listener)
        m_event_listener(event);
}

std::uint64_t Game::digest() const
{
    return match_digest(m_round, m_window.text(Control::green_score), m_window.text(Control::red_score));
}

} // namespace game
