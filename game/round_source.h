#pragma once
// Where the game's rounds come from: the draws of each round it begins. A
// game at one keyboard draws them from its random source; a replay takes
// them from the record; a game playing a match over the network takes the
// rounds one of the two games dealt.

#include "game/clock.h"
#include "game/random_source.h"
#include "game/round.h"

#include <deque>
#include <optional>

namespace game {

class RoundSource {
public:
    virtual ~RoundSource() = default;
    // The draws of the round the game begins now; none when there is no
    // round to give (a record that has ended): the game then begins none.
    [[nodiscard]] virtual std::optional<RoundDraws> next_round() = 0;
};

// The rounds of a game at one keyboard: the random source reseeded from the
// time of day, then a round's draws.
class RandomRounds final : public RoundSource {
public:
    RandomRounds(RandomSource& random, const Clock& clock) : m_random(random), m_clock(clock) {}

    [[nodiscard]] RoundDraws draw();
    [[nodiscard]] std::optional<RoundDraws> next_round() override { return draw(); }

private:
    RandomSource& m_random;
    const Clock& m_clock;
};

// The rounds of a match played over the network: the draws one game dealt,
// in the order dealt. With nothing dealt, the local rounds, as at one
// keyboard (before a match, or once the other game has gone).
class DealtRounds final : public RoundSource {
public:
    explicit DealtRounds(RandomRounds& local) : m_local(local) {}

    // The draws of a round still to begin, after those dealt before.
    void deal(const RoundDraws& draws) { m_dealt.push_back(draws); }
    [[nodiscard]] std::size_t waiting() const { return m_dealt.size(); }
    // Drops what was dealt and not yet begun: a new match deals its own.
    void discard_dealt() { m_dealt.clear(); }
    // A fresh round's draws from the local source, for the dealer; nothing
    // is dealt by it.
    [[nodiscard]] RoundDraws draw_fresh() { return m_local.draw(); }

    [[nodiscard]] std::optional<RoundDraws> next_round() override;

private:
    RandomRounds& m_local;
    std::deque<RoundDraws> m_dealt;
};

} // namespace game
