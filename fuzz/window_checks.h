#pragma once
// What the real window can show, checked at every call the game makes to
// the in-memory window.

#include "game/controls.h"
#include "memory_window.h"

namespace fuzz {

// The real window turns twips into whole pixels for a QWidget move and for
// painting: a coordinate must be a number, and one this far off the
// playfield (some 66,700 pixels) means the arithmetic ran away.
inline constexpr float coordinate_limit = 1e6f;

// From now on every call of the game to `window` is checked: finite
// coordinates and radii within the limit, and the focus handed only to an
// entry box the player can reach. A broken rule ends the run.
void check_calls(test::MemoryWindow& window);

// What a click or a key can reach: enabled, shown, and in a shown panel.
[[nodiscard]] bool reachable(const test::MemoryWindow& window, game::Control control);

} // namespace fuzz
