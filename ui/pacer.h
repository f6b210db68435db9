#pragma once
// The pace of a shot: every yield processes the pending events once and, when
// paced, holds the caller to one step every 4 ms, waiting inside the event
// loop so the window stays live and the wait costs no CPU.

#include <QTimer>

#include <chrono>
#include <functional>

namespace ui {

enum class Pace {
    steady, // 250 steps a second, as the game is played
    free,   // as fast as events can be processed: tests and soak runs
};

class Pacer {
public:
    using clock = std::chrono::steady_clock;
    static constexpr std::chrono::microseconds step{4000};

    explicit Pacer(Pace pace);

    void set_pace(Pace pace) { m_pace = pace; }

    // `stop` is asked while waiting; once it holds, the wait ends early.
    void yield(const std::function<bool()>& stop);

private:
    void wait_until(clock::time_point deadline, const std::function<bool()>& stop);

    Pace m_pace;
    clock::time_point m_deadline{};
    QTimer m_wake;
};

} // namespace ui
