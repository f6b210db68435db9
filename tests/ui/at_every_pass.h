#pragma once
// A look into a shot from outside the game: runs a hook at every pass of
// the event loop. The shot's steps are timer events too, so with the
// window's free pace the hook runs between every two steps of a flight and
// on every pass of the explosion pause. The test's own clicks and keys may
// run the loop as well; a hook tells a shot by the ball or the explosion it
// shows.

#include <QTimer>

#include <functional>
#include <utility>

namespace test {

class AtEveryPass {
public:
    explicit AtEveryPass(std::function<void()> hook) : m_hook(std::move(hook))
    {
        // A zero timer is due at every pass.
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_hook(); });
        m_timer.start();
    }
    AtEveryPass(const AtEveryPass&) = delete;
    AtEveryPass& operator=(const AtEveryPass&) = delete;

private:
    std::function<void()> m_hook;
    QTimer m_timer;
};

} // namespace test
