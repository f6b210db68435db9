#pragma once
// A look at the game's modal message box from inside: the code that opens
// it waits in the box's own event loop, and a timer hands the box, once it
// is up, to a hook. The hook closes it (or ends the program); until then it
// runs again every few milliseconds.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <utility>

namespace test {

class WhenBoxUp {
public:
    explicit WhenBoxUp(std::function<void(QMessageBox&)> hook) : m_hook(std::move(hook))
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box->isVisible())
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
