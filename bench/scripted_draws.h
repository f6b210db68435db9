#pragma once
// A random source that costs nothing and never varies, so that every
// iteration of a benchmark plays the same round.

#include "game/random_source.h"
#include "game/round.h"

#include <cstddef>

namespace bench {

// The draws of a round, given again from the first after every reseed.
class ScriptedDraws final : public game::RandomSource {
public:
    using Draws = game::RoundDraws;

    explicit ScriptedDraws(const Draws& draws) : m_draws(draws) {}

    void reseed(float) override { m_next = 0; }
    float next() override { return m_draws[m_next++ % m_draws.size()]; }

private:
    Draws m_draws;
    std::size_t m_next = 0;
};

// The battlefield's share of a round's draws.
inline game::BattlefieldDraws battlefield_draws(const ScriptedDraws::Draws& draws)
{
    return game::BattlefieldDraws(draws.data(), game::battlefield_draw_count);
}

} // namespace bench
