#pragma once
// A computer opponent's aim. It sees what a player sees: the battlefield,
// the wind, the cannons and where its own last ball of the round came down,
// and it may try shots on the current terrain before it types one. Once its
// search knows a shot that hits, the skill sets how far off its first shot
// is and how well it corrects after each miss, by chance as a person does;
// while it knows none it brackets the target as a person would, in a way
// of its own drawn from its own chances. It never types again an entry
// whose ball already failed on the same terrain.

#include "game/aim_search.h"
#include "game/battlefield.h"
#include "game/failed_shots.h"
#include "game/impact.h"
#include "game/probing_aim.h"
#include "game/round.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace game {

inline constexpr int lowest_skill = 1;   // beginner
inline constexpr int highest_skill = 5;  // sharpshooter
inline constexpr int default_skill = 3;

// What the computer types: a whole angle, a whole velocity or, only where
// no whole one would do, one with a tenth.
struct TypedShot {
    std::string angle;
    std::string velocity;
    friend bool operator==(const TypedShot&, const TypedShot&) = default;
};

class ComputerPlayer {
public:
    // `seed` drives its own chances; it never draws from the game's random source.
    ComputerPlayer(Side side, int skill, std::uint32_t seed);

    [[nodiscard]] Side side() const { return m_side; }
    [[nodiscard]] int skill() const { return m_skill; }

    // The next shot to type in `round`, as it sees it at its turn. A call
    // in the same round as the last one means the last shot missed, on the
    // terrain the last call saw.
    [[nodiscard]] TypedShot choose(const Round& round);

private:
    void start_round(const Round& round);
    [[nodiscard]] double aimed_velocity(const Aim& hit, const Round& round);
    [[nodiscard]] TypedShot unfailed(int angle, double velocity, std::uint64_t terrain, int steepest) const;

    Side m_side;
    int m_skill;
    std::mt19937 m_random;
    int m_round = -1;
    // Where its searches of this round go on, and how far they have gone
    // without a hit since the terrain last changed: once round every try,
    // it does not search that terrain again.
    SearchCursor m_search;
    std::uint64_t m_searched_terrain = 0;
    // How far from a hit it aims, in velocity, once it knows one; signed,
    // long when positive.
    std::optional<double> m_miss;
    ProbingAim m_probe;
    bool m_last_was_probe = false;
    std::optional<TypedShot> m_last;
    std::uint64_t m_last_terrain = 0;
    FailedShots m_failed;
};

} // namespace game
