#pragma once
// Connect... of network play: the host's address (as host, host:port,
// [IPv6]:port or bare IPv6), the pairing code the host shows, and the games
// found on the local network, any of which fills the address. It owns no
// link: whoever opens it connects on connect_to() and gives up on
// cancelled() (Cancel, Escape or the close box).

#include "ui/cancellable_dialog.h"

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace net {
class GameBrowser;
}

namespace ui {

class ConnectDialog final : public CancellableDialog {
    Q_OBJECT

public:
    // Deletes itself when closed. The address starts as "127.0.0.1:2211".
    explicit ConnectDialog(QWidget* parent = nullptr);

    void set_address(const QString& text);
    // A code given on the command line, so the player need not type it.
    void set_code(const QString& code);
    // One line under the fields, such as "connecting…" or "wrong pairing
    // code"; empty clears it. Shown as plain text, escaped as shown_text()
    // does.
    void set_status(const QString& text);

    // Lists the games `browser` finds, from now until the dialog closes;
    // the dialog takes it over and starts it. `new net::GameBrowser`
    // browses the system bus's daemon.
    void list_games_of(net::GameBrowser* browser);

public slots:
    // A game on the local network: added, or its address updated. Name and
    // address show as plain text, escaped as shown_text() does; a choice
    // fills the address field with the address as it came.
    void show_found_game(const QString& name, const QString& address);
    void forget_found_game(const QString& name);

signals:
    // Connect, with an address that reads and a whole code; otherwise the
    // status line says what is missing and nothing is emitted. The dialog
    // stays open.
    void connect_to(const QString& host, quint16 port, const QString& code);

private:
    void try_connect();
    void choose_game(const QTreeWidgetItem* item);
    QTreeWidgetItem* found_game(const QString& name) const;

    QLineEdit* m_address = nullptr;
    QLineEdit* m_code = nullptr;
    QTreeWidget* m_games = nullptr;
    QLabel* m_status = nullptr;
    // Removing the chosen game moves the choice; the address stays.
    bool m_forgetting = false;
};

} // namespace ui
