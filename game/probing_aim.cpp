#include "game/probing_aim.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace game {

namespace {

// A ball this much shorter than the target, on the shooter's side of the
// summit, was stopped by the hill.
constexpr double blocked_margin = 1000;
// About how much farther a ball comes down for one more velocity.
constexpr double twips_per_velocity = 170;
constexpr double largest_correction = 16;
// Shots at one angle before it tries another, when they come no closer.
constexpr int shots_per_angle = 6;
// The angles it turns to in turn, spread over the whole range.
constexpr std::array<int, 15> angle_turns{60, 35, 75, 25, 90, 55, 40, 70, 30, 85, 50, 65, 20, 80, 45};

} // namespace

void ProbingAim::reset()
{
    *this = ProbingAim{};
}

void ProbingAim::change_angle(int angle)
{
    m_angle = std::clamp(angle, 20, 90);
    m_velocity.reset();
    m_step = 0;
    m_last_side = 0;
    m_shots_at_angle = 0;
}

Aim ProbingAim::next(const Battlefield& field, const Cannons& cannons, Side side, std::optional<TwipPoint> landing)
{
    if (landing && m_velocity) {
        const TwipPoint target = cannon_centre(cannons.of(other(side)));
        const double direction = side == Side::green ? 1 : -1;
        correct((landing->x - target.x) * direction, (landing->x - field.terrain.peak.x) * direction < 0);
    }
    aim_anew(cannons, side, field.wind);
    return {m_angle, *m_velocity};
}

// By the miss of the last ball, long when positive; `own_side` when it came
// down on the shooter's side of the summit.
void ProbingAim::correct(double miss, bool own_side)
{
    ++m_shots_at_angle;
    if (own_side && miss < -blocked_margin && m_angle < 90) {
        change_angle(m_angle + 10);
    } else if (m_shots_at_angle >= shots_per_angle) {
        change_angle(angle_turns[static_cast<std::size_t>(m_next_angle++) % angle_turns.size()]);
    } else {
        const int now = miss > 0 ? 1 : -1;
        if (m_last_side == 0)
            m_step = std::clamp(std::round(std::fabs(miss) / twips_per_velocity), 1.0, largest_correction);
        else if (now != m_last_side)
            m_step = std::max(1.0, std::round(m_step / 2));
        m_last_side = now;
        *m_velocity = std::max(5.0, *m_velocity - now * m_step);
    }
}

// A new angle: the arc through the cannon or, where it cannot rise so
// high, through the ground below it or the height it was fired from;
// else the next higher angle whose arc gets there at all.
void ProbingAim::aim_anew(const Cannons& cannons, Side side, Wind wind)
{
    const SpriteBox& enemy = cannons.of(other(side));
    const SpriteBox& own = cannons.of(side);
    const TwipPoint target = cannon_centre(enemy);
    while (!m_velocity) {
        for (const TwipPoint aim : {target, TwipPoint{target.x, enemy.bottom()},
                                    TwipPoint{target.x, own.top + own.height / 2}})
            for (const ArcBranch branch : {ArcBranch::descending, ArcBranch::rising})
                if (!m_velocity)
                    if (const auto v = velocity_through(side, m_angle, aim, wind, own, branch))
                        m_velocity = std::round(*v);
        if (!m_velocity) {
            if (m_angle >= 90) {
                m_velocity = 100.0;
                break;
            }
            change_angle(m_angle + 5);
        }
    }
}

} // namespace game
