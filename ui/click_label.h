#pragma once
// A label that reports a click: a press and a release of the left button
// over it.

#include <QLabel>

#include <functional>

namespace ui {

class ClickLabel final : public QLabel {
public:
    using QLabel::QLabel;

    std::function<void()> on_click;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};

} // namespace ui
