// How long a joiner takes to pair with a host, through the game's own
// links: from connect_now() to the paired connection, and a plain TCP
// connect to the same place beside it (one round trip), so what the
// pairing itself adds shows in round trips.
//
//   pairing_time loopback [RUNS]             both ends here, on 127.0.0.1
//   pairing_time host ADDRESS PORT           hosts, pairing after pairing
//   pairing_time join ADDRESS PORT [RUNS]    times RUNS pairings there
//
// The joiner prints one line a run ("connect_ms pair_ms") and a summary.
// It talks only to the address it is given.

#include "game/core_fingerprint.h"
#include "net/host_link.h"
#include "net/join_link.h"
#include "net/peer_connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string code = "246810";

net::Identity this_game()
{
    return {"bench", game::core_fingerprint()};
}

// Waits in the event loop until `done` or the time runs out.
bool wait_for(const std::function<bool()>& done, int ms = 10'000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// A host that pairs again once its joiner has gone: a new link each time,
// as a new game would be.
class RepeatingHost : public QObject {
public:
    RepeatingHost(QHostAddress address, quint16 port) : m_address(std::move(address)), m_port(port) { renew(); }
    [[nodiscard]] quint16 port() const { return m_link ? m_link->port() : 0; }

private:
    void renew()
    {
        m_link = std::make_unique<net::HostLink>(this_game(), m_address, m_port, code);
        QObject::connect(m_link.get(), &net::HostLink::paired_now, this, [this](net::PeerConnection* connection) {
            QObject::connect(connection, &net::PeerConnection::left, this, [this] { later_renew(); });
            QObject::connect(connection, &net::PeerConnection::lost, this, [this] { later_renew(); });
        });
        QString error;
        if (!m_link->listen(error)) {
            std::fprintf(stderr, "cannot host: %s\n", qPrintable(error));
            QCoreApplication::exit(1);
        }
        m_port = m_link->port();
    }
    void later_renew()
    {
        QTimer::singleShot(0, this, [this] {
            m_link.reset();
            renew();
        });
    }

    QHostAddress m_address;
    quint16 m_port;
    std::unique_ptr<net::HostLink> m_link;
};

std::optional<double> tcp_connect_ms(const QString& address, quint16 port)
{
    QTcpSocket socket;
    QElapsedTimer clock;
    clock.start();
    socket.connectToHost(address, port);
    if (!socket.waitForConnected(10'000))
        return std::nullopt;
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    socket.abort();
    return ms;
}

std::optional<double> pairing_ms(const QString& address, quint16 port)
{
    net::JoinLink link(this_game(), net::Endpoint{address, port}, code);
    net::PeerConnection* paired = nullptr;
    QObject::connect(&link, &net::JoinLink::paired_now, [&](net::PeerConnection* c) { paired = c; });
    QElapsedTimer clock;
    clock.start();
    link.connect_now();
    if (!wait_for([&] { return paired != nullptr; }))
        return std::nullopt;
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    paired->leave();
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int join(const QString& address, quint16 port, int runs)
{
    std::vector<double> connects;
    std::vector<double> pairings;
    for (int run = 0; run < runs; ++run) {
        const auto connect = tcp_connect_ms(address, port);
        // The host is a new link once the last joiner has left.
        wait_for([] { return false; }, 20);
        const auto pairing = pairing_ms(address, port);
        if (!connect || !pairing) {
            std::fprintf(stderr, "run %d did not pair\n", run);
            return 1;
        }
        connects.push_back(*connect);
        pairings.push_back(*pairing);
        std::printf("%.3f %.3f\n", *connect, *pairing);
        wait_for([] { return false; }, 50);
    }
    const double rtt = median(connects);
    const double whole = median(pairings);
    std::printf("median: tcp connect (one round trip) %.2f ms, connect and pair %.2f ms, "
                "pairing alone %.2f ms = %.2f round trips\n",
                rtt, whole, whole - rtt, rtt > 0 ? (whole - rtt) / rtt : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QStringLiteral("loopback")) {
        RepeatingHost host(QHostAddress::LocalHost, 0);
        return join(QStringLiteral("127.0.0.1"), host.port(), args.value(2, QStringLiteral("50")).toInt());
    }
    if (mode == QStringLiteral("host") && args.size() >= 4) {
        RepeatingHost host(QHostAddress(args[2]), static_cast<quint16>(args[3].toUInt()));
        std::printf("listening\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (mode == QStringLiteral("join") && args.size() >= 4)
        return join(args[2], static_cast<quint16>(args[3].toUInt()), args.value(4, QStringLiteral("20")).toInt());
    std::fprintf(stderr, "usage: pairing_time loopback [RUNS] | host ADDRESS PORT | join ADDRESS PORT [RUNS]\n");
    return 2;
}
