#include "game/computer_player.h"

#include "game/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace game {

namespace {

// How a skill aims once it knows a shot that hits, in velocity: how far off
// its first shot of a round goes, and how much of its last miss is left
// after it corrects by where the ball came down, and how often the
// correction overshoots so the next ball comes down on the other side.
struct Skill {
    double first_on_target; // the chance its first shot is the hit itself
    double first_miss;      // the first miss otherwise, 0.5 to 1.5 times this
    double least_left;      // the share of the miss left, drawn from [least_left, most_left]
    double most_left;
    double crossing; // the chance a correction overshoots
};

constexpr std::array<Skill, 5> skills{{
    {0.00, 14, 0.50, 0.85, 0.4}, // 1: beginner
    {0.00, 10, 0.45, 0.80, 0.4}, // 2
    {0.00, 7, 0.35, 0.70, 0.4},  // 3
    {0.20, 5, 0.30, 0.60, 0.4},  // 4
    {0.80, 3, 0.20, 0.40, 0.4},  // 5: sharpshooter
}};

// A miss smaller than this is no miss: it types the hit.
constexpr double least_miss = 0.5;
// The velocities it looks through for an entry that has not failed yet.
constexpr int untried_velocities = 400;

// A velocity as a person types it: whole unless it carries a tenth.
std::string velocity_text(double v)
{
    return number_text(std::nearbyint(v * 10) / 10);
}

} // namespace

ComputerPlayer::ComputerPlayer(Side side, int skill, std::uint32_t seed)
    : m_side(side), m_skill(skill < lowest_skill ? lowest_skill : skill > highest_skill ? highest_skill : skill),
      m_random(seed)
{
}

void ComputerPlayer::start_round(const Round& round)
{
    m_round = round.number;
    m_search = {};
    m_searched_terrain = terrain_fingerprint(round.battlefield.terrain);
    m_miss.reset();
    m_probe.reset();
    m_last_was_probe = false;
    m_last.reset();
    m_failed.clear();
}

TypedShot ComputerPlayer::choose(const Round& round)
{
    const Battlefield& field = round.battlefield;
    const std::uint64_t terrain = terrain_fingerprint(field.terrain);
    if (round.number != m_round)
        start_round(round);
    else if (m_last)
        m_failed.add(m_last->angle, m_last->velocity, m_last_terrain);

    if (terrain != m_searched_terrain) {
        m_searched_terrain = terrain;
        m_search.passed = 0;
    }
    std::optional<Aim> hit;
    if (!m_search.round_every_try())
        hit = find_hit(field, round.cannons, m_side, search_cost_budget, m_search);
    const int steepest = steepest_probe(m_side, field.wind);
    TypedShot shot;
    if (hit) {
        shot = unfailed(hit->angle, aimed_velocity(*hit, round), terrain, steepest);
        m_last_was_probe = false;
    } else {
        const auto landing = m_last_was_probe ? round.last_landing_of(m_side) : std::nullopt;
        const Aim probe = m_probe.next(field, round.cannons, m_side, landing, m_random);
        shot = unfailed(probe.angle, probe.velocity, terrain, steepest);
        m_probe.typed(read_lenient(shot.velocity));
        m_last_was_probe = true;
    }
    m_last = shot;
    m_last_terrain = terrain;
    return shot;
}

double ComputerPlayer::aimed_velocity(const Aim& hit, const Round& round)
{
    const Skill& skill = skills[static_cast<std::size_t>(m_skill - 1)];
    if (!m_miss) {
        std::bernoulli_distribution on_target(skill.first_on_target);
        std::uniform_real_distribution<double> spread(0.5, 1.5);
        std::bernoulli_distribution long_first(0.5);
        m_miss = on_target(m_random) ? 0 : skill.first_miss * spread(m_random) * (long_first(m_random) ? 1 : -1);
    } else if (const auto& last_landing = round.last_landing_of(m_side);
               !m_last_was_probe && last_landing && *m_miss != 0) {
        // Corrected by where the ball came down, long or short, which the
        // land may have decided rather than the aim.
        const TwipPoint target = cannon_centre(round.cannons.of(other(m_side)));
        const double direction = m_side == Side::green ? 1 : -1;
        const double landed = (last_landing->x - target.x) * direction > 0 ? 1 : -1;
        std::uniform_real_distribution<double> left(skill.least_left, skill.most_left);
        std::bernoulli_distribution crossing(skill.crossing);
        m_miss = std::fabs(*m_miss) * left(m_random) * landed * (crossing(m_random) ? -1 : 1);
    }
    if (std::fabs(*m_miss) < least_miss)
        m_miss = 0;
    return *m_miss == 0 ? hit.velocity : std::round(hit.velocity + *m_miss);
}

TypedShot ComputerPlayer::unfailed(int angle, double velocity, std::uint64_t terrain, int steepest) const
{
    // The nearest velocity whose entry has not failed on this terrain: 0, +1, -1, +2, ...;
    // where every one has, the next angle up to the steepest it brackets
    // with (or the hit's, if steeper), then from 20.
    const int top = std::max(angle, steepest);
    for (int a = angle;; a = a < top ? a + 1 : 20)
        for (int k = 0; k < untried_velocities; ++k) {
            const double nudge = k % 2 == 1 ? (k + 1) / 2 : -(k / 2);
            const double v = velocity + nudge;
            if (v < 5)
                continue;
            TypedShot shot{number_text(a), velocity_text(v)};
            if (!m_failed.contains(shot.angle, shot.velocity, terrain))
                return shot;
        }
}

} // namespace game
