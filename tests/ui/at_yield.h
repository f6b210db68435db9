#pragma once
// A look into a shot from inside: runs a hook at every pass of the event
// loop, so during a shot at each of its yields, once per flight step and on
// every pass of the explosion pause. The test's own clicks and keys may run
// the loop too; a hook tells a shot by the ball or the explosion it shows.
// A hook that fires a shot itself is not run again inside that shot.

#include <QTimer>

#include <functional>
#include <utility>

namespace test {

class AtYield {
public:
    explicit AtYield(std::function<void()> hook) : m_hook(std::move(hook))
    {
        // A zero timer is due at every pass.
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_hook(); });
        m_timer.start();
    }
    AtYield(const AtYield&) = delete;
    AtYield& operator=(const AtYield&) = delete;

private:
    std::function<void()> m_hook;
    QTimer m_timer;
};

} // namespace test
