#pragma once
// The waits of the computer at the keyboard and of a match played back, on
// a clock that moves only when the test moves it: no case waits for their
// thinking, their keys or their pauses, and every time they take is exact.
// Their shots still run on the window's own shot timer, at the free pace.

#include "ui/main_window.h"
#include "ui/turn_pace.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace test {

// Each timer falls due at exactly the time it was started for; those due
// at the same moment run in the order they were started.
class SteppedTimers final : public ui::PaceTimers {
public:
    using milliseconds = std::chrono::milliseconds;

    [[nodiscard]] std::unique_ptr<ui::PaceTimer> make(std::function<void()> on_due) override
    {
        return std::make_unique<Timer>(*this, std::move(on_due));
    }
    [[nodiscard]] milliseconds now() const { return m_now; }

    // The clock on to the first timer due by `until`, which then runs;
    // false, with the clock at `until`, when none is due by then.
    bool run_next(milliseconds until)
    {
        Timer* next = nullptr;
        for (Timer* timer : m_timers)
            if (timer->m_due && *timer->m_due <= until
                && (next == nullptr
                    || std::pair(*timer->m_due, timer->m_order) < std::pair(*next->m_due, next->m_order)))
                next = timer;
        if (next == nullptr) {
            m_now = std::max(m_now, until);
            return false;
        }
        m_now = *next->m_due;
        next->m_due.reset();
        next->m_on_due();
        return true;
    }

private:
    class Timer final : public ui::PaceTimer {
    public:
        Timer(SteppedTimers& owner, std::function<void()> on_due) : m_owner(owner), m_on_due(std::move(on_due))
        {
            owner.m_timers.push_back(this);
        }
        ~Timer() override { std::erase(m_owner.m_timers, this); }
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;

        void start(milliseconds delay) override
        {
            m_due = m_owner.m_now + delay;
            m_order = ++m_owner.m_starts;
        }
        void stop() override { m_due.reset(); }

        SteppedTimers& m_owner;
        std::function<void()> m_on_due;
        std::optional<milliseconds> m_due;
        long m_order = 0;
    };

    std::vector<Timer*> m_timers;
    milliseconds m_now{0};
    long m_starts = 0;
};

// Plays on: the window's own events, then the next timer on the stepped
// clock, and so on until `done`, asked after every pass, holds, or `limit`
// has gone by on the stepped clock. While a shot runs, each pass is one of
// its steps and takes a step's time on the stepped clock, as on the steady
// pace: a wait that falls due meanwhile comes in its flight. `done` may
// play as a person does.
inline bool play_until(ui::MainWindow& window, SteppedTimers& timers, const std::function<bool()>& done,
                       std::chrono::milliseconds limit)
{
    const std::chrono::milliseconds until = timers.now() + limit;
    for (;;) {
        QCoreApplication::processEvents();
        // A closed box deletes itself later, which outside a loop of its
        // own comes only when asked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done())
            return true;
        const bool flying = window.shot_timer().running();
        const std::chrono::milliseconds next
            = flying ? std::min(until, timers.now() + ui::ShotTimer::step_interval) : until;
        const bool ran = timers.run_next(next);
        if (timers.now() >= until && !ran)
            return done();
    }
}

} // namespace test
