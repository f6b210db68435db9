// The computer's pace at the keyboard: every time it takes lies in a
// person's range and varies from turn to turn; it thinks longest over a
// fresh battlefield, less after a wide miss, least after a near miss.

#include "ui/turn_pace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace {

using ui::LastShot;
using ui::milliseconds;
using ui::TurnPace;

// Enough calls that the smallest and largest sample can be expected in the outer fifths of a
// range, which the spread checks below rely on.
constexpr int draws = 2000;

std::vector<long long> sample(const std::function<milliseconds()>& take)
{
    std::vector<long long> times;
    for (int i = 0; i < draws; ++i)
        times.push_back(take().count());
    return times;
}

double mean(const std::vector<long long>& times)
{
    // The sum is a double so that the division keeps its fraction. The list must not be empty; the
    // lists from sample() hold 2000 times.
    double sum = 0;
    for (long long t : times)
        sum += static_cast<double>(t);
    return sum / static_cast<double>(times.size());
}

TEST(TurnPace, EveryPartOfATurnStaysInAPersonsRangeAndVaries)
{
    TurnPace pace(7u);
    // Both bounds are in milliseconds and belong to the range. The lambdas hold the one pace by
    // reference, so all rows draw from the same seeded sequence and their order decides which
    // draws each row gets.
    const struct {
        const char* what;
        std::function<milliseconds()> take;
        long long shortest, longest;
    } parts[] = {
        {"thinking on a fresh battlefield", [&] { return pace.think(LastShot::none); }, 800, 2500},
        {"thinking after a wide miss", [&] { return pace.think(LastShot::wide_miss); }, 600, 1800},
        {"thinking after a near miss", [&] { return pace.think(LastShot::near_miss); }, 400, 1200},
        {"from one key to the next", [&] { return pace.key_gap(); }, 80, 220},
        {"from the angle box to the velocity box", [&] { return pace.between_boxes(); }, 250, 600},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.what);
        const std::vector<long long> times = sample(part.take);
        const auto [low, high] = std::minmax_element(times.begin(), times.end());
        EXPECT_GE(*low, part.shortest);
        EXPECT_LE(*high, part.longest);
        // Not a metronome: the times spread over most of the range.
        const long long width = part.longest - part.shortest;
        // For a fresh battlefield the width is 1700 and a fifth of it 340, so the shortest time
        // must be below 1140 and the longest above 2160.
        EXPECT_LT(*low, part.shortest + width / 5);
        EXPECT_GT(*high, part.longest - width / 5);
        // The set drops repeats. Even the narrowest range, 80 to 220, has 141 whole milliseconds,
        // so more than 50 different times fit.
        EXPECT_GT(std::set<long long>(times.begin(), times.end()).size(), 50U);
    }
}

TEST(TurnPace, ThinksLongerOverAFreshBattlefieldThanAfterANearMiss)
{
    TurnPace pace(7u);
    const double fresh = mean(sample([&] { return pace.think(LastShot::none); }));
    const double wide = mean(sample([&] { return pace.think(LastShot::wide_miss); }));
    const double near = mean(sample([&] { return pace.think(LastShot::near_miss); }));
    // The middles of the three ranges are 1650, 1200 and 800, so a margin of 200 leaves room for
    // chance in the means.
    EXPECT_GT(fresh, wide + 200);
    EXPECT_GT(wide, near + 200);
}

TEST(TurnPace, ItsOwnSeedGivesItsOwnRhythm)
{
    TurnPace first(7u);
    TurnPace again(7u);
    TurnPace other(8u);
    std::vector<long long> a, b, c;
    // Each pace advances its own sequence, so taking the three in turn does not mix their draws.
    for (int i = 0; i < 20; ++i) {
        a.push_back(first.key_gap().count());
        b.push_back(again.key_gap().count());
        c.push_back(other.key_gap().count());
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(JudgeLastShot, ANearMissCameDownWithinACannonAndAHalfOfTheEnemyCannon)
{
    // The red cannon's middle stands at x = 10000.
    const game::SpriteBox red_cannon{9750, 4000, 500, 1000};
    // The middle is 9750 + 500 / 2 = 10000. A distance of exactly 1500 still counts as near, one
    // twip more does not, and the differing heights leave the verdict unchanged.
    const struct {
        std::optional<game::TwipPoint> landing;
        LastShot judged;
    } cases[] = {
        {std::nullopt, LastShot::none},
        {game::TwipPoint{10000, 5000}, LastShot::near_miss},
        {game::TwipPoint{8500, 3000}, LastShot::near_miss},  // short by 1500
        {game::TwipPoint{11500, 5000}, LastShot::near_miss}, // long by 1500
        {game::TwipPoint{8499, 3000}, LastShot::wide_miss},
        {game::TwipPoint{11501, 5000}, LastShot::wide_miss},
        {game::TwipPoint{3000, 5000}, LastShot::wide_miss},  // into the mountain
    };
    for (const auto& c : cases) {
        // An empty landing has no x to print, so -1 marks that case in the trace.
        SCOPED_TRACE(c.landing ? c.landing->x : -1);
        EXPECT_EQ(ui::judge_last_shot(c.landing, red_cannon), c.judged);
    }
}

} // namespace
