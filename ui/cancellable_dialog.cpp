#include "ui/cancellable_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace ui {

void CancellableDialog::tell_cancelled_once()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}

void CancellableDialog::cancel()
{
    // Signal first: the close() below is not spontaneous, so closeEvent adds none.
    tell_cancelled_once();
    close();
}

void CancellableDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window manager may leave a tool window beside the game inactive,
    // and without one nothing activates it; then Escape and every other key
    // would go to the game behind it. Asked once the window is up: some
    // platforms drop the request for a window not yet shown.
    QMetaObject::invokeMethod(
        this,
        [this] {
            raise();
            activateWindow();
        },
        Qt::QueuedConnection);
}

void CancellableDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CancellableDialog::closeEvent(QCloseEvent* event)
{
    // Only the window's close box sends a spontaneous close.
    if (event->spontaneous())
        tell_cancelled_once();
    QDialog::closeEvent(event);
}

} // namespace ui
