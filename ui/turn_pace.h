#pragma once
// How long the computer at the keyboard takes over each part of its turn,
// within a person's range and never twice the same: it thinks longer over a
// fresh battlefield than after a near miss, its keys come unevenly, and it
// pauses moving from the angle box to the velocity box. Plain values drawn
// from its own random generator, never the game's random source. What
// times them is a source of timers: the event loop's as the game is played,
// a clock a test steps itself in the tests, which then need not wait.

#include "game/playfield.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace ui {

using std::chrono::milliseconds;

// The shortest and the longest a part of the turn takes, both included.
struct Span {
    milliseconds shortest;
    milliseconds longest;
};

struct PaceRanges {
    Span think_fresh{milliseconds{800}, milliseconds{2500}};      // its first look at a battlefield
    Span think_wide_miss{milliseconds{600}, milliseconds{1800}};  // its last ball came down far off
    Span think_near_miss{milliseconds{400}, milliseconds{1200}};  // its last ball nearly hit
    Span key_gap{milliseconds{80}, milliseconds{220}};            // from one key to the next, and to Enter
    Span between_boxes{milliseconds{250}, milliseconds{600}};     // from the angle's last key to the velocity's first
};

// A person's pace, as the game plays it.
inline constexpr PaceRanges person_pace{};

// How its last shot went, as the player sees it at the start of a turn.
enum class LastShot : std::uint8_t { none, wide_miss, near_miss };

// A ball that came down within this many twips (across) of the enemy
// cannon's middle was a near miss: about a cannon's width and a half.
inline constexpr float near_miss_twips = 1500;

// `landing` is where its last ball of the round came down (the ball's
// top-left corner); none on a fresh battlefield.
[[nodiscard]] LastShot judge_last_shot(std::optional<game::TwipPoint> landing, const game::SpriteBox& enemy_cannon);

class TurnPace {
public:
    explicit TurnPace(std::uint32_t seed, const PaceRanges& ranges = person_pace);

    [[nodiscard]] milliseconds think(LastShot last);
    [[nodiscard]] milliseconds key_gap();
    [[nodiscard]] milliseconds between_boxes();

private:
    [[nodiscard]] milliseconds draw(Span span);

    PaceRanges m_ranges;
    std::mt19937 m_random;
};

// One wait of the computer's, or of a match played back (match_player.h):
// it calls its action once, `delay` after it was started, unless stopped or
// started again first.
class PaceTimer {
public:
    virtual ~PaceTimer() = default;
    virtual void start(milliseconds delay) = 0;
    virtual void stop() = 0;
};

class PaceTimers {
public:
    virtual ~PaceTimers() = default;
    // A timer that calls `on_due` each time it falls due, for as long as it lives.
    [[nodiscard]] virtual std::unique_ptr<PaceTimer> make(std::function<void()> on_due) = 0;
};

// Single-shot timers of the event loop, as the game is played.
[[nodiscard]] PaceTimers& event_loop_timers();

} // namespace ui
