// The computer's strength, measured headless on seeded battlefields. Alone
// on a battlefield, each level's shots to a hit spread as a person's do;
// in full rounds (both sides shooting in turn on one terrain with its
// craters, sides swapped between the halves of the set) each level beats
// the one below it in about 60-80 % of rounds, level 3 plays about as well
// as a person bracketing by where the balls land, level 5 hits with its
// first shot on most battlefields and level 1 is a beginner.

#include "rounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace game;
using rounds::Field;

constexpr int battlefields = 500;
constexpr int alone_limit = 30;
constexpr int round_limit = 60;
constexpr int search_turns = 10;

struct Spread {
    double first = 0; // share of rounds won with the first shot
    int median = 0;
    int p10 = 0;
    int p90 = 0;
    double commonest = 0; // share of the commonest count
    double within_limit = 0;
    double tenths = 0; // share of the velocities typed with a tenth
};

Spread spread_of(std::vector<int> shots)
{
    std::sort(shots.begin(), shots.end());
    const auto at = [&](double q) { return shots[static_cast<std::size_t>(q * static_cast<double>(shots.size() - 1))]; };
    std::map<int, int> counts;
    for (int s : shots)
        ++counts[s];
    int commonest = 0;
    for (const auto& [count, n] : counts)
        commonest = std::max(commonest, n);
    const double n = static_cast<double>(shots.size());
    return {static_cast<double>(counts[1]) / n,
            at(0.5),
            at(0.1),
            at(0.9),
            commonest / n,
            static_cast<double>(std::count_if(shots.begin(), shots.end(), [](int s) { return s <= alone_limit; }))
                / n};
}

// 0 for the bracketing person, else a level.
std::unique_ptr<rounds::Shooter> shooter(int level, Side side, std::uint32_t seed)
{
    if (level == 0)
        return std::make_unique<rounds::BracketingPerson>(side, seed);
    return std::make_unique<rounds::Computer>(side, level, seed);
}

struct Match {
    double won = 0;      // share of the finished rounds the first won
    double finished = 0; // share of rounds finished within the bound
};

// `a` against `b`, `a` green on the first half of the battlefields and red
// on the second.
Match match(const std::vector<Field>& fields, int a, int b)
{
    int won = 0;
    int finished = 0;
    for (std::size_t n = 0; n < fields.size(); ++n) {
        const Side a_side = n < fields.size() / 2 ? Side::green : Side::red;
        const auto seed = static_cast<std::uint32_t>(n * 31 + a * 7 + b);
        const auto first = shooter(a, a_side, seed);
        const auto second = shooter(b, other(a_side), seed + 1);
        rounds::Shooter& green = a_side == Side::green ? *first : *second;
        rounds::Shooter& red = a_side == Side::green ? *second : *first;
        const rounds::Round round = rounds::play(fields[n], green, red, round_limit);
        if (round.winner) {
            ++finished;
            won += *round.winner == a_side;
        }
    }
    return {finished == 0 ? 0 : static_cast<double>(won) / finished,
            static_cast<double>(finished) / static_cast<double>(fields.size())};
}

