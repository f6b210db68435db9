// Where its search finds no hit, the computer goes on as a person would: it
// changes the angle, brackets by where its balls come down in a way of its
// own, never fires straight up into a wind that would not carry the ball
// to the target, and never types again an entry whose ball already failed
// on the same terrain.

#include "rounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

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

// Battlefields neither side can hit from, with the side whose balls fly
// into the wind there (a wind blowing right carries green's balls toward
// red and holds red's back).
struct Unwinnable {
    std::uint32_t seed;
    Side into_the_wind;
};

constexpr Unwinnable unwinnable[] = {
    {1, Side::red}, {4, Side::red}, {22, Side::green}, {72, Side::red}, {133, Side::green}, {156, Side::green},
};

struct Bracketing {
    std::vector<std::string> green;
    std::vector<std::string> red;
};

// A whole round of both sides, each side's entries as "angle/velocity",
// the computers seeded as the window seeds them: green with the seed, red
// with the next.
Bracketing bracketing(const rounds::Field& field, int skill, std::uint32_t seed)
{
    rounds::Computer green(Side::green, skill, seed);
    rounds::Computer red(Side::red, skill, seed + 1);
    Bracketing b;
    for (const rounds::Shot& shot : rounds::play(field, green, red, 2 * turns).shots)
        (shot.side == Side::green ? b.green : b.red).push_back(shot.typed.angle + "/" + shot.typed.velocity);
    return b;
}

std::vector<std::string> angles(const std::vector<std::string>& entries)
{
    std::vector<std::string> out;
    for (const std::string& e : entries)
        out.push_back(e.substr(0, e.find('/')));
    return out;
}

// The skill only sets how it aims once it knows a hit: the bracketing is
// the same at every skill, and seen at the default one.
TEST(ComputerWithoutAHit, EachSideBracketsInItsOwnWay)
{
    for (const Unwinnable& u : unwinnable) {
        const rounds::Field field = rounds::make_field(u.seed);
        ASSERT_FALSE(rounds::hittable_by(field, Side::green) || rounds::hittable_by(field, Side::red))
            << "seed " << u.seed;
        const std::uint32_t seed = u.seed * 100;
        const Bracketing b = bracketing(field, default_skill, seed);
        ASSERT_EQ(b.green.size(), static_cast<std::size_t>(turns)) << "seed " << u.seed;
        ASSERT_EQ(b.red.size(), static_cast<std::size_t>(turns)) << "seed " << u.seed;
        // Not in lock-step: the two sides turn to angles of their own.
        EXPECT_NE(angles(b.green), angles(b.red)) << "seed " << u.seed;
        // Its way is its generator's: the same seed, the same way; another
        // seed, another.
        const Bracketing again = bracketing(field, default_skill, seed);
        EXPECT_EQ(again.green, b.green) << "seed " << u.seed;
        EXPECT_EQ(again.red, b.red) << "seed " << u.seed;
        const Bracketing other_seed = bracketing(field, default_skill, seed + 50);
        EXPECT_NE(angles(other_seed.green), angles(b.green)) << "seed " << u.seed;
        EXPECT_NE(angles(other_seed.red), angles(b.red)) << "seed " << u.seed;
    }
}

TEST(ComputerWithoutAHit, NeverStraightUpIntoAWindThatCannotCarryTheBall)
{
    int straight_up_with_the_wind = 0;
    for (const Unwinnable& u : unwinnable) {
        const rounds::Field field = rounds::make_field(u.seed);
        EXPECT_EQ(field.battlefield.wind.blows_left(), u.into_the_wind == Side::green) << "seed " << u.seed;
        for (const std::uint32_t seed : {u.seed * 100 + 1, u.seed * 100 + 2, u.seed * 100 + 3}) {
            const Bracketing b = bracketing(field, default_skill, seed);
            const auto into = angles(u.into_the_wind == Side::green ? b.green : b.red);
            EXPECT_EQ(std::count(into.begin(), into.end(), "90"), 0) << "seed " << u.seed << ", computer " << seed;
            const auto with = angles(u.into_the_wind == Side::green ? b.red : b.green);
            straight_up_with_the_wind += static_cast<int>(std::count(with.begin(), with.end(), "90"));
        }
    }
    EXPECT_GT(straight_up_with_the_wind, 0) << "with the wind at its back, straight up is one of its angles";
}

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
    // enemy cannon, was stopped by the hill: the next shot goes higher,
    // where the wind leaves it a higher angle to go to.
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
            if (!shot.landing || angle >= steepest_probe(h.side, field.battlefield.wind)
                || (shot.landing->x - summit) * direction >= 0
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
