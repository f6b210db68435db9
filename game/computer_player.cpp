#include "game/computer_player.h"

#include "game/numbers.h"
#include "game/shot_trial.h"

#include <array>
#include <cmath>

namespace game {

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double arc_phase_start = 3.1415 + 2; // the arc's cosine starts here
constexpr double phase_per_range = 2 * 3.1415 - 2.3;
// A ball within this of the cannon's centre on both axes strikes it.
constexpr double cannon_reach = 250;
// How much shorter than aimed a ball must come down to have been stopped by
// the land on its way.
constexpr double blocked_margin = 1000;

// How a skill aims: how far past or short of the target its first shot of a
// round goes, and what share of the last miss is left after each correction.
struct Skill {
    double first_miss; // twips
    double closing;    // the next aim misses by this share of the last, on the other side
    double velocity_step;
};

constexpr std::array<Skill, 5> skills{{
    {4800, 0.75, 1},   // 1: beginner
    {2600, 0.60, 1},   // 2
    {1900, 0.50, 1},   // 3
    {700, 0.35, 0.1},  // 4
    {0, 0.30, 0.1},    // 5: sharpshooter
}};

// Every whole angle, those that clear most mountains without flying for
// long first.
constexpr std::array<int, 71> search_angles = [] {
    std::array<int, 71> angles{};
    const std::array<int, 15> preferred{45, 50, 40, 55, 60, 35, 65, 30, 70, 25, 75, 20, 80, 85, 90};
    std::size_t n = 0;
    for (int angle : preferred)
        angles[n++] = angle;
    for (int angle = 20; angle <= 90; ++angle)
        if (angle % 5 != 0)
            angles[n++] = angle;
    return angles;
}();
// How far from the velocity through the cannon the j-th try of an arc
// goes: none, a velocity step to either side, then whole velocities further
// out, to either side in turn (with whole steps: 0, 1, -1, 2, -2, ... 4, -4).
constexpr int search_nudges = 9;
double search_nudge(int j, double velocity_step)
{
    if (j == 0)
        return 0;
    const int ring = (j + 1) / 2;
    const double size = ring == 1 ? velocity_step : velocity_step < 1 ? ring - 1 : ring;
    return j % 2 == 1 ? size : -size;
}
// Each angle on its descending and its rising arc, with every nudge.
constexpr int search_candidates = 2 * 71 * search_nudges;

TwipPoint target_of(const SpriteBox& cannon)
{
    return {cannon.left + cannon.width / 2, cannon.top + cannon.height / 2};
}

double rounded_to(double v, double step)
{
    return std::nearbyint(v / step) * step;
}

std::string velocity_text(double v, double step)
{
    return number_text(rounded_to(v, step));
}

// Whether the shot hits the enemy cannon; counts its flight steps.
bool hits(Side side, const Terrain& terrain, Wind wind, const Cannons& cannons, int angle, double velocity,
          int& steps)
{
    ShotEntries entries;
    entries.angle = angle;
    entries.velocity = velocity;
    const ShotTrial trial = try_shot(terrain, side, entries, wind, cannons, TrialEnd::past_enemy_cannon);
    steps += trial.steps;
    return trial.outcome == Impact::Kind::cannon_hit;
}

} // namespace

std::optional<double> velocity_through(Side side, int angle, TwipPoint target, Wind wind, const SpriteBox& cannon,
                                       bool descending)
{
    ShotEntries entries;
    entries.angle = angle;
    entries.velocity = 100; // any: only the height and the start point are used
    const Arc arc = make_arc(side, entries, wind, cannon);
    const double distance = (target.x - arc.x0) * arc.direction;
    if (distance < 31)
        return std::nullopt;
    const double steps = (distance - 1) / 30;
    const double dy = baseline - arc.base - target.y;
    const double c = (2 * (dy + arc.height / 1.5) - arc.height) / arc.height;
    if (c < -1 || c > 1)
        return std::nullopt;
    const double theta = descending ? two_pi + std::acos(c) : two_pi - std::acos(c);
    const double phase = theta - arc_phase_start;
    if (phase <= 0)
        return std::nullopt;
    const double range = 20 * steps * phase_per_range / phase;
    const double wind_range = arc.range - (entries.velocity / 100 * 17000 - arc.height / 3.2);
    const double velocity = (range + arc.height / 3.2 - wind_range) * 100 / 17000;
    if (!(velocity >= 5))
        return std::nullopt;
    return velocity;
}

