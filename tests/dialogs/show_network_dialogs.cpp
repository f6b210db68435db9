// Opens the dialogs of network play as a player meets them, for a look
// under a real X server:
//
//   show_network_dialogs plain|host|host-port|connect
//
// "plain" is the Connecting dialog without network play. The dialog stays
// until it is closed; what it emits is printed.

#include "assets/assets.h"
#include "net/link.h"
#include "ui/connect_dialog.h"
#include "ui/connecting_dialog.h"
#include "ui/host_dialog.h"
#include "net/game_browser.h"

#include <QApplication>
#include <QTextStream>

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
    } else {
        QTextStream(stderr) << "usage: show_network_dialogs plain|host|host-port|connect\n";
        return 2;
    }
    application.setQuitOnLastWindowClosed(true);
    return application.exec();
}
