#pragma once
// How the computer aims while it knows no shot that hits: as a person
// bracketing a target, from where its last ball came down. Each player
// brackets in its own way, drawn from its own generator: it starts at an
// angle of its choosing with about the velocity whose arc runs through the
// enemy cannon, corrects the velocity by the miss and cuts the correction
// each time the ball crosses the target, raises the angle when the hill is
// in the way, and turns to an angle it has not tried when a few shots at
// one come no closer. It fires straight up only when the wind blows toward
// the target: a ball fired so comes down where the wind takes it.

#include "game/aim_search.h"
#include "game/battlefield.h"

#include <bitset>
#include <optional>
#include <random>

namespace game {

// The steepest angle a player brackets with: straight up only in a wind
// that carries the ball toward the enemy cannon, else 85.
[[nodiscard]] int steepest_probe(Side side, Wind wind);

class ProbingAim {
public:
    // A new round: nothing tried yet.
    void reset();

    // The next shot. `landing` is where the last probe's ball came down,
    // when the last shot of the round was a probe. Its choices are drawn
    // from `random`, the player's own generator.
    [[nodiscard]] Aim next(const Battlefield& field, const Cannons& cannons, Side side,
                           std::optional<TwipPoint> landing, std::mt19937& random);

    // What was typed in the end, where it differs from the probe's choice
    // (an entry that had already failed): the next correction starts there.
    void typed(double velocity) { m_velocity = velocity; }

private:
    void correct(double miss, bool own_side, int steepest, std::mt19937& random);
    void aim_anew(const Cannons& cannons, Side side, Wind wind, int steepest, std::mt19937& random);
    void change_angle(int angle, std::mt19937& random);
    [[nodiscard]] int untried_angle(int steepest, std::mt19937& random) const;

    bool m_started = false;
    int m_angle = 45;
    std::optional<double> m_velocity;
    double m_step = 0;
    int m_last_side = 0; // -1 short, +1 long, 0 no shot yet at this angle
    int m_shots_at_angle = 0;
    int m_patience = 6;      // shots at this angle before it turns to another
    std::bitset<71> m_tried; // the angles from 20 it has aimed at this round
};

} // namespace game
