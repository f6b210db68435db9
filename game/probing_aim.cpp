#include "game/probing_aim.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace game {

namespace {

// A ball this much shorter than the target, on the shooter's side of the
// summit, was stopped by the hill.
constexpr double blocked_margin = 1000;
// About how much farther a ball comes down for one more velocity.
constexpr double twips_per_velocity = 170;
constexpr double largest_correction = 16;
constexpr int lowest_angle = 20;
constexpr int straight_up = 90;
constexpr int steepest_in_a_headwind = 85;

// How one player's bracketing differs from another's, each drawn afresh
// where it applies: the angle it opens a round with; how far it raises the
// angle when the hill is in the way; how many shots it gives one angle;
// how far off its guess of the velocity at a new angle is; how much of a
// miss's worth in velocity its first correction at an angle takes; and how
// much of the correction is left each time the ball crosses the target.
constexpr int first_angle_lo = 30;
constexpr int first_angle_hi = 60;
constexpr int raise_lo = 5;
constexpr int raise_hi = 15;
constexpr int patience_lo = 4;
constexpr int patience_hi = 7;
constexpr double guess_lo = 0.95;
constexpr double guess_hi = 1.05;
constexpr double first_share_lo = 0.7;
constexpr double first_share_hi = 1.3;
constexpr double crossing_share_lo = 0.35;
constexpr double crossing_share_hi = 0.65;
// A new angle lies at least this far from the one it leaves, while any such is untried.
constexpr int least_turn = 8;

double drawn(double lo, double hi, std::mt19937& random)
{
    return std::uniform_real_distribution<double>(lo, hi)(random);
}

int drawn(int lo, int hi, std::mt19937& random)
{
    return std::uniform_int_distribution<int>(lo, hi)(random);
}

} // namespace

int steepest_probe(Side side, Wind wind)
{
    const bool toward_target = wind.blows_left() == (side == Side::red);
    return toward_target ? straight_up : steepest_in_a_headwind;
}

void ProbingAim::reset()
{
    *this = ProbingAim{};
}

void ProbingAim::change_angle(int angle, std::mt19937& random)
{
    m_angle = angle;
    m_tried.set(static_cast<std::size_t>(angle - lowest_angle));
    m_velocity.reset();
    m_step = 0;
    m_last_side = 0;
    m_shots_at_angle = 0;
    m_patience = drawn(patience_lo, patience_hi, random);
}

int ProbingAim::untried_angle(int steepest, std::mt19937& random) const
{
    // One not tried yet and well away from this one; else one not tried
    // yet; else any other.
    std::vector<int> far;
    std::vector<int> untried;
    std::vector<int> others;
    for (int a = lowest_angle; a <= steepest; ++a) {
        if (a == m_angle)
            continue;
        others.push_back(a);
        if (m_tried.test(static_cast<std::size_t>(a - lowest_angle)))
            continue;
        untried.push_back(a);
        if (std::abs(a - m_angle) >= least_turn)
            far.push_back(a);
    }
    const std::vector<int>& from = !far.empty() ? far : !untried.empty() ? untried : others;
    return from[static_cast<std::size_t>(drawn(0, static_cast<int>(from.size()) - 1, random))];
}

Aim ProbingAim::next(const Battlefield& field, const Cannons& cannons, Side side, std::optional<TwipPoint> landing,
                     std::mt19937& random)
{
    const int steepest = steepest_probe(side, field.wind);
    if (!m_started) {
        m_started = true;
        change_angle(drawn(first_angle_lo, first_angle_hi, random), random);
    } else if (landing && m_velocity) {
        const TwipPoint target = cannon_centre(cannons.of(other(side)));
        const double direction = side == Side::green ? 1 : -1;
        correct((landing->x - target.x) * direction, (landing->x - field.terrain.peak.x) * direction < 0, steepest,
                random);
    }
    aim_anew(cannons, side, field.wind, steepest, random);
    return {m_angle, *m_velocity};
}

// By the miss of the last ball, long when positive; `own_side` when it came
// down on the shooter's side of the summit.
void ProbingAim::correct(double miss, bool own_side, int steepest, std::mt19937& random)
{
    ++m_shots_at_angle;
    if (own_side && miss < -blocked_margin) {
        change_angle(m_angle < steepest ? std::min(steepest, m_angle + drawn(raise_lo, raise_hi, random))
                                        : untried_angle(steepest, random),
                     random);
    } else if (m_shots_at_angle >= m_patience) {
        change_angle(untried_angle(steepest, random), random);
    } else {
        const int now = miss > 0 ? 1 : -1;
        if (m_last_side == 0)
            m_step = std::clamp(std::round(std::fabs(miss) / twips_per_velocity
                                           * drawn(first_share_lo, first_share_hi, random)),
                                1.0, largest_correction);
        else if (now != m_last_side)
            m_step = std::max(1.0, std::round(m_step * drawn(crossing_share_lo, crossing_share_hi, random)));
        m_last_side = now;
        *m_velocity = std::max(5.0, *m_velocity - now * m_step);
    }
}

// A new angle: about the velocity of the arc through the cannon or, where
// it cannot rise so high, through the ground below it or the height it was
// fired from; where no arc at this angle gets there, the nearest steeper
// angle's, else the nearest shallower one's.
void ProbingAim::aim_anew(const Cannons& cannons, Side side, Wind wind, int steepest, std::mt19937& random)
{
    if (m_velocity)
        return;
    const SpriteBox& enemy = cannons.of(other(side));
    const SpriteBox& own = cannons.of(side);
    const TwipPoint target = cannon_centre(enemy);
    const auto through = [&](int angle) -> std::optional<double> {
        for (const TwipPoint aim : {target, TwipPoint{target.x, enemy.bottom()},
                                    TwipPoint{target.x, own.top + own.height / 2}})
            for (const ArcBranch branch : {ArcBranch::descending, ArcBranch::rising})
                if (const auto v = velocity_through(side, angle, aim, wind, own, branch))
                    return v;
        return std::nullopt;
    };
    const int from = std::min(m_angle, steepest);
    for (int k = 0; k <= steepest - lowest_angle; ++k) {
        const int angle = from + k <= steepest ? from + k : from - (from + k - steepest);
        if (angle < lowest_angle)
            break;
        if (const auto v = through(angle)) {
            if (angle != m_angle)
                change_angle(angle, random);
            m_velocity = std::max(5.0, std::round(*v * drawn(guess_lo, guess_hi, random)));
            return;
        }
    }
    if (m_angle > steepest)
        change_angle(steepest, random);
    m_velocity = 100.0;
}

} // namespace game
