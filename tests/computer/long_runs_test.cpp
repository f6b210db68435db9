// Long runs of both sides played by the computer at one skill, a new
// seeded battlefield every round: each round that can be won ends within a
// bound of shots. A battlefield can be won where the search, unbounded,
// finds an entry of either side's that hits; the others (about one in
// twenty) the window's demo leaves with a new game.

#include "rounds.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace game;

constexpr std::uint32_t rounds_per_run = 120;
constexpr int shot_bound = 40;

TEST(ComputerLongRuns, EveryWinnableRoundEndsAtEverySkill)
{
    std::vector<rounds::Field> fields;
    int hopeless = 0;
    for (std::uint32_t seed = 1000; fields.size() < rounds_per_run; ++seed) {
        rounds::Field f = rounds::make_field(seed);
        if (rounds::hittable_by(f, Side::green) || rounds::hittable_by(f, Side::red))
            fields.push_back(f);
        else
            ++hopeless;
    }
    std::printf("%d of %zu battlefields cannot be hit from either side\n", hopeless, fields.size() + hopeless);
    EXPECT_LT(hopeless, static_cast<int>(fields.size()) / 8);
    for (int skill = lowest_skill; skill <= highest_skill; ++skill) {
        rounds::Computer green(Side::green, skill, 11u * static_cast<std::uint32_t>(skill));
        rounds::Computer red(Side::red, skill, 13u * static_cast<std::uint32_t>(skill));
        int longest = 0;
        for (std::size_t n = 0; n < fields.size(); ++n) {
            const rounds::Round round = rounds::play(fields[n], green, red, shot_bound, static_cast<int>(n) + 1);
            EXPECT_TRUE(round.winner.has_value()) << "skill " << skill << ", round " << n + 1;
            longest = std::max(longest, static_cast<int>(round.shots.size()));
        }
        std::printf("skill %d: the longest round took %d shots\n", skill, longest);
    }
}

TEST(ComputerLongRuns, TheEdgeOfReachBattlefieldsEndAtEverySkill)
{
    // Green cannot hit on these, and red only at 90 degrees with a tenth,
    // where the arc passes only through the edge of green's reach: the
    // round ends with red's hit, or never.
    for (const std::uint32_t seed : {18756u, 17376u}) {
        const rounds::Field field = rounds::make_field(seed);
        for (int skill = lowest_skill; skill <= highest_skill; ++skill) {
            rounds::Computer green(Side::green, skill, seed + static_cast<std::uint32_t>(skill));
            rounds::Computer red(Side::red, skill, seed + static_cast<std::uint32_t>(skill) + 1);
            const rounds::Round round = rounds::play(field, green, red, shot_bound);
            ASSERT_TRUE(round.winner.has_value()) << "seed " << seed << ", skill " << skill;
            EXPECT_EQ(*round.winner, Side::red) << "seed " << seed << ", skill " << skill;
            EXPECT_EQ(round.shots.back().typed.angle, "90") << "seed " << seed << ", skill " << skill;
        }
    }
}

} // namespace
