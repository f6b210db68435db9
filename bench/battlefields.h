#pragma once
// The draws that build the battlefields the benchmarks play on.

#include "bench/scripted_draws.h"

#include <cstddef>

namespace bench {

// The largest float below 1: the highest draw the random source can give.
inline constexpr float highest_draw = 0.99999994f;

// The largest battlefield there is: the rising flank starts as far left as it
// can (S = 2000) and both flanks are as wide as they can be, 167 + 100 = 267
// points. The mountain is as low as it can be (G = 2500, H1 = 1000,
// H2 = 1000) and the wind blows to the right at 69, so a green shot can fly
// far over it. Both cannons stand as far left as they can; green starts.
ScriptedDraws::Draws largest_battlefield();
inline constexpr std::size_t largest_points = 267;

// A battlefield over which green's 253-step shot (angle 20, velocity 50) flies
// its whole range of 253 steps without striking anything: wind 20 to the
// right, a narrow low mountain just right of green's cannon, the right ground
// far below. Green starts.
ScriptedDraws::Draws example_shot_battlefield();
inline constexpr int example_shot_steps = 253;
inline constexpr const char* example_shot_angle = "20";
inline constexpr const char* example_shot_velocity = "50";

} // namespace bench