TEST(ComputerStrength, EachLevelAsStrongAsItsName)
{
    // Battlefields some side can hit, where the search finds the hit within
    // the budgets of ten turns; each level alone shoots from the side its
    // seed gives, where that side can hit.
    std::vector<Field> fields;
    std::vector<Side> alone_side;
    std::vector<bool> alone_hittable;
    for (std::uint32_t seed = 1; fields.size() < battlefields; ++seed) {
        Field f = rounds::make_field(seed);
        const Side side = seed % 2 ? Side::red : Side::green;
        const bool own = rounds::hittable_by(f, side, search_turns);
        if (own || rounds::hittable_by(f, other(side), search_turns)) {
            fields.push_back(f);
            alone_side.push_back(side);
            alone_hittable.push_back(own);
        }
    }

    std::array<Spread, 6> alone{};
    std::array<Match, 6> below{};
    std::array<Match, 6> person{};
    for (int level = 0; level <= highest_skill; ++level) {
        std::vector<int> shots;
        int typed = 0;
        int with_tenth = 0;
        for (std::size_t n = 0; n < fields.size(); ++n) {
            if (!alone_hittable[n])
                continue;
            const auto alone_shooter = shooter(level, alone_side[n], static_cast<std::uint32_t>(n * 7 + level));
            const rounds::Round round = rounds::play_alone(fields[n], alone_side[n], *alone_shooter, alone_limit);
            shots.push_back(round.winner ? round.shots_of(alone_side[n]) : alone_limit + 1);
            for (const rounds::Shot& shot : round.shots) {
                ++typed;
                with_tenth += shot.typed.velocity.find('.') != std::string::npos;
            }
        }
        const auto l = static_cast<std::size_t>(level);
        alone[l] = spread_of(shots);
        alone[l].tenths = static_cast<double>(with_tenth) / typed;
        if (level == 0)
            continue;
        if (level > lowest_skill)
            below[l] = match(fields, level, level - 1);
        person[l] = match(fields, level, 0);
    }

    std::printf("%d battlefields some side can hit; alone, shots to a hit (from a side that can hit, at most %d);"
                " full rounds of at most %d shots\n",
                battlefields, alone_limit, round_limit);
    std::printf("level  first-shot hits  median  p10  p90  commonest  hit alone  tenths"
                "  won vs level below (finished)  won vs bracketing person (finished)\n");
    for (int level = 0; level <= highest_skill; ++level) {
        const auto l = static_cast<std::size_t>(level);
        const Spread& s = alone[l];
        if (level == 0) {
            std::printf("person %12.1f %%  %6d  %3d  %3d  %7.1f %%  %7.1f %%  %4.1f %%   (the bracketing person)\n",
                        100 * s.first, s.median, s.p10, s.p90, 100 * s.commonest, 100 * s.within_limit,
                        100 * s.tenths);
            continue;
        }
        std::printf("%5d  %13.1f %%  %6d  %3d  %3d  %7.1f %%  %7.1f %%  %4.1f %%", level, 100 * s.first, s.median,
                    s.p10, s.p90, 100 * s.commonest, 100 * s.within_limit, 100 * s.tenths);
        if (level > lowest_skill)
            std::printf("  %14.1f %% (%5.1f %%)", 100 * below[l].won, 100 * below[l].finished);
        else
            std::printf("  %26s", "");
        std::printf("  %22.1f %% (%5.1f %%)\n", 100 * person[l].won, 100 * person[l].finished);
    }

    for (int level = lowest_skill + 1; level <= highest_skill; ++level) {
        const auto l = static_cast<std::size_t>(level);
        EXPECT_GE(below[l].won, 0.57) << "level " << level << " against " << level - 1;
        EXPECT_LE(below[l].won, 0.83) << "level " << level << " against " << level - 1;
    }
    EXPECT_GE(person[3].won, 0.38);
    EXPECT_LE(person[3].won, 0.62);
    // Shots to a hit spread: no count in more than half the rounds, but at
    // the sharpshooter, whose first shot is meant to hit.
    for (int level = lowest_skill; level < highest_skill; ++level)
        EXPECT_LE(alone[static_cast<std::size_t>(level)].commonest, 0.5) << "level " << level;
    EXPECT_GE(alone[5].first, 0.6);
    EXPECT_EQ(alone[5].median, 1);
    EXPECT_GE(alone[1].median, 6);
    for (int level = lowest_skill; level <= highest_skill; ++level) {
        const Spread& s = alone[static_cast<std::size_t>(level)];
        EXPECT_GE(s.within_limit, 0.95) << "level " << level;
        // A tenth only where no whole velocity would do.
        EXPECT_LE(s.tenths, 0.15) << "level " << level;
    }
}

} // namespace
