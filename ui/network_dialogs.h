#pragma once
// The dialogs of network play, opened one at a time over the main window:
// the Host dialog with the code to give the other player, and the Connect
// dialog that asks for the host's address and the code. They own no link;
// what the player chooses comes back through the callbacks.

#include "ui/command_line.h"

#include <QHostAddress>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace ui {

class ConnectDialog;
class HostDialog;


// While a dialog is open, Escape in the window under it is meant for the
// dialog, which it cancels; it never reaches the window, where any key
// starts a round.
class NetworkDialogs {
public:
    explicit NetworkDialogs(QWidget& over) : m_over(over) {}
    ~NetworkDialogs();

    // Host: Cancel, Escape or the close box.
    std::function<void()> on_host_cancelled;
    // Connect: the address read and a whole code.
    std::function<void(const ConnectOption& where, const std::string& code)> on_connect;
    std::function<void()> on_connect_cancelled;

    // Shows the addresses a game listening on `listening_on` can be reached
    // on: that one, or this machine's for an Any address.
    void open_host(const QString& code, quint16 port, const QHostAddress& listening_on = QHostAddress::Any);
    // The open Host dialog shows the web page's addresses too.
    void host_page(quint16 port, const QHostAddress& listening_on);
    void host_status(const QString& text);
    // Filled with `code` and `where` when given.
    void open_connect(const std::optional<std::string>& code, const std::optional<ConnectOption>& where = {});
    void connect_status(const QString& text);
    [[nodiscard]] bool connect_open() const { return !m_connect.isNull(); }
    // Whichever is open comes to the front, with the keyboard.
    void raise_open();
    // Closes them without telling the callbacks: the link paired, or ended.
    void close_all();

private:
    QWidget& m_over;
    QPointer<HostDialog> m_host;
    QPointer<ConnectDialog> m_connect;
};

} // namespace ui
