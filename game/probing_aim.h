#pragma once
// How the computer aims while it knows no shot that hits: as a person
// bracketing a target, from where its last ball came down. It starts near
// 45 degrees with the velocity whose arc runs through the enemy cannon,
// corrects the velocity by the miss and halves the correction each time
// the ball crosses the target, raises the angle when the hill is in the
// way, and tries another angle when a few shots at one come no closer.

#include "game/aim_search.h"
#include "game/battlefield.h"

#include <optional>

namespace game {

class ProbingAim {
public:
    // A new round: nothing tried yet.
    void reset();

    // The next shot. `landing` is where the last probe's ball came down,
    // when the last shot of the round was a probe.
    [[nodiscard]] Aim next(const Battlefield& field, const Cannons& cannons, Side side,
                           std::optional<TwipPoint> landing);

    // What was typed in the end, where it differs from the probe's choice
    // (an entry that had already failed): the next correction starts there.
    void typed(double velocity) { m_velocity = velocity; }

private:
    void correct(double miss, bool own_side);
    void aim_anew(const Cannons& cannons, Side side, Wind wind);
    void change_angle(int angle);

    int m_angle = 45;
    std::optional<double> m_velocity;
    double m_step = 0;
    int m_last_side = 0; // -1 short, +1 long, 0 no shot yet at this angle
    int m_shots_at_angle = 0;
    int m_next_angle = 0; // the next of the angles it turns to in turn
};

} // namespace game
