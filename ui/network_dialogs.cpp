#include "ui/network_dialogs.h"

#include "net/address_text.h"
#include "net/game_browser.h"
#include "ui/connect_dialog.h"
#include "ui/host_dialog.h"
#include "ui/network_play.h"
#include "ui/qt_text.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace ui {

namespace {

// Escape for the dialog, pressed while the window under it has the keyboard.
class EscapeToDialog final : public QObject {
public:
    EscapeToDialog(CancellableDialog& dialog, QWidget& under) : QObject(&dialog), m_dialog(dialog), m_under(under)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_dialog.isVisible())
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        if (static_cast<QWidget*>(watched)->window() != m_under.window())
            return false;
        m_dialog.cancel();
        return true;
    }

private:
    CancellableDialog& m_dialog;
    QWidget& m_under;
};

} // namespace

NetworkDialogs::~NetworkDialogs()
{
    // The dialogs' signals are tied to lambdas that hold `this`, so they are cut before the object
    // goes.
    close_all();
}

void NetworkDialogs::open_host(const QString& code, quint16 port, const QHostAddress& listening_on)
{
    close_all();
    m_host = new HostDialog(&m_over);
    new EscapeToDialog(*m_host, m_over);
    m_host->show_code(code, port, listening_on);
    QObject::connect(m_host, &CancellableDialog::cancelled, m_host, [this] {
        if (on_host_cancelled)
            on_host_cancelled();
    });
    m_host->show();
}

void NetworkDialogs::host_page(quint16 port, const QHostAddress& listening_on)
{
    if (m_host)
        m_host->show_page(port, listening_on);
}

void NetworkDialogs::host_status(const QString& text)
{
    if (m_host)
        m_host->set_status(text);
}

void NetworkDialogs::open_connect(const std::optional<std::string>& code, const std::optional<ConnectOption>& where)
{
    if (m_connect) {
        m_connect->raise();
        m_connect->activateWindow();
        return;
    }
    close_all();
    m_connect = new ConnectDialog(&m_over);
    new EscapeToDialog(*m_connect, m_over);
    // The games hosted on the local network, where an avahi daemon tells them.
    m_connect->list_games_of(new net::GameBrowser);
    if (code)
        m_connect->set_code(to_qstring(*code));
    if (where)
        m_connect->set_address(to_qstring(net::game_address_text({where->host, where->port})));
    QObject::connect(m_connect, &ConnectDialog::connect_to, m_connect,
                     [this](const QString& host, quint16 port, const QString& typed) {
                         if (on_connect)
                             on_connect(ConnectOption{host.toStdString(), port}, typed.toStdString());
                     });
    QObject::connect(m_connect, &CancellableDialog::cancelled, m_connect, [this] {
        if (on_connect_cancelled)
            on_connect_cancelled();
    });
    m_connect->show();
}

void NetworkDialogs::connect_status(const QString& text)
{
    if (m_connect)
        m_connect->set_status(text);
}

void NetworkDialogs::raise_open()
{
    for (QWidget* dialog : {static_cast<QWidget*>(m_host.data()), static_cast<QWidget*>(m_connect.data())})
        if (dialog != nullptr) {
            dialog->raise();
            dialog->activateWindow();
        }
}

void NetworkDialogs::close_all()
{
    // Closed from here, not by the player: nobody is told.
    for (QWidget* dialog : {static_cast<QWidget*>(m_host.data()), static_cast<QWidget*>(m_connect.data())})
        if (dialog != nullptr) {
            // Must come before close(): a cancelled signal sent by the closing would reach the
            // owner as if the player had given up, and could drop the link.
            QObject::disconnect(dialog, nullptr, nullptr, nullptr);
            dialog->close();
        }
}

} // namespace ui