std::optional<Aim> find_hit(Side side, const Terrain& terrain, Wind wind, const Cannons& cannons,
                            double velocity_step, int step_budget, int* resume)
{
    const TwipPoint target = target_of(cannons.of(other(side)));
    const SpriteBox& own = cannons.of(side);
    const int start = resume != nullptr ? *resume % search_candidates : 0;
    int steps = 0;
    for (int k = start; k < start + search_candidates && steps < step_budget; ++k) {
        // First the velocity through the cannon on every arc: the descending
        // arcs of every angle, then the rising ones. Then its neighbours, a
        // step to either side, then whole velocities further out.
        const int n = k % search_candidates;
        const int arcs = 2 * static_cast<int>(search_angles.size());
        const bool descending = n % arcs < arcs / 2;
        const int angle = search_angles[static_cast<std::size_t>(n % (arcs / 2))];
        const double nudge = search_nudge(n / arcs, velocity_step);
        if (resume != nullptr)
            *resume = n + 1;
        const auto v = velocity_through(side, angle, target, wind, own, descending);
        if (!v)
            continue;
        const double velocity = rounded_to(*v, velocity_step) + nudge;
        if (hits(side, terrain, wind, cannons, angle, velocity, steps)) {
            if (resume != nullptr)
                *resume = n; // the next search tries this one first
            return Aim{angle, velocity};
        }
    }
    return std::nullopt;
}

ComputerPlayer::ComputerPlayer(Side side, int skill, std::uint32_t seed)
    : m_side(side), m_skill(skill < lowest_skill ? lowest_skill : skill > highest_skill ? highest_skill : skill),
      m_random(seed)
{
}

void ComputerPlayer::start_round(const View& view)
{
    const Skill& skill = skills[static_cast<std::size_t>(m_skill - 1)];
    m_round = view.round;
    m_search = 0;
    m_angle = 45;
    std::uniform_real_distribution<double> spread(0.7, 1.3);
    std::bernoulli_distribution long_first(0.5);
    m_offset = skill.first_miss * spread(m_random) * (long_first(m_random) ? 1 : -1);
}

TypedShot ComputerPlayer::choose(const View& view)
{
    const Skill& skill = skills[static_cast<std::size_t>(m_skill - 1)];
    const TwipPoint target = target_of(view.cannons.of(other(m_side)));
    const double direction = m_side == Side::green ? 1 : -1;
    // One search of the land at most a choice: it bounds the choice's time.
    std::optional<std::optional<Aim>> searched;
    const auto search = [&] {
        if (!searched)
            searched = find_hit(m_side, view.terrain, view.wind, view.cannons, skill.velocity_step,
                                search_step_budget, &m_search);
        return *searched;
    };
    bool blocked = false;
    const bool new_round = view.round != m_round;
    if (new_round) {
        start_round(view);
    } else if (view.last_landing) {
        // Where the last ball came down tells which way it missed: the next
        // aim goes to the other side of the target, closer by the skill's share.
        const double miss = (view.last_landing->x - target.x) * direction;
        // Far shorter than aimed: the land was in the way at that angle.
        blocked = miss < -(std::fabs(m_offset) + blocked_margin);
        m_offset = std::fabs(m_offset) * skill.closing * (miss > 0 ? -1 : 1);
    }
    // A new round's angle, or another where the land is in the way, as a
    // person tries a higher arc: one that can hit.
    if (new_round || blocked)
        if (const auto aim = search())
            m_angle = aim->angle;
    // Once its aim is as close as a hit needs, it makes no miss on purpose.
    if (std::fabs(m_offset) < cannon_reach || m_skill == highest_skill)
        if (const auto aim = search())
            return typed(aim->angle, aim->velocity);
    const TwipPoint aim_point{static_cast<float>(target.x + direction * m_offset), target.y};
    const auto v = velocity_through(m_side, m_angle, aim_point, view.wind, view.cannons.of(m_side));
    return typed(m_angle, v ? *v : 50);
}

TypedShot ComputerPlayer::typed(int angle, double velocity) const
{
    const double step = skills[static_cast<std::size_t>(m_skill - 1)].velocity_step;
    return {number_text(angle), velocity_text(velocity, step)};
}

} // namespace game
