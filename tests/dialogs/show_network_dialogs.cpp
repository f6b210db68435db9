// Opens the dialogs of network play as a player meets them, for a look
// under a real X server:
//
//   show_network_dialogs plain|host|host-port|connect|over-host|over-connect|over-notice|notice
//
// "plain" is the Connecting dialog without network play. The "over-" ones
// open the dialog or a notice as the game does, over a window that prints
// the keys it gets; "notice" shows the notices of network play over such a window, one
// with a long word and one with a path. The dialog stays until it is
// closed; what it emits is printed.

#include "assets/assets.h"
#include "net/link.h"
#include "ui/connect_dialog.h"
#include "ui/connecting_dialog.h"
#include "ui/host_dialog.h"
#include "net/game_browser.h"
#include "ui/network_dialogs.h"
#include "ui/network_notice.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTextStream>

namespace {

// Stands in for the game's window, where any key starts a round.
class KeyWindow final : public QLabel {
public:
    explicit KeyWindow(QTextStream& out) : QLabel("the game's window"), m_out(out)
    {
        setWindowTitle("the game's window");
        setFocusPolicy(Qt::StrongFocus);
        resize(640, 480);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override { m_out << "window key " << event->key() << Qt::endl; }

private:
    QTextStream& m_out;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    assets::init();
    const QString which = application.arguments().value(1);
    QTextStream out(stdout);
    net::Link link;

    if (which == "plain") {
        (new ui::ConnectingDialog(link))->show();
    } else if (which == "host" || which == "host-port") {
        auto* dialog = new ui::HostDialog;
        if (which == "host")
            dialog->show_code("042917", 2211);
        else
            dialog->show_code("042917", {"192.168.178.24:2300", "10.8.0.6:2300", "[2001:db8:4:17::2a]:2300",
                                         "[fe80::a00:27ff:fe4e:66a1%enp0s3]:2300"});
        dialog->set_status("wrong pairing code");
        QObject::connect(dialog, &ui::HostDialog::cancelled, [&out] { out << "cancelled" << Qt::endl; });
        dialog->show();
    } else if (which == "connect") {
        auto* dialog = new ui::ConnectDialog;
        dialog->show_found_game("Zwack Pliff on red-box", "192.168.178.24");
        dialog->show_found_game("Zwack Pliff on attic-laptop #2", "[fe80::a00:27ff:fe4e:66a1%enp0s3]:2300");
        dialog->set_status("connecting\u2026");
        QObject::connect(dialog, &ui::ConnectDialog::connect_to, [&out](const QString& host, quint16 port, const QString& code) {
            out << "connect_to " << host << ' ' << port << ' ' << code << Qt::endl;
        });
        QObject::connect(dialog, &ui::ConnectDialog::cancelled, [&out] { out << "cancelled" << Qt::endl; });
        dialog->list_games_of(new net::GameBrowser);
        dialog->show();
    } else if (which == "over-host" || which == "over-connect" || which == "over-notice"
               || which == "notice") {
        auto* window = new KeyWindow(out);
        window->show();
        auto* dialogs = new ui::NetworkDialogs(*window);
        dialogs->on_host_cancelled = [&out] { out << "host cancelled" << Qt::endl; };
        dialogs->on_connect_cancelled = [&out] { out << "connect cancelled" << Qt::endl; };
        if (which == "over-host")
            dialogs->open_host("042917", 2300, QHostAddress("127.0.0.1"));
        else if (which == "over-connect")
            dialogs->open_connect(std::nullopt);
        else if (which == "over-notice")
            ui::show_network_notice(*window, "Connection to red lost: waiting");
        else {
            ui::show_network_notice(*window, "Cannot host: " + QString("refused").repeated(43).left(300));
            const QString path = "/home/player/.local/share/zwackpliff/"
                                 + QString("matches-kept-for-later/").repeated(6) + "out-of-step-2027-01-04.zwack";
            ui::show_network_notice(
                *window, QString::fromUtf8("out of step at shot 3: \u202Eedoc gnorw\n\nThe match so far:"), path);
        }
    } else {
        QTextStream(stderr) << "usage: show_network_dialogs "
                               "plain|host|host-port|connect|over-host|over-connect|over-notice|notice\n";
        return 2;
    }
    application.setQuitOnLastWindowClosed(true);
    return application.exec();
}
