#pragma once
// A shot's flight as plain values: the entries as the shot corrects them,
// the arc they give under the wind, and the ball's place at each step.

#include "game/battlefield.h"
#include "game/controls.h"
#include "game/playfield.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// The entries after the shot's checks: the text each box must show where
// the check replaced it, and the numbers the shot flies with.
struct ShotEntries {
    std::optional<std::string> angle_replacement;    // "20" for an angle outside 20..90
    std::optional<std::string> velocity_replacement; // "5" for a velocity below 5
    double angle = 20;
    double velocity = 5;
};

[[nodiscard]] ShotEntries correct_entries(std::string_view angle_text, std::string_view velocity_text);

// The arc of one shot, fixed at its start.
struct Arc {
    double height = 0;    // H: the arc's height parameter
    double range = 0;     // R: the last value the step counter may reach
    double x0 = 0;        // where the ball starts, horizontally
    double base = 0;      // the firing cannon's lower edge above the baseline
    double step = 0;      // phase growth per twip of range
    double direction = 1; // +1 flies right (green), -1 left (red)
};

// `cannon` is the firing cannon's sprite as it stands when the shot starts.
[[nodiscard]] Arc make_arc(Side side, const ShotEntries& entries, Wind wind, const SpriteBox& cannon);

// Which side of its top an arc passes a point on: a height below the top is
// passed twice, rising and then descending.
enum class ArcBranch : std::uint8_t { descending, rising };

// The inverse of make_arc: the velocity whose arc at `angle` passes through
// `target` (the ball's top-left corner there) on `branch`; nothing when no
// arc at that angle passes through it, or when the arc ends (its last step)
// before it. Between steps the arc is taken as continuous, so a flight at
// that velocity passes within a fraction of a twip of the target.
[[nodiscard]] std::optional<double> velocity_through(Side side, int angle, TwipPoint target, Wind wind,
                                                     const SpriteBox& cannon,
                                                     ArcBranch branch = ArcBranch::descending);

// The ball sprite's Left and Top at one step, unrounded.
struct BallPlace {
    double x = 0;
    double y = 0;
    [[nodiscard]] TwipPoint sprite() const { return {static_cast<float>(x), static_cast<float>(y)}; }
};

// The ball's places, from 1 twip past the start and 30 twips apart
// horizontally, for as long as the step counter stays within the range.
// Each place depends on the ones before (the phase is summed), so they come
// one at a time.
class Flight {
public:
    explicit Flight(const Arc& arc);

    // The next step's place, or nothing once the range is used up.
    [[nodiscard]] std::optional<BallPlace> next();

private:
    Arc m_arc;
    double m_i;       // the step counter
    double m_phi = 0; // the phase, summed step by step
};

} // namespace game
