/*
 * Clicks the button on an Enter without modifiers, hands other keys to QPushButton, and draws the
 * focus mark over the finished stock painting.
 */
#include "ui/fire_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>

namespace ui {

void FireButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Qt sets KeypadModifier on the keypad's Enter, so that one modifier passes; Shift+Return goes
    // to QPushButton.
    const bool plain = mods == Qt::NoModifier || (key == Qt::Key_Enter && mods == Qt::KeypadModifier);
    if (enter && plain) {
        // A disabled button gets no keys at all.
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void FireButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    // Every other pixel, in the caption's colour.
    QPen dots(palette().color(QPalette::ButtonText), 0);
    dots.setDashPattern({1, 1});
    painter.setPen(dots);
    // A one-pixel pen's right and bottom lines fall just outside the rectangle, hence the extra
    // -1.
    painter.drawRect(rect().adjusted(focus_inset, focus_inset, -focus_inset - 1, -focus_inset - 1));
}

} // namespace ui
