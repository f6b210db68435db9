#pragma once
// Runs the event loop, waiting for events as the application's own loop
// does, until `done` holds or `timeout` has passed. Unlike QTest::qWaitFor
// it looks again after every pass, so a zero timer that is due at every
// pass (the free pace's shot steps, AtEveryPass) does not keep it from
// seeing that a shot has ended.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace test {

template <typename Done>
bool run_until(Done done, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    // Wakes the wait below when nothing else comes.
    QTimer wake;
    wake.start(std::chrono::milliseconds(10));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // A closed box deletes itself later; outside a loop of its own that
        // comes only when asked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace test
