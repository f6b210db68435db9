#pragma once
// A random source that costs nothing and never varies, so that every
// iteration of a benchmark plays the same round.

#include "game/battlefield.h"
#include "game/random_source.h"

#include <array>
#include <cstddef>

namespace bench {

// The 35 draws of a round (34 for the battlefield, one for the starting
// player), given again from the first after every reseed.
class ScriptedDraws final : public game::RandomSource {
public:
    static constexpr std::size_t round_draws = 35;
    using Draws = std::array<float, round_draws>;

    explicit ScriptedDraws(const Draws& draws) : m_draws(draws) {}

    void reseed(float) override { m_next = 0; }
    float next() override { return m_draws[m_next++ % round_draws]; }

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
