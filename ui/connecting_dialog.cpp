/*
 * Shows the Connecting window for a net::Link it only borrows, so the link has to outlive the
 * dialog.
 */
#include "ui/connecting_dialog.h"

#include "net/link.h"
#include "ui/connecting_controls.h"

#include <QKeyEvent>
#include <QPushButton>

namespace ui {

ConnectingDialog::ConnectingDialog(net::Link& link, QWidget* parent)
    : QDialog(parent, connecting_window_flags)
    , m_link(link)
{
    setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* cancel_button = add_connecting_controls(*this);
    // Sized before centring, which reads the dialog's size.
    setFixedSize(connecting_client_size());
    centre_on_screen(*this, parent);

    QObject::connect(cancel_button, &QPushButton::clicked, this, &ConnectingDialog::cancel);
}

void ConnectingDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape is not a way out: only Cancel closes the sockets with the dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepted, so the key does not travel on to the parent, and kept from QDialog, which
        // would reject the dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ConnectingDialog::cancel()
{
    m_link.close_all();
    close();
}

} // namespace ui
