#include "ui/connecting_dialog.h"

#include "net/link.h"
#include "ui/fonts.h"
#include "ui/icon_set.h"
#include "ui/twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QScreen>

namespace ui {

namespace {

QRect twip_rect(int left, int top, int width, int height)
{
    return {to_pixel(left), to_pixel(top), to_pixel(width), to_pixel(height)};
}

} // namespace

ConnectingDialog::ConnectingDialog(net::Link& link, QWidget* parent)
    // A tool window stays out of the taskbar; the hints leave a plain
    // fixed frame with a title and no maximise or minimise button.
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
    , m_link(link)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Connecting"));
    setWindowIcon(icon_set(assets::dialog_icons));
    // The window's own sans serif, at 8.25 pt.
    setFont(make_font(game::default_font));

    // Created first, so first in the focus order.
    auto* cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_button->setObjectName(QStringLiteral("CancelButton"));
    cancel_button->setGeometry(twip_rect(4590, 390, 1215, 375));

    auto* label = new QLabel(QStringLiteral("PRESS WAIT FOR A CONNECTION ..."), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(twip_rect(705, 450, 3615, 435));

    setFixedSize(to_pixel(6030), to_pixel(1245));

    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }

    QObject::connect(cancel_button, &QPushButton::clicked, this, &ConnectingDialog::cancel);
}

void ConnectingDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape is not a way out: only Cancel closes the sockets with the dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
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
