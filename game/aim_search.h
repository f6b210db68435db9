#pragma once
// The computer's search for a shot that hits: the velocity whose arc runs
// through a point, and a search of whole angles and round velocities, each
// tried as a whole shot on the current terrain.

#include "game/battlefield.h"
#include "game/impact.h"

#include <cstdint>
#include <optional>

namespace game {

// The velocity whose arc at `angle` passes through `target` (the ball's
// top-left corner there), descending or rising; nothing when no arc at that
// angle passes through it, or when the arc ends (its last step) before it.
[[nodiscard]] std::optional<double> velocity_through(Side side, int angle, TwipPoint target, Wind wind,
                                                     const SpriteBox& cannon, bool descending = true);

struct Aim {
    int angle = 45;
    double velocity = 50;
};

// What a search may spend: the impact test's work, counted in segment
// tests: each flight step of its trials tests every terrain segment, and
// costs about `search_step_cost` more of its own; each trial's start about
// `search_trial_cost`. This bounds its time whatever the battlefield and
// however many craters it has (about 1.2 ns a unit, so the budget is spent
// in about 2.5 ms).
inline constexpr std::int64_t search_cost_budget = 2'000'000;
inline constexpr std::int64_t search_step_cost = 32;
inline constexpr std::int64_t search_trial_cost = 1000;

// Every whole angle from 20 to 90, each arc on its descending and its rising
// branch, with the velocities whose arcs pass within the enemy cannon's
// reach: first whole velocities on every arc, then those with a tenth, so a
// tenth only where no whole velocity hits. Returns the first shot that hits
// the enemy cannon on `terrain`; nothing when none hits before the budget is
// spent. With `resume`, the search starts at the try where the last one
// stopped and leaves there where it stops, so the searches of later turns go
// on through tries not yet made (a hit found is tried first next time).
// `passed`, when given, grows by the tries it went past without a hit: at
// `search_tries` it has been round them all.
[[nodiscard]] std::optional<Aim> find_hit(Side side, const Terrain& terrain, Wind wind, const Cannons& cannons,
                                          std::int64_t cost_budget = search_cost_budget, int* resume = nullptr,
                                          int* passed = nullptr);

// The arcs of a whole search, both passes, and the most velocities one arc
// can have to try (24 whole velocities, or 24 * 9 with a tenth); a place in
// the search is an arc and a try on it.
inline constexpr int search_arcs = 2 * 2 * 71;
inline constexpr int search_tries_per_arc = 256;
inline constexpr int search_tries = search_arcs * search_tries_per_arc;

} // namespace game
