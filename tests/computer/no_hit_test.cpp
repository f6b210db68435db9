// Where its search finds no hit, the computer goes on as a person would: it
// changes the angle, brackets by where its balls come down, and never types
// again an entry whose ball already failed on the same terrain.

#include "rounds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace {

using namespace game;

struct Hopeless {
    std::uint32_t seed;
    Side side; // the side no entry of the search hits from
};

// Seeded battlefields of the game's random source; the first holds for both sides.
constexpr Hopeless hopeless[] = {
    {1, Side::green}, {1, Side::red}, {10, Side::red}, {40, Side::green}, {72, Side::green}, {84, Side::red},
};
constexpr int turns = 30;

TEST(ComputerWithoutAHit, NeverRepeatsAFailedEntryOnTheSameTerrainAndChangesTheAngle)
{
    for (const Hopeless& h : hopeless) {
        const rounds::Field field = rounds::make_field(h.seed);
        ASSERT_FALSE(rounds::hittable_by(field, h.side)) << "seed " << h.seed;
        for (int skill = lowest_skill; skill <= highest_skill; ++skill) {
            rounds::Computer computer(h.side, skill, h.seed * 10 + static_cast<std::uint32_t>(skill));
            const rounds::Round round = rounds::play_alone(field, h.side, computer, turns);
            std::set<std::tuple<std::string, std::string, std::uint64_t>> seen;
            std::set<std::string> angles;
            for (const rounds::Shot& shot : round.shots) {
                EXPECT_TRUE(seen.insert({shot.typed.angle, shot.typed.velocity, shot.terrain}).second)
                    << "seed " << h.seed << ", skill " << skill << ": " << shot.typed.angle << " / "
                    << shot.typed.velocity << " again on the same terrain";
                angles.insert(shot.typed.angle);
            }
            EXPECT_GE(angles.size(), 3u) << "seed " << h.seed << ", skill " << skill;
        }
    }
}

TEST(ComputerWithoutAHit, RaisesTheAngleWhenTheHillIsInTheWay)
{
    // A ball that came down on its own side of the summit, far short of the
    // enemy cannon, was stopped by the hill: the next shot goes higher.
    int blocked = 0;
    for (const Hopeless& h : hopeless) {
        const rounds::Field field = rounds::make_field(h.seed);
        const SpriteBox enemy = field.cannons.of(other(h.side));
        const double target = enemy.left + enemy.width / 2;
        const double direction = h.side == Side::green ? 1 : -1;
        const double summit = field.battlefield.terrain.peak.x;
        rounds::Computer computer(h.side, default_skill, h.seed);
        const rounds::Round round = rounds::play_alone(field, h.side, computer, turns);
        for (std::size_t n = 0; n + 1 < round.shots.size(); ++n) {
            const rounds::Shot& shot = round.shots[n];
            const int angle = std::stoi(shot.typed.angle);
            if (!shot.landing || angle >= 90 || (shot.landing->x - summit) * direction >= 0
                || (shot.landing->x - target) * direction > -1000)
                continue;
            ++blocked;
            EXPECT_GT(std::stoi(round.shots[n + 1].typed.angle), angle) << "seed " << h.seed << ", shot " << n + 1;
        }
    }
    EXPECT_GT(blocked, 0) << "the table holds a battlefield whose hill is in the way";
}

TEST(ComputerWithoutAHit, TheFailuresItRemembersStayFew)
{
    // Only the failures on the latest terrain are kept.
    FailedShots failed;
    failed.add("45", "50", 1);
    failed.add("45", "51", 1);
    EXPECT_TRUE(failed.contains("45", "50", 1));
    EXPECT_FALSE(failed.contains("45", "50", 2));
    failed.add("45", "50", 1);
    EXPECT_EQ(failed.size(), 2u);
    failed.add("60", "70", 2);
    EXPECT_EQ(failed.size(), 1u);
    EXPECT_FALSE(failed.contains("45", "51", 1));
    EXPECT_TRUE(failed.contains("60", "70", 2));
}

} // namespace
