// The network link listens, accepts, connects and drains, never sends, and
// passes over every failure silently; everything stays on the loopback.

#include "net/game_port.h"
#include "net/link.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

using net::game_port;
constexpr int wait_ms = 5000;

// The resident memory of this process, from the kernel's own account.
qint64 resident_kilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Without this file the answer is -1, and the flood test, which asks for more than 0, fails
    // instead of measuring nothing.
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the loop goes by an empty read, not by the size, to
    // find the end.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        // From "VmRSS:    5120 kB" the first six characters are cut, the blanks trimmed, and the
        // part before the next space gives 5120.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// True when nobody on this machine takes a connection on the game's port.
bool nobody_listens()
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress(QHostAddress::LocalHost), game_port);
    const bool made = probe.waitForConnected(wait_ms);
    // A refusal is asked for by name: a wait that merely ran out would also leave no connection,
    // but would not show that the port is free.
    return !made && probe.error() == QAbstractSocket::ConnectionRefusedError;
}

} // namespace

// Each test gets a fresh link, but they share one fixed port, so two runs at once on a machine
// would disturb each other. A slot ending in _data supplies the rows for the slot named without
// it.
class TestLink final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Host... and Connect... in one program.
    void host_and_connect_meet();
    void close_all_closes_both_data();
    void close_all_closes_both();

    // Another program floods the link.
    void flood_is_read_and_discarded_data();
    void flood_is_read_and_discarded();

    // Reach of the listener.
    void listener_is_not_reachable_from_outside_data();
    void listener_is_not_reachable_from_outside();

    // The cases that fail or repeat.
    void taken_port_leaves_listen_socket_closed();
    void connect_without_listener_closes_connect_socket();
    void host_again_while_listening_keeps_listening();
    void host_while_connected_leaves_the_connection();
    void connect_again_makes_no_second_connection();
    void listen_socket_closes_when_its_peer_hangs_up();
    void connect_socket_closes_when_its_peer_hangs_up();

private:
    std::unique_ptr<net::Link> m_link;
};

void TestLink::init()
{
    m_link = std::make_unique<net::Link>();
}

