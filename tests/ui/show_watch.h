#pragma once
// Reports every time a widget is shown, as a player would see it appear.

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

namespace test {

class ShowWatch final : public QObject {
public:
    ShowWatch(QWidget& widget, std::function<void()> on_show) : m_on_show(std::move(on_show))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            m_on_show();
        return false;
    }

private:
    std::function<void()> m_on_show;
};

} // namespace test
