/*
 * Both tests only read state: one looks at the event's type, the other asks QApplication for an
 * active modal or popup widget.
 */
#include "ui/held_input.h"

#include <QApplication>
#include <QEvent>

namespace ui {

bool is_input(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // Qt offers a key as ShortcutOverride before its KeyPress, so one stroke can count twice.
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

bool move_held()
{
    return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
}

} // namespace ui