void TestLink::cleanup()
{
    m_link.reset();
    // Objects released with deleteLater() would otherwise live on into the next test, where a
    // leftover socket could still hold the port.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestLink::host_and_connect_meet()
{
    m_link->host();
    QVERIFY(m_link->listen_socket().listening());
    m_link->connect();
    QTRY_VERIFY_WITH_TIMEOUT(m_link->listen_socket().connected() && m_link->connect_socket().connected(), wait_ms);
    // Taking a connection ends the listening, so a second caller is refused, as the probe below
    // finds.
    QVERIFY(!m_link->listen_socket().listening());

    QVERIFY(nobody_listens());

    // The connect event has come and gone; both ends still stand.
    QTest::qWait(100);
    QVERIFY(m_link->listen_socket().connected());
    QVERIFY(m_link->connect_socket().connected());
}

void TestLink::close_all_closes_both_data()
{
    QTest::addColumn<bool>("host");
    QTest::addColumn<bool>("connect");
    QTest::newRow("nothing open") << false << false;
    QTest::newRow("listening") << true << false;
    // Here close_all() comes while the attempt may still be under way, with no event loop run in
    // between.
    QTest::newRow("connecting to nobody") << false << true;
    QTest::newRow("both connected") << true << true;
}

void TestLink::close_all_closes_both()
{
    QFETCH(bool, host);
    QFETCH(bool, connect);
    if (host)
        m_link->host();
    if (connect)
        m_link->connect();
    // With one end alone there is no partner to wait for, so those rows go straight to
    // close_all().
    if (host && connect)
        QTRY_VERIFY_WITH_TIMEOUT(m_link->listen_socket().connected() && m_link->connect_socket().connected(), wait_ms);

    m_link->close_all();
    // No wait here: close_all() must have closed both sockets when it returns.
    QVERIFY(m_link->listen_socket().closed());
    QVERIFY(m_link->connect_socket().closed());
    QVERIFY(nobody_listens());

    // Closing a link that is already closed must change nothing.
    m_link->close_all();
    QVERIFY(m_link->listen_socket().closed());
}

void TestLink::flood_is_read_and_discarded_data()
{
    QTest::addColumn<bool>("hosting");
    QTest::newRow("into ListenSocket") << true;
    QTest::newRow("into ConnectSocket") << false;
}

// The peer can only finish sending, and only sees the connection close,
// once the link has read every byte.
void TestLink::flood_is_read_and_discarded()
{
    QFETCH(bool, hosting);
    // The flood is 10240 kB and the allowed growth 5120 kB, so a link that kept the bytes would go
    // well past the limit, while ordinary noise stays under it.
    constexpr qint64 flood_bytes = 10 * 1024 * 1024;
    // The only use is compiled out under AddressSanitizer, which would otherwise bring a warning.
    [[maybe_unused]] constexpr qint64 growth_limit_kilobytes = 5 * 1024;
    const QString bytes = QString::number(flood_bytes);
    const QString port = QString::number(game_port);

    const qint64 before = resident_kilobytes();
    QVERIFY(before > 0);
    // A process of its own, so the peer's buffers do not count in the memory measured here.
    QProcess peer;
    if (hosting) {
        m_link->host();
        QVERIFY(m_link->listen_socket().listening());
        peer.start(QStringLiteral(FLOOD_PEER), {QStringLiteral("connect"), port, bytes});
    } else {
        peer.start(QStringLiteral(FLOOD_PEER), {QStringLiteral("listen"), port, bytes});
        // The link connects only after the peer's "ready"; connecting sooner could meet a port
        // nobody listens on yet.
        QTRY_VERIFY_WITH_TIMEOUT(peer.canReadLine(), wait_ms);
        QCOMPARE(peer.readLine(), QByteArray("ready\n"));
        m_link->connect();
    }
    // The wait runs the event loop, and with it the link's reading. A blocking wait on the process
    // would stall both sides once the socket buffers were full.
    QTRY_VERIFY_WITH_TIMEOUT(peer.state() == QProcess::NotRunning, 30000);

    QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(peer.exitCode(), 0);
    // The peer's count of bytes it got back: the link must not have sent any.
    QCOMPARE(peer.readAllStandardOutput(), QByteArray("received 0\n"));
    QVERIFY(m_link->listen_socket().closed());
    QVERIFY(m_link->connect_socket().closed());
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back on purpose, so resident
    // memory says nothing there; LeakSanitizer watches leaks instead.
    const qint64 growth = resident_kilobytes() - before;
    QVERIFY2(growth < growth_limit_kilobytes, qPrintable(QStringLiteral("grew by %1 kB").arg(growth)));
#endif
}

void TestLink::listener_is_not_reachable_from_outside_data()
{
    QTest::addColumn<QHostAddress>("address");
    bool any = false;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.isLinkLocal())
            continue;
        QTest::newRow(qPrintable(address.toString())) << address;
        any = true;
    }
    // Without rows the test would run once with no address to fetch, so it is skipped instead.
    if (!any)
        QSKIP("this machine has no address outside the loopback");
}

void TestLink::listener_is_not_reachable_from_outside()
{
    QFETCH(QHostAddress, address);
    m_link->host();
    QVERIFY(m_link->listen_socket().listening());

    QTcpSocket outsider;
    outsider.connectToHost(address, game_port);
    // A refusal and a timeout both count here, as a firewall may drop the attempt silently. What
    // matters is that no connection is made.
    QVERIFY(!outsider.waitForConnected(wait_ms));
    // A connection that did slip through would be taken only in the event loop, so it gets a turn
    // before the checks.
    QTest::qWait(50);
    QVERIFY(m_link->listen_socket().listening());
    QVERIFY(!m_link->listen_socket().connected());
}

void TestLink::taken_port_leaves_listen_socket_closed()
{
    QTcpServer other;
    // Takes the port first, so that host() must fail to bind.
    QVERIFY2(other.listen(QHostAddress::LocalHost, game_port), "the game's port is in use");

    m_link->host();
    QVERIFY(m_link->listen_socket().closed());
    QVERIFY(other.isListening());

    // With the port free again the same link can host, so the failure left nothing behind.
    other.close();
    m_link->host();
    QVERIFY(m_link->listen_socket().listening());
}

