// A round as a value: who starts by the last draw, the draws taken in
// order, the cannons standing on the battlefield the draws make.

#include "game/layout.h"
#include "game/round.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using namespace game;

TEST(RoundValue, TheLastDrawPicksWhoStarts)
{
    const struct {
        std::uint32_t draw_bits;
        Side starts;
    } cases[] = {
        {0x00000000, Side::green},  // 0: turn 1
        {0x3eaaaaab, Side::green},  // the float nearest 1/3: turn exactly 2
        {0x3eaaaaac, Side::green},  // turn 2 + 2^-23 rounds back to 2
        {0x3eaaaaad, Side::red},    // the first draw past two
        {0x3f000000, Side::red},    // 0.5: turn 2.5
        {0x3f7fffff, Side::red},    // the largest draw below 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(starting_side(std::bit_cast<float>(c.draw_bits)), c.starts) << std::hex << c.draw_bits;
}

TEST(RoundValue, MadeFromItsDrawsInOrder)
{
    std::vector<float> script;
    for (int n = 0; n < round_draw_count; ++n)
        script.push_back(static_cast<float>(n) / 64);
    test::ScriptedRandom random(script, 0.9F);
    const RoundDraws draws = draw_round(random);
    EXPECT_EQ(random.draws(), 35);
    EXPECT_EQ(draws.front(), 0.0F);
    EXPECT_EQ(draws.back(), 34.0F / 64);

    const Round round = make_round(7, draws);
    EXPECT_EQ(round.number, 7);
    EXPECT_EQ(round.turn, Side::red);
    // The wind takes the first two draws: speed 20 + 0 x 50, direction 1 + 1/64 x 3.
    EXPECT_EQ(round.battlefield.wind.speed, 20.0F);
    EXPECT_EQ(round.battlefield.wind.direction, 1.046875F);
    for (Side side : {Side::green, Side::red}) {
        const TwipPoint place = round.battlefield.cannon_place(side);
        EXPECT_EQ(round.cannons.of(side).left, place.x);
        EXPECT_EQ(round.cannons.of(side).top, place.y);
        EXPECT_FALSE(round.last_landing_of(side));
    }
}

} // namespace
