#include "ui/shot_timer.h"

namespace ui {

ShotTimer::ShotTimer(game::Game& game, Pace pace) : m_game(game), m_pace(pace)
{
    // Coarse timers may fire up to 5 % late, and a shot's 253 steps would
    // drift by most of a tenth of a second.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

std::chrono::milliseconds ShotTimer::interval() const
{
    return m_pace == Pace::steady ? step_interval : std::chrono::milliseconds{0};
}

void ShotTimer::set_pace(Pace pace)
{
    m_pace = pace;
    if (m_timer.isActive())
        m_timer.setInterval(interval());
}

void ShotTimer::follow()
{
    const bool wanted = m_game.waiting() == game::Waiting::step;
    if (wanted && !m_timer.isActive())
        // The first step comes at once, the rest at the pace.
        m_timer.start(0);
    else if (!wanted)
        m_timer.stop();
}

void ShotTimer::tick()
{
    if (m_timer.interval() != interval().count())
        m_timer.setInterval(interval());
    if (before_step)
        before_step();
    m_game.step();
    if (after_step)
        after_step();
    follow();
}

} // namespace ui
