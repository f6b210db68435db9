// The computer's strength, measured headless on seeded battlefields: level 5
// hits with its first shot wherever some whole-degree, whole-velocity entry
// hits; level 3 needs a median of 3 to 5 shots, level 1 at least 8; no level
// is weaker than the one below it.

#include "game/computer_player.h"
#include "game/layout.h"
#include "game/shot_trial.h"
#include "game/uniform_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using namespace game;

constexpr int battlefields = 500;
constexpr int shot_limit = 30;

struct Field {
    Battlefield battlefield;
    Cannons cannons;
    Side shooter;
};

// A battlefield as a round would draw it from the game's own random source.
Field make_field(std::uint32_t seed)
{
    UniformRandom random;
    random.reseed(static_cast<float>(seed));
    std::array<float, battlefield_draw_count> draws{};
    for (float& r : draws)
        r = random.next();
    Field f{make_battlefield(draws, cannon_heights()), {}, seed % 2 ? Side::red : Side::green};
    f.cannons = cannons_standing_on(f.battlefield);
    return f;
}

// Whether some whole angle with some whole velocity hits: the velocities
// that can hit lie close to the one whose arc runs through the cannon.
bool hittable(const Field& f)
{
    const Side side = f.shooter;
    const SpriteBox enemy = f.cannons.of(other(side));
    const TwipPoint target{enemy.left + enemy.width / 2, enemy.top + enemy.height / 2};
    for (int angle = 20; angle <= 90; ++angle)
        for (bool descending : {true, false}) {
            const auto v = velocity_through(side, angle, target, f.battlefield.wind, f.cannons.of(side), descending);
            if (!v)
                continue;
            for (int dv = -4; dv <= 4; ++dv) {
                ShotEntries entries;
                entries.angle = angle;
                entries.velocity = std::nearbyint(*v) + dv;
                if (entries.velocity < 5)
                    continue;
                if (try_shot(f.battlefield.terrain, side, entries, f.battlefield.wind, f.cannons).outcome
                    == Impact::Kind::cannon_hit)
                    return true;
            }
        }
    return false;
}

// Shots until the first hit, or shot_limit + 1 when none hit.
int shots_to_hit(const Field& f, int skill, std::uint32_t seed)
{
    ComputerPlayer player(f.shooter, skill, seed);
    Terrain terrain = f.battlefield.terrain;
    std::optional<TwipPoint> landing;
    for (int shot = 1; shot <= shot_limit; ++shot) {
        const TypedShot typed = player.choose({terrain, f.battlefield.wind, f.cannons, 1, landing});
        const ShotTrial trial = try_shot(terrain, f.shooter, correct_entries(typed.angle, typed.velocity),
                                         f.battlefield.wind, f.cannons);
        if (trial.outcome == Impact::Kind::cannon_hit)
            return shot;
        terrain = trial.terrain;
        if (trial.last)
            landing = trial.last->sprite();
    }
    return shot_limit + 1;
}

double median(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

TEST(ComputerStrength, EachLevelAsStrongAsItsName)
{
    std::vector<Field> fields;
    for (std::uint32_t seed = 1; fields.size() < battlefields; ++seed) {
        Field f = make_field(seed);
        if (hittable(f))
            fields.push_back(std::move(f));
    }
    std::printf("level  first-shot hits  median shots to a hit  hit within %d shots"
                "   (%d battlefields on which some whole entry hits)\n",
                shot_limit, battlefields);
    std::array<double, 6> medians{};
    std::array<double, 6> first_share{};
    for (int skill = lowest_skill; skill <= highest_skill; ++skill) {
        std::vector<int> shots;
        int first = 0;
        int within_limit = 0;
        for (std::size_t n = 0; n < fields.size(); ++n) {
            const int s = shots_to_hit(fields[n], skill, static_cast<std::uint32_t>(n * 7 + skill));
            shots.push_back(s);
            first += s == 1;
            within_limit += s <= shot_limit;
        }
        medians[static_cast<std::size_t>(skill)] = median(shots);
        first_share[static_cast<std::size_t>(skill)] = 100.0 * first / static_cast<double>(fields.size());
        std::printf("%5d  %14.1f %%  %20.1f  %17.1f %%\n", skill, first_share[static_cast<std::size_t>(skill)],
                    medians[static_cast<std::size_t>(skill)],
                    100.0 * within_limit / static_cast<double>(fields.size()));
    }
    EXPECT_GE(first_share[5], 90.0);
    EXPECT_GE(medians[3], 3.0);
    EXPECT_LE(medians[3], 5.0);
    EXPECT_GE(medians[1], 8.0);
    for (int skill = lowest_skill + 1; skill <= highest_skill; ++skill)
        EXPECT_LE(medians[static_cast<std::size_t>(skill)], medians[static_cast<std::size_t>(skill - 1)]) << skill;
}

} // namespace
