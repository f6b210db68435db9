#include "game/aim_search.h"

#include "game/numbers.h"
#include "game/shot_trial.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace game {

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double arc_phase_start = 3.1415 + 2; // the arc's cosine starts here
constexpr double phase_per_range = 2 * 3.1415 - 2.3;
// Points this far from the cannon's centre on both axes are within its reach.
constexpr float reach_inside = 240;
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

TwipPoint centre_of(const SpriteBox& cannon)
{
    return {cannon.left + cannon.width / 2, cannon.top + cannon.height / 2};
}

// The velocities whose arcs pass through the cannon's reach, from the one
// through its centre outward, in whole numbers or in tenths (not whole).
std::vector<double> window_velocities(Side side, int angle, bool descending, Wind wind, const Cannons& cannons,
                                      bool tenths)
{
    const TwipPoint centre = centre_of(cannons.of(other(side)));
    const SpriteBox& own = cannons.of(side);
    std::optional<double> middle;
    double lo = 1e9;
    double hi = -1e9;
    for (const auto [dx, dy] : std::array<std::array<float, 2>, 5>{
             {{0, 0}, {-reach_inside, -reach_inside}, {reach_inside, -reach_inside}, {-reach_inside, reach_inside},
              {reach_inside, reach_inside}}}) {
        const auto v = velocity_through(side, angle, {centre.x + dx, centre.y + dy}, wind, own, descending);
        if (!v)
            continue;
        if (!middle)
            middle = *v;
        lo = std::min(lo, *v);
        hi = std::max(hi, *v);
    }
    std::vector<double> out;
    if (!middle)
        return out;
    lo = std::max({lo - 1, *middle - widest_window, 5.0});
    hi = std::min(hi + 1, *middle + widest_window);
    const double unit = tenths ? 0.1 : 1;
    const long first = std::lround(std::ceil(lo / unit));
    const long last = std::lround(std::floor(hi / unit));
    if (first > last)
        return out;
    const long start = std::clamp(std::lround(*middle / unit), first, last);
    // Outward from the middle: start, start + 1, start - 1, start + 2, ...
    for (long d = 0; start + d <= last || start - d >= first; ++d)
        for (const long k : {start + d, start - d}) {
            if (k < first || k > last || (d == 0 && k != start) || (tenths && k % 10 == 0))
                continue;
            out.push_back(tenths ? static_cast<double>(k) / 10 : static_cast<double>(k));
            if (d == 0)
                break;
        }
    return out;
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
    // The flight stops once its step counter passes the range: an arc whose
    // range is shorter than the distance never comes this far.
    if (range < distance)
        return std::nullopt;
    const double wind_range = arc.range - (entries.velocity / 100 * 17000 - arc.height / 3.2);
    const double velocity = (range + arc.height / 3.2 - wind_range) * 100 / 17000;
    if (!(velocity >= 5))
        return std::nullopt;
    return velocity;
}

std::optional<Aim> find_hit(Side side, const Terrain& terrain, Wind wind, const Cannons& cannons,
                            std::int64_t cost_budget, int* resume, int* passed)
{
    const int start = resume != nullptr ? *resume % search_tries : 0;
    const int first_arc = start / search_tries_per_arc;
    const int first_try = start % search_tries_per_arc;
    // A trial tests every segment at every step, on top of the step itself
    // (worth about this many segments); its start costs about a copy of the
    // terrain and the reading of its entries.
    const auto per_step = static_cast<std::int64_t>(terrain.points.size()) + search_step_cost;
    const std::int64_t per_trial = static_cast<std::int64_t>(terrain.points.size()) + search_trial_cost;
    std::int64_t cost = 0;
    // Once round every arc, back to the one it started on.
    for (int k = 0; k <= search_arcs; ++k) {
        // Whole velocities on the descending arcs of every angle, then on
        // the rising ones; then the same with tenths.
        const int n = (first_arc + k) % search_arcs;
        const bool tenths = n >= search_arcs / 2;
        const int arc = n % (search_arcs / 2);
        const bool descending = arc < angle_count;
        const int angle = search_angles[static_cast<std::size_t>(arc % angle_count)];
        const std::vector<double> velocities = window_velocities(side, angle, descending, wind, cannons, tenths);
        const int from = k == 0 ? first_try : 0;
        const int to = k == search_arcs ? first_try : static_cast<int>(velocities.size());
        for (int j = from; j < to && j < static_cast<int>(velocities.size()); ++j) {
            const int place = n * search_tries_per_arc + j;
            const auto here = [&] {
                if (resume != nullptr)
                    *resume = place;
            };
            if (cost >= cost_budget) {
                here(); // the next search goes on with this try
                if (passed != nullptr)
                    *passed += (place - start + search_tries) % search_tries;
                return std::nullopt;
            }
            const double velocity = velocities[static_cast<std::size_t>(j)];
            const ShotEntries entries = correct_entries(number_text(angle), number_text(velocity));
            const ShotTrial trial = try_shot(terrain, side, entries, wind, cannons, TrialEnd::past_enemy_cannon);
            cost += per_step * trial.steps + per_trial;
            if (trial.outcome == Impact::Kind::cannon_hit) {
                here(); // the next search tries this one first
                return Aim{angle, velocity};
            }
        }
    }
    if (passed != nullptr)
        *passed += search_tries;
    return std::nullopt;
}

} // namespace game
