/*
 * Builds rounds either from random draws through game::make_round, or directly around a given
 * battlefield, setting just its cannons, ground and turn.
 */
#include "test_round.h"

#include "game/layout.h"
#include "game/uniform_random.h"

#include <algorithm>

namespace test {

game::Round seeded_round(std::uint32_t seed)
{
    game::UniformRandom random;
    random.reseed(static_cast<float>(seed));
    return game::make_round(1, game::draw_round(random));
}

float starting_draw(game::Side side)
{
    // At 0.5, ScriptedRandom's default constant, red starts; green needs 0.
    return side == game::Side::green ? 0.0f : 0.5f;
}

game::RoundDraws round_draws(game::BattlefieldDraws field, float side_draw)
{
    game::RoundDraws draws{};
    std::copy(field.begin(), field.end(), draws.begin());
    // The side draw goes in the last slot, after the copied field draws, so it must not be
    // overwritten by them.
    draws.back() = side_draw;
    return draws;
}

game::RoundDraws round_draws(game::BattlefieldDraws field, game::Side starts)
{
    return round_draws(field, starting_draw(starts));
}

game::Battlefield open_battlefield(game::Wind wind)
{
    game::Battlefield field;
    field.wind = wind;
    for (int n = 0; n < game::sky_sprite_count; ++n) {
        const game::SpriteBox& box = game::layout_of(game::sky_sprite(n)).box;
        field.sky[static_cast<std::size_t>(n)] = {box.left, box.top};
    }
    for (game::Side side : {game::Side::green, game::Side::red}) {
        const game::SpriteBox& box = game::layout_of(game::controls_of(side).cannon).box;
        // Stored as height above the baseline: a smaller top gives a larger value.
        field.cannons[static_cast<std::size_t>(side)]
            = {static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(game::baseline - box.top)};
    }
    return field;
}

game::Round round_on(game::Battlefield field, game::Side turn)
{
    game::Round round;
    // Read the cannons before the next line moves `field` away.
    round.cannons = game::cannons_standing_on(field);
    round.battlefield = std::move(field);
    round.turn = turn;
    return round;
}

} // namespace test