void TestLink::connect_without_listener_closes_connect_socket()
{
    m_link->connect();
    QTRY_VERIFY_WITH_TIMEOUT(m_link->connect_socket().closed(), wait_ms);

    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, game_port));
    // A refused attempt must not spoil the socket: the same link connects once somebody listens.
    m_link->connect();
    QTRY_VERIFY_WITH_TIMEOUT(m_link->connect_socket().connected(), wait_ms);
}

void TestLink::host_again_while_listening_keeps_listening()
{
    m_link->host();
    m_link->host();
    QVERIFY(m_link->listen_socket().listening());

    // A real connection shows that the listener still works after the second host(), beyond what
    // its state says.
    QTcpSocket peer;
    peer.connectToHost(QHostAddress(QHostAddress::LocalHost), game_port);
    QTRY_VERIFY_WITH_TIMEOUT(m_link->listen_socket().connected(), wait_ms);
}

void TestLink::host_while_connected_leaves_the_connection()
{
    m_link->host();
    QTcpSocket peer;
    peer.connectToHost(QHostAddress(QHostAddress::LocalHost), game_port);
    QTRY_VERIFY_WITH_TIMEOUT(m_link->listen_socket().connected(), wait_ms);

    // With a peer connected, host() must neither drop it nor start listening again.
    m_link->host();
    QVERIFY(m_link->listen_socket().connected());
    QVERIFY(!m_link->listen_socket().listening());
    QVERIFY(nobody_listens());
    QCOMPARE(peer.state(), QAbstractSocket::ConnectedState);
}

void TestLink::connect_again_makes_no_second_connection()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, game_port));

    m_link->connect();
    // The attempt is under way at once, so the next connect() meets a socket that is still
    // connecting; the third meets one already connected.
    QVERIFY(!m_link->connect_socket().closed());
    m_link->connect();
    QTRY_VERIFY_WITH_TIMEOUT(m_link->connect_socket().connected(), wait_ms);
    m_link->connect();
    // A second connection would need the event loop to reach the listener's queue, so it gets time
    // to appear before the count.
    QTest::qWait(200);

    int connections = 0;
    // Each turn deletes the peer it took, which closes that connection. No event loop runs before
    // the last check, so the link has not yet noticed.
    while (std::unique_ptr<QTcpSocket> peer{listener.nextPendingConnection()})
        ++connections;
    QCOMPARE(connections, 1);
    QVERIFY(m_link->connect_socket().connected());
}

void TestLink::listen_socket_closes_when_its_peer_hangs_up()
{
    m_link->host();
    QTcpSocket peer;
    peer.connectToHost(QHostAddress(QHostAddress::LocalHost), game_port);
    QTRY_VERIFY_WITH_TIMEOUT(m_link->listen_socket().connected(), wait_ms);

    peer.abort();
    QTRY_VERIFY_WITH_TIMEOUT(m_link->listen_socket().closed(), wait_ms);
    // A hang-up leaves the socket ready to host again, not stuck in a closed state.
    m_link->host();
    QVERIFY(m_link->listen_socket().listening());
}

void TestLink::connect_socket_closes_when_its_peer_hangs_up()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, game_port));
    m_link->connect();
    QTRY_VERIFY_WITH_TIMEOUT(listener.hasPendingConnections(), wait_ms);

    // Owned here so the test can hang up; declared after the listener, its parent, it is deleted
    // first and taken off the parent's list.
    std::unique_ptr<QTcpSocket> peer{listener.nextPendingConnection()};
    QTRY_VERIFY_WITH_TIMEOUT(m_link->connect_socket().connected(), wait_ms);
    peer->abort();
    QTRY_VERIFY_WITH_TIMEOUT(m_link->connect_socket().closed(), wait_ms);

    // The listener is still up, so the same link can connect a second time after losing its peer.
    m_link->connect();
    QTRY_VERIFY_WITH_TIMEOUT(m_link->connect_socket().connected(), wait_ms);
}

QTEST_GUILESS_MAIN(TestLink)
#include "test_link.moc"
