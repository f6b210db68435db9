/*
 * Pairs a left press with a left release inside the label and then calls on_click, if set; a
 * release of any button forgets the press.
 */
#include "ui/click_label.h"

#include <QMouseEvent>

namespace ui {

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click && on_click)
        on_click();
}

} // namespace ui
