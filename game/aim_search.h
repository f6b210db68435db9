#pragma once
// The computer's search for a shot that hits: a search of whole angles and
// round velocities, each tried as a whole shot on the battlefield as it
// stands, and resumed over turns from where the last search stopped.

#include "game/battlefield.h"
#include "game/impact.h"

#include <cstdint>
#include <optional>

namespace game {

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

// The arcs of a whole search, both passes, and the most velocities one arc
// can have to try (24 whole velocities, or 24 * 9 with a tenth); a place in
// the search is an arc and a try on it.
inline constexpr int search_arcs = 2 * 2 * 71;
inline constexpr int search_tries_per_arc = 256;
inline constexpr int search_tries = search_arcs * search_tries_per_arc;

// Where the searches of a round have got to.
struct SearchCursor {
    // The place of the try the next search starts with: where the last one
    // stopped, or its hit, so a hit found is tried first next time.
    int next_try = 0;
    // The tries the searches went past without a hit since this was last
    // cleared.
    int passed = 0;

    [[nodiscard]] bool round_every_try() const { return passed >= search_tries; }
};

// Every whole angle from 20 to 90, each arc on its descending and its rising
// branch, with the velocities whose arcs pass within the enemy cannon's
// reach: first whole velocities on every arc, then those with a tenth, so a
// tenth only where no whole velocity hits. Returns the first shot of
// `side`'s that hits the enemy cannon on `field`; nothing when none hits
// before the budget is spent. The search starts at `cursor` and leaves it
// where it stops, so the searches of later turns go on through tries not yet
// made.
[[nodiscard]] std::optional<Aim> find_hit(const Battlefield& field, const Cannons& cannons, Side side,
                                          std::int64_t cost_budget, SearchCursor& cursor);

// One search from the first try.
[[nodiscard]] std::optional<Aim> find_hit(const Battlefield& field, const Cannons& cannons, Side side,
                                          std::int64_t cost_budget = search_cost_budget);

} // namespace game
