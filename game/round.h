#pragma once
// A round as a plain value: its number in the match, the battlefield with
// both cannons standing on it, whose turn it is, and where each side's last
// ball of the round came down. The same draws always make the same round.

#include "game/battlefield.h"
#include "game/random_source.h"

#include <array>
#include <optional>

namespace game {

// A round takes its battlefield's draws, in their order, and then one more,
// which picks the side that starts.
inline constexpr int round_draw_count = battlefield_draw_count + 1;
using RoundDraws = std::array<float, round_draw_count>;

// Red starts twice as often as green: the draw scaled to [1, 4) in single
// precision, green up to 2 inclusive.
[[nodiscard]] Side starting_side(float draw);

struct Round {
    int number = 0;
    Battlefield battlefield;
    Cannons cannons;
    Side turn = Side::green;
    // Indexed by Side; none until that side's first ball of the round came down.
    std::array<std::optional<TwipPoint>, 2> last_landing{};

    [[nodiscard]] const std::optional<TwipPoint>& last_landing_of(Side side) const
    {
        return last_landing[static_cast<std::size_t>(side)];
    }
};

[[nodiscard]] Round make_round(int number, const RoundDraws& draws);

// A round's draws, in the order it takes them, from a source already seeded.
[[nodiscard]] RoundDraws draw_round(RandomSource& random);

} // namespace game
