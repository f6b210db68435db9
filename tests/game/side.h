#pragma once
// The two players, as the tests of the core name them.

namespace game::fakes {

enum class Side { green, red };

inline const char* name(Side side) { return side == Side::green ? "green" : "red"; }

} // namespace game::fakes
