#include "game/aim_search.h"

#include "game/numbers.h"
#include "game/shot_trial.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace game {

namespace {

// The corners of a square a little inside the cannon's reach: arcs through
// them still strike it once the ball's place is rounded. And the corners of
// the reach's edge, half a twip out for the rounding: an arc whose range
// runs out just as the ball comes into the reach, or whose top only just
// rises into it, passes through no point inside, and the velocities that
// strike with it lie between these.
constexpr float reach_inside = cannon_reach - 10;
constexpr float reach_edge = cannon_reach + 0.5f;
// The velocities tried on one arc lie at most this far from the one through
// the cannon's centre.
constexpr double widest_window = 12;

// Every whole angle, those that clear most mountains without flying for
// long first.
constexpr int angle_count = 71;
constexpr std::array<int, angle_count> search_angles = [] {
    std::array<int, angle_count> angles{};
    const std::array<int, 15> preferred{45, 50, 40, 55, 60, 35, 65, 30, 70, 25, 75, 20, 80, 85, 90};
    std::size_t n = 0;
    for (int angle : preferred)
        angles[n++] = angle;
    for (int angle = 20; angle <= 90; ++angle)
        if (angle % 5 != 0)
            angles[n++] = angle;
    return angles;
}();

// One arc of the search, by its number: whole velocities on the descending
// arcs of every angle, then on the rising ones; then the same with tenths.
struct SearchArc {
    int angle;
    ArcBranch branch;
    bool tenths;
};

SearchArc search_arc(int n)
{
    const int arc = n % (search_arcs / 2);
    return {search_angles[static_cast<std::size_t>(arc % angle_count)],
            arc < angle_count ? ArcBranch::descending : ArcBranch::rising, n >= search_arcs / 2};
}

// The velocities of the arcs through the cannon's centre (the middle) and
// the corners of its reach (the lowest and the highest).
struct VelocitySpan {
    std::optional<double> middle;
    double lo = 1e9;
    double hi = -1e9;
};

VelocitySpan velocities_through_reach(Side side, const SearchArc& arc, Wind wind, const Cannons& cannons)
{
    const TwipPoint centre = cannon_centre(cannons.of(other(side)));
    VelocitySpan span;
    for (const auto [dx, dy] : std::array<std::array<float, 2>, 9>{
             {{0, 0}, {-reach_inside, -reach_inside}, {reach_inside, -reach_inside}, {-reach_inside, reach_inside},
              {reach_inside, reach_inside}, {-reach_edge, -reach_edge}, {reach_edge, -reach_edge},
              {-reach_edge, reach_edge}, {reach_edge, reach_edge}}}) {
        const auto v = velocity_through(side, arc.angle, {centre.x + dx, centre.y + dy}, wind, cannons.of(side),
                                        arc.branch);
        if (!v)
            continue;
        if (!span.middle)
            span.middle = *v;
        span.lo = std::min(span.lo, *v);
        span.hi = std::max(span.hi, *v);
    }
    return span;
}

// The velocities in the span, a step wider on each side and at most the
// widest window from the middle, from the middle outward, in whole numbers
// or in tenths (not whole).
std::vector<double> window_velocities(Side side, const SearchArc& arc, Wind wind, const Cannons& cannons)
{
    const VelocitySpan span = velocities_through_reach(side, arc, wind, cannons);
    std::vector<double> out;
    if (!span.middle)
        return out;
    const double lo = std::max({span.lo - 1, *span.middle - widest_window, 5.0});
    const double hi = std::min(span.hi + 1, *span.middle + widest_window);
    const double unit = arc.tenths ? 0.1 : 1;
    const long first = std::lround(std::ceil(lo / unit));
    const long last = std::lround(std::floor(hi / unit));
    if (first > last)
        return out;
    const long start = std::clamp(std::lround(*span.middle / unit), first, last);
    // Outward from the middle: start, start + 1, start - 1, start + 2, ...
    for (long d = 0; start + d <= last || start - d >= first; ++d)
        for (const long k : {start + d, start - d}) {
            if (k < first || k > last || (d == 0 && k != start) || (arc.tenths && k % 10 == 0))
                continue;
            out.push_back(arc.tenths ? static_cast<double>(k) / 10 : static_cast<double>(k));
            if (d == 0)
                break;
        }
    return out;
}

// What the search's trials cost on a terrain. A trial tests every segment
// at every step, on top of the step itself (worth about this many
// segments); its start costs about a copy of the terrain and the reading of
// its entries.
struct TrialCost {
    std::int64_t per_step;
    std::int64_t per_trial;

    explicit TrialCost(const Terrain& terrain)
        : per_step(static_cast<std::int64_t>(terrain.points.size()) + search_step_cost),
          per_trial(static_cast<std::int64_t>(terrain.points.size()) + search_trial_cost)
    {
    }
};

// Whether the shot hits, as the computer would type it; its cost added to `cost`.
bool hits(const Battlefield& field, const Cannons& cannons, Side side, Aim aim, const TrialCost& costs,
          std::int64_t& cost)
{
    const ShotEntries entries = correct_entries(number_text(aim.angle), number_text(aim.velocity));
    const ShotTrial trial = try_shot(field, cannons, side, entries, TrialEnd::past_enemy_cannon);
    cost += costs.per_step * trial.steps + costs.per_trial;
    return trial.outcome == Impact::Kind::cannon_hit;
}

} // namespace

std::optional<Aim> find_hit(const Battlefield& field, const Cannons& cannons, Side side, std::int64_t cost_budget,
                            SearchCursor& cursor)
{
    const int start = cursor.next_try % search_tries;
    const int first_arc = start / search_tries_per_arc;
    const int first_try = start % search_tries_per_arc;
    const TrialCost costs(field.terrain);
    std::int64_t cost = 0;
    // Once round every arc, back to the one it started on.
    for (int k = 0; k <= search_arcs; ++k) {
        const int n = (first_arc + k) % search_arcs;
        const SearchArc arc = search_arc(n);
        const std::vector<double> velocities = window_velocities(side, arc, field.wind, cannons);
        const int count = static_cast<int>(velocities.size());
        const int from = k == 0 ? first_try : 0;
        const int to = std::min(k == search_arcs ? first_try : count, count);
        for (int j = from; j < to; ++j) {
            const int place = n * search_tries_per_arc + j;
            if (cost >= cost_budget) {
                cursor.next_try = place; // the next search goes on with this try
                cursor.passed += (place - start + search_tries) % search_tries;
                return std::nullopt;
            }
            const Aim aim{arc.angle, velocities[static_cast<std::size_t>(j)]};
            if (hits(field, cannons, side, aim, costs, cost)) {
                cursor.next_try = place; // the next search tries this one first
                return aim;
            }
        }
    }
    cursor.passed += search_tries;
    return std::nullopt;
}

std::optional<Aim> find_hit(const Battlefield& field, const Cannons& cannons, Side side, std::int64_t cost_budget)
{
    SearchCursor fresh;
    return find_hit(field, cannons, side, cost_budget, fresh);
}

} // namespace game
