#include "ui/pacer.h"

#include <QCoreApplication>

namespace ui {

Pacer::Pacer(Pace pace) : m_pace(pace)
{
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
}

void Pacer::yield(const std::function<bool()>& stop)
{
    QCoreApplication::processEvents();
    if (m_pace == Pace::free || stop())
        return;

    const auto now = clock::now();
    m_deadline += step;
    // After an idle spell (between shots) the pace starts afresh rather than
    // racing to catch up.
    if (now - m_deadline > step)
        m_deadline = now;
    wait_until(m_deadline, stop);
}

void Pacer::wait_until(clock::time_point deadline, const std::function<bool()>& stop)
{
    using std::chrono::ceil;
    using std::chrono::milliseconds;
    for (auto now = clock::now(); now < deadline && !stop(); now = clock::now()) {
        // The timer only wakes the event loop; events that come first are
        // handled at once, as at any yield.
        m_wake.start(ceil<milliseconds>(deadline - now));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    m_wake.stop();
}

} // namespace ui
