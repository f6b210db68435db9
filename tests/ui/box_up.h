#pragma once
// A look at the game's modal message box, which opens and returns: the
// event loop runs on while it is up, and closing it lets the game go on.

#include "run_until.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <functional>
#include <utility>

namespace test {

// The message box modal to the program, if one is up.
[[nodiscard]] inline QMessageBox* box_up()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box != nullptr && box->isVisible() ? box : nullptr;
}

// Runs the event loop until a message box is up; none after `timeout`.
[[nodiscard]] inline QMessageBox* wait_for_box(std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    (void)run_until([] { return box_up() != nullptr; }, timeout);
    return box_up();
}

// Hands each box, once it is up, to a hook while the event loop runs (in
// whatever the test waits on). The hook closes it (or ends the program);
// until then it runs again every few milliseconds.
class WhenBoxUp {
public:
    explicit WhenBoxUp(std::function<void(QMessageBox&)> hook) : m_hook(std::move(hook))
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (QMessageBox* box = box_up())
                m_hook(*box);
        });
        m_poll.start();
    }
    WhenBoxUp(const WhenBoxUp&) = delete;
    WhenBoxUp& operator=(const WhenBoxUp&) = delete;

private:
    std::function<void(QMessageBox&)> m_hook;
    QTimer m_poll;
};

} // namespace test
