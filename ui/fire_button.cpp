#include "ui/fire_button.h"

#include <QKeyEvent>

namespace ui {

void FireButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool plain = mods == Qt::NoModifier || (key == Qt::Key_Enter && mods == Qt::KeypadModifier);
    if (enter && plain) {
        // A disabled button gets no keys at all.
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace ui
