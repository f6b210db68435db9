#pragma once
// A computer opponent's aim. It sees what a player sees: the battlefield,
// the wind, the cannons and where its own last ball of the round came down,
// and it may try shots on the current terrain before it types one. The skill
// sets how close to a hit its first shot is and how fast it closes in after
// a miss, as a person bracketing a target does.

#include "game/battlefield.h"
#include "game/impact.h"

#include <optional>
#include <random>
#include <string>

namespace game {

inline constexpr int lowest_skill = 1;   // beginner
inline constexpr int highest_skill = 5;  // sharpshooter
inline constexpr int default_skill = 3;

// What the computer types: a whole angle, a whole or one-decimal velocity.
struct TypedShot {
    std::string angle;
    std::string velocity;
};

// What the computer sees of a round at its turn.
struct View {
    const Terrain& terrain;
    Wind wind;
    Cannons cannons;
    int round = 0;                        // tells a new round from the last
    std::optional<TwipPoint> last_landing; // its own last ball of this round
};

// A whole angle and a velocity (to `velocity_step`) whose shot on the
// current terrain hits the enemy cannon; nothing when none of the shots it
// tries hits. A trial ends where the ball strikes or has passed the cannon,
// and the search ends after `step_budget` flight steps in all, which bounds
// its time whatever the battlefield. With `resume`, the search starts where
// the last one stopped and leaves there where it stops, so searches on
// later turns go on through shots not yet tried.
struct Aim {
    int angle = 45;
    double velocity = 50;
};
inline constexpr int search_step_budget = 8000;
[[nodiscard]] std::optional<Aim> find_hit(Side side, const Terrain& terrain, Wind wind, const Cannons& cannons,
                                          double velocity_step, int step_budget = search_step_budget,
                                          int* resume = nullptr);

// The velocity whose arc at `angle` passes through `target` (the ball's
// top-left corner there), descending; nothing when the arc cannot reach it.
[[nodiscard]] std::optional<double> velocity_through(Side side, int angle, TwipPoint target, Wind wind,
                                                     const SpriteBox& cannon, bool descending = true);

class ComputerPlayer {
public:
    ComputerPlayer(Side side, int skill, std::uint32_t seed);

    [[nodiscard]] Side side() const { return m_side; }
    [[nodiscard]] int skill() const { return m_skill; }

    // The next shot to type.
    [[nodiscard]] TypedShot choose(const View& view);

private:
    void start_round(const View& view);
    [[nodiscard]] TypedShot typed(int angle, double velocity) const;

    Side m_side;
    int m_skill;
    std::mt19937 m_random;
    int m_round = -1;
    // Where its searches of this round go on.
    int m_search = 0;
    int m_angle = 45;
    double m_offset = 0; // how far past the target it aims this shot, in twips
};

} // namespace game
