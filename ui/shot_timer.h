#pragma once
// The clock that steps the game's shot from the event loop: 250 steps a
// second while the game waits for one, the first at once, and nothing
// between shots, so an idle game costs no CPU. The player's events run
// between two steps as any event does.

#include "game/game.h"

#include <QTimer>

#include <chrono>
#include <functional>

namespace ui {

enum class Pace {
    steady, // 250 steps a second, as the game is played
    free,   // as fast as the event loop goes: tests, soak runs, catching up
};

class ShotTimer {
public:
    static constexpr std::chrono::milliseconds step_interval{4};

    ShotTimer(game::Game& game, Pace pace);

    void set_pace(Pace pace);
    // Starts the steps when the game waits for one, and stops them when it
    // does not: after anything that may have fired a shot or closed a box.
    void follow();
    [[nodiscard]] bool running() const { return m_timer.isActive(); }

    // Runs before each step, where the events that came since the last
    // have run: a played-back New that came at this step.
    std::function<void()> before_step;
    // Runs after each step: the game may have become idle.
    std::function<void()> after_step;

private:
    void tick();
    [[nodiscard]] std::chrono::milliseconds interval() const;

    game::Game& m_game;
    Pace m_pace;
    QTimer m_timer;
};

} // namespace ui
