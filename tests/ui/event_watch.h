#pragma once
// Reports every time a widget gets an event of one type, as a player would
// see it: shown (ShowWatch), moved.

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

namespace test {

class EventWatch : public QObject {
public:
    EventWatch(QWidget& widget, QEvent::Type type, std::function<void()> on_event)
        : m_type(type), m_on_event(std::move(on_event))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            m_on_event();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_on_event;
};

class ShowWatch final : public EventWatch {
public:
    ShowWatch(QWidget& widget, std::function<void()> on_show) : EventWatch(widget, QEvent::Show, std::move(on_show)) {}
};

} // namespace test
