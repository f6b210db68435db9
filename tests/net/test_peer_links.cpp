// The sessions of network play over loopback: two links pairing, sealed
// messages both ways, the host's slots and offers, the bounds, and every
// way a peer can go wrong, with short times so no test waits for the
// game's real ones. Ports are the system's choice.

#include "net/host_link.h"
#include "net/join_link.h"
#include "net/peer_connection.h"

#include "raw_peer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using test_support::RawPeer;

namespace {

constexpr int wait_ms = 5000;
const std::string code = "314159";
const net::Identity host_game{"1.0.0", "0123456789abcdef"};
const net::Identity joiner_game{"1.0.0", "0123456789abcdef"};
const std::string match_name = "0123456789abcdef0123456789abcdef";

net::LinkTimes short_times()
{
    net::LinkTimes times;
    times.handshake = 1000ms;
    times.ping_after = 100ms;
    times.lost_after = 600ms;
    times.write_stall = 400ms;
    times.come_back_within = 1500ms;
    times.connect_within = 2000ms;
    times.retry_every = 200ms;
    times.after_wrong_guess = 300ms;
    times.closing = 200ms;
    return times;
}

QHostAddress loopback(int n)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(n));
}

// Everything a connection said, in order.
struct Heard {
    int paired = 0;
    std::vector<net::Message> received;
    QStringList lost;
    int left = 0;
    QStringList failed;
    QStringList peer_failed;
    std::vector<std::optional<int>> peer_shots;

    void listen_to(net::PeerConnection* connection)
    {
        ++paired;
        QObject::connect(connection, &net::PeerConnection::received, [this](const net::Message& m) { received.push_back(m); });
        QObject::connect(connection, &net::PeerConnection::lost, [this](const QString& w) { lost << w; });
        QObject::connect(connection, &net::PeerConnection::left, [this] { ++left; });
        QObject::connect(connection, &net::PeerConnection::failed, [this](const QString& r) { failed << r; });
        QObject::connect(connection, &net::PeerConnection::peer_failed, [this](const QString& r, std::optional<int> s) {
            peer_failed << r;
            peer_shots.push_back(s);
        });
    }
    [[nodiscard]] bool ended() const { return !lost.isEmpty() || left > 0 || !failed.isEmpty() || !peer_failed.isEmpty(); }
};

struct HostHeard : Heard {
    std::vector<int> wrong_codes;
    QStringList turned_away;
    QStringList host_failed;

    void listen_to(net::HostLink& link)
    {
        QObject::connect(&link, &net::HostLink::paired_now, [this](net::PeerConnection* c) { Heard::listen_to(c); });
        QObject::connect(&link, &net::HostLink::wrong_code, [this](int count) { wrong_codes.push_back(count); });
        QObject::connect(&link, &net::HostLink::turned_away, [this](const QString& r) { turned_away << r; });
        QObject::connect(&link, &net::HostLink::failed, [this](const QString& r) { host_failed << r; });
    }
};

struct JoinHeard : Heard {
    QStringList join_failed;
    QStringList busy;

    void listen_to(net::JoinLink& link)
    {
        QObject::connect(&link, &net::JoinLink::paired_now, [this](net::PeerConnection* c) { Heard::listen_to(c); });
        QObject::connect(&link, &net::JoinLink::failed, [this](const QString& r) { join_failed << r; });
        QObject::connect(&link, &net::JoinLink::busy, [this](const QString& w) { busy << w; });
    }
    [[nodiscard]] bool ended() const { return Heard::ended() || !join_failed.isEmpty(); }
};

bool ipv6_loopback_works()
{
    // Port 0 lets the system choose, so a failure means the address is missing, not that a port is
    // taken. The probe closes on return.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6, 0);
}

// A port on which nobody listens.
quint16 free_port()
{
    QTcpServer probe;
    // The system picks a port that is free now. The probe's destructor gives it up on return, so
    // the number names a port without a listener.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A loopback listener that never accepts, with room for one waiting
// connection: once that is taken, the kernel answers no more.
class DeafListener {
public:
    DeafListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The steps depend on their order: the zeroed address asks bind() for a port of the
        // system's choice, and getsockname() then writes the real one back. When one fails the
        // port stays 0, which the test checks.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_fd, 0) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~DeafListener()
    {
        // The descriptor may be open even when a later step failed, so it is judged by itself and
        // not by the port.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    DeafListener(const DeafListener&) = delete;
    DeafListener& operator=(const DeafListener&) = delete;
    [[nodiscard]] quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// Plain connections that say nothing and are held open, many at once.
class HeldConnections {
public:
    HeldConnections(quint16 port, int count)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd < 0)
                break;
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            m_fds.push_back(fd);
        }
    }
    ~HeldConnections()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    HeldConnections(const HeldConnections&) = delete;
    HeldConnections& operator=(const HeldConnections&) = delete;
    [[nodiscard]] std::size_t size() const { return m_fds.size(); }

private:
    std::vector<int> m_fds;
};

} // namespace

class TestPeerLinks final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Pairing and the messages of a match.
    void links_pair_data();
    void links_pair();
    void messages_go_both_ways_in_order();
    void a_shot_that_cannot_travel_fails_at_the_sender();
    void keep_alive_holds_an_idle_link();
    void a_failure_reaches_the_other_end_as_its_words();
    void bye_is_left_on_the_other_end();
    void stop_closes_the_port_and_every_pairing();

    // Codes and versions.
    void wrong_code_is_told_to_both();
    void five_wrong_codes_stop_hosting();
    void other_core_is_refused_naming_both_versions();
    void other_protocol_is_refused_naming_both();
    void two_hosts_do_not_pair();

    // Peers that misbehave.
    void silent_peer_is_dropped_after_the_handshake_time();
    void silent_paired_peer_is_lost();
    void dribbling_peer_is_lost();
    void flooding_peer_still_hears_the_failure();
    void bad_bytes_end_the_link_data();
    void bad_bytes_end_the_link();
    void host_message_to_the_joiner_is_accepted_and_a_joiner_one_fails_it();
    void silent_host_fails_the_joiner();
    void a_peer_that_stops_reading_is_dropped_data();
    void a_peer_that_stops_reading_is_dropped();

    // Hosting: slots and offers.
    void handshake_slots_data();
    void handshake_slots();
    void connections_that_say_nothing_give_way_first();
    void an_address_waits_after_a_wrong_guess();
    void offers_during_a_match_data();
    void offers_during_a_match();
    void a_dropped_joiner_resumes_while_a_stranger_with_the_code_is_refused();
    void wrong_codes_during_a_pause_leave_the_resume_possible();
    void a_new_code_gives_the_seat_to_whoever_pairs_with_it();
    void a_busy_host_is_tried_again_then_given_up();
    void a_pairing_that_begins_no_match_leaves_the_code_pairing();
    void the_joiner_pairs_while_a_thousand_connections_are_held_open();
    void joiner_gives_up_on_a_host_that_never_answers();
    void joiner_without_host_fails_in_words();

private:
    void start_host(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    [[nodiscard]] std::unique_ptr<net::JoinLink> make_joiner(const QString& host, const std::string& with_code,
                                                             JoinHeard& heard, const net::Identity& me = joiner_game);
    // Host and joiner paired over IPv4, the match named.
    void pair();
    // Paired, then the joiner's end drops: the match is paused, the
    // joiner's key in hand.
    void pause();
    [[nodiscard]] QHostAddress host_address() const { return QHostAddress(QHostAddress::LocalHost); }
    [[nodiscard]] net::PeerConnection* host_end() const { return m_host->connection(); }
    [[nodiscard]] net::PeerConnection* joiner_end() const { return m_joiner->connection(); }

    std::unique_ptr<net::HostLink> m_host;
    std::unique_ptr<net::JoinLink> m_joiner;
    HostHeard m_host_heard;
    JoinHeard m_joiner_heard;
    net::LinkKey m_key{};
};

void TestPeerLinks::init()
{
    // Qt Test runs all slots on one object, so the last test's records would still be here.
    m_host_heard = {};
    m_joiner_heard = {};
}

void TestPeerLinks::cleanup()
{
    // The links go while the records they report into still exist. As members the records are
    // declared later, and would be destroyed first.
    m_joiner.reset();
    m_host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestPeerLinks::start_host(const QHostAddress& address)
{
    m_host = std::make_unique<net::HostLink>(host_game, address, 0, code, short_times());
    // Before listen(), so that no signal is missed.
    m_host_heard.listen_to(*m_host);
    QString error;
    QVERIFY2(m_host->listen(error), qPrintable(error));
    // The system chooses the port, so it is known only after listen(). Everything that connects
    // later asks the host for it.
    QVERIFY(m_host->port() != 0);
}

std::unique_ptr<net::JoinLink> TestPeerLinks::make_joiner(const QString& host, const std::string& with_code,
                                                          JoinHeard& heard, const net::Identity& me)
{
    auto joiner = std::make_unique<net::JoinLink>(me, net::Endpoint{host, m_host->port()}, with_code, short_times());
    heard.listen_to(*joiner);
    joiner->connect_now();
    return joiner;
}

void TestPeerLinks::pair()
{
    start_host();
    m_joiner = make_joiner(QStringLiteral("127.0.0.1"), code, m_joiner_heard);
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired() && m_joiner->paired(); }, wait_ms));
    QCOMPARE(m_host_heard.paired, 1);
    QCOMPARE(m_joiner_heard.paired, 1);
    m_host->set_match(match_name);
}

void TestPeerLinks::pause()
{
    pair();
    QVERIFY(joiner_end()->match_key().has_value());
    m_key = *joiner_end()->match_key();
    // Both ends hold the same key, and it is no code.
    QVERIFY(host_end()->match_key() == joiner_end()->match_key());
    m_joiner->resume_with(match_name, m_key);
    host_end()->drop();
    QVERIFY(QTest::qWaitFor([this] { return !m_joiner_heard.lost.isEmpty(); }, wait_ms));
    QVERIFY(!m_host->paired());
    QVERIFY(m_host->match_held());
    QVERIFY(m_host->listening());
}

void TestPeerLinks::links_pair_data()
{
    QTest::addColumn<bool>("ipv6");
    QTest::addColumn<QString>("joiner_types");
    QTest::newRow("IPv4") << false << QStringLiteral("127.0.0.1");
    QTest::newRow("IPv6") << true << QStringLiteral("::1");
    // Brackets are how an IPv6 address is written before a port; the link must take the address
    // with or without them.
    QTest::newRow("IPv6 in brackets") << true << QStringLiteral("[::1]");
    // The name may give ::1 first, but in this row the host listens on IPv4 alone, so the joiner
    // must still end up at 127.0.0.1.
    QTest::newRow("a host name") << false << QStringLiteral("localhost");
}

void TestPeerLinks::links_pair()
{
    QFETCH(bool, ipv6);
    QFETCH(QString, joiner_types);
    if (ipv6 && !ipv6_loopback_works())
        QSKIP("no IPv6 loopback here");
    start_host(QHostAddress(ipv6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost));
    m_joiner = make_joiner(joiner_types, code, m_joiner_heard);
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired() && m_joiner->paired(); }, wait_ms));
    QCOMPARE(m_host_heard.paired, 1);
    QCOMPARE(m_joiner_heard.paired, 1);
    QCOMPARE(host_end()->purpose(), net::Purpose::pair);
    // Paired, the host listens on: later offers get their answer.
    QVERIFY(m_host->listening());
    QVERIFY(!m_host_heard.ended());
    QVERIFY(!m_joiner_heard.ended());
}

void TestPeerLinks::messages_go_both_ways_in_order()
{
    pair();
    const game::ShotFired green_shot{game::Side::green, "45", "50"};
    const game::ShotFired red_shot{game::Side::red, "  60", "1e2"};
    const std::vector<net::Message> from_joiner{
        net::Join{"", 0},
        net::Propose{2, red_shot},
        net::DigestCheck{2, 0x2000},
        net::BoxClosed{2},
        net::Propose{3, game::NewGame{}},
    };
    const std::vector<net::Message> from_host{
        net::Start{match_name, 0, 0},
        net::Numbered{0, game::MatchBegins{}},
        net::Numbered{1, green_shot},
        net::DigestCheck{1, 0x1000},
        net::Numbered{2, red_shot},
        net::BoxClosed{2},
        net::Stale{3},
    };
    // Interleaved, so both directions carry frames at once.
    for (std::size_t i = 0; i < from_host.size(); ++i) {
        host_end()->send(from_host[i]);
        if (i < from_joiner.size())
            joiner_end()->send(from_joiner[i]);
    }
    QVERIFY(QTest::qWaitFor(
        [&] {
            return m_host_heard.received.size() == from_joiner.size() &&
                   m_joiner_heard.received.size() == from_host.size();
        },
        wait_ms));
    QVERIFY(m_host_heard.received == from_joiner);
    QVERIFY(m_joiner_heard.received == from_host);
}

void TestPeerLinks::a_shot_that_cannot_travel_fails_at_the_sender()
{
    pair();
    const std::string too_long(game::max_shared_entry_text + 1, '4');
    host_end()->send(net::Numbered{0, game::ShotFired{game::Side::green, too_long, "50"}});
    QCOMPARE(m_host_heard.failed.size(), 1);
    QVERIFY(QTest::qWaitFor([this] { return m_joiner_heard.ended(); }, wait_ms));
    QCOMPARE(m_joiner_heard.peer_failed, m_host_heard.failed);
    QVERIFY(m_joiner_heard.received.empty());
}

void TestPeerLinks::keep_alive_holds_an_idle_link()
{
    pair();
    // Three times the silence that loses a link, with nothing to say: the
    // pings keep it, and reach neither side as messages.
    QTest::qWait(3 * static_cast<int>(short_times().lost_after.count()));
    QVERIFY(m_host->paired());
    QVERIFY(m_joiner->paired());
    QVERIFY(!m_host_heard.ended());
    QVERIFY(!m_joiner_heard.ended());
    QVERIFY(m_host_heard.received.empty());
    QVERIFY(m_joiner_heard.received.empty());
}

void TestPeerLinks::a_failure_reaches_the_other_end_as_its_words()
{
    pair();
    host_end()->fail("out of step at shot 3", 3);
    QCOMPARE(m_host_heard.failed, QStringList{"out of step at shot 3"});
    QVERIFY(!m_host->paired());
    QVERIFY(QTest::qWaitFor([this] { return m_joiner_heard.ended(); }, wait_ms));
    // The joiner hears it as the host's, with the shot as a fact beside the words.
    QCOMPARE(m_joiner_heard.peer_failed, QStringList{"out of step at shot 3"});
    QVERIFY(m_joiner_heard.peer_shots == std::vector<std::optional<int>>{3});
    QVERIFY(m_joiner_heard.failed.isEmpty());
    QVERIFY(m_joiner_heard.lost.isEmpty());
}

void TestPeerLinks::bye_is_left_on_the_other_end()
{
    pair();
    joiner_end()->leave();
    QVERIFY(!m_joiner->paired());
    QVERIFY(QTest::qWaitFor([this] { return m_host_heard.ended(); }, wait_ms));
    QCOMPARE(m_host_heard.left, 1);
    QVERIFY(m_host_heard.lost.isEmpty());
    QVERIFY(m_host_heard.failed.isEmpty());
    // Nothing more happens on the side that left.
    QTest::qWait(100);
    QVERIFY(!m_joiner_heard.ended());
}

void TestPeerLinks::stop_closes_the_port_and_every_pairing()
{
    start_host();
    RawPeer pairing;
    QVERIFY(pairing.connect_to(host_address(), m_host->port()));
    QCOMPARE(pairing.next()["m"], "hello");
    m_host->stop();
    QVERIFY(!m_host->listening());
    QVERIFY(pairing.closed_within());
    m_joiner = make_joiner(QStringLiteral("127.0.0.1"), code, m_joiner_heard);
    QVERIFY(QTest::qWaitFor([this] { return m_joiner_heard.ended(); }, wait_ms));
    QVERIFY(m_joiner_heard.join_failed.front().endsWith("nobody is hosting there"));
    QVERIFY(m_host_heard.turned_away.isEmpty());
}

void TestPeerLinks::wrong_code_is_told_to_both()
{
    start_host();
    m_joiner = make_joiner(QStringLiteral("127.0.0.1"), "271828", m_joiner_heard);
    QVERIFY(QTest::qWaitFor([this] { return !m_joiner_heard.join_failed.isEmpty(); }, wait_ms));
    QCOMPARE(m_joiner_heard.join_failed, QStringList{"wrong pairing code"});
    QVERIFY(QTest::qWaitFor([this] { return !m_host_heard.turned_away.isEmpty(); }, wait_ms));
    QCOMPARE(m_host_heard.wrong_codes, std::vector<int>{1});
    // One wrong code: still hosting, and once the wait is over the right one pairs.
    QVERIFY(m_host->listening());
    QVERIFY(m_host_heard.host_failed.isEmpty());
    QTest::qWait(static_cast<int>(short_times().after_wrong_guess.count()));
    JoinHeard second;
    auto joiner = make_joiner(QStringLiteral("127.0.0.1"), code, second);
    QVERIFY(QTest::qWaitFor([&] { return m_host->paired() && joiner->paired(); }, wait_ms));
}

void TestPeerLinks::five_wrong_codes_stop_hosting()
{
    start_host();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        // Each from its own address, so none waits after the one before.
        RawPeer guesser;
        QVERIFY(guesser.connect_to(host_address(), m_host->port(), loopback(10 + attempt)));
        QVERIFY(!guesser.pair_as_joiner("000000"));
        QCOMPARE(guesser.last_step().reason, "wrong pairing code");
        QVERIFY(QTest::qWaitFor([&] { return m_host_heard.wrong_codes.size() == std::size_t(attempt); }, wait_ms));
        QCOMPARE(m_host_heard.wrong_codes.back(), attempt);
        QVERIFY(QTest::qWaitFor([&] { return m_host->listening() == (attempt < 5); }, wait_ms));
    }
    QCOMPARE(m_host_heard.host_failed, QStringList{"five wrong pairing codes: no longer hosting"});
    // Not even the right code gets in now.
    QString error;
    QVERIFY(!m_host->listen(error));
    JoinHeard late;
    auto joiner = make_joiner(QStringLiteral("127.0.0.1"), code, late);
    QVERIFY(QTest::qWaitFor([&] { return !late.join_failed.isEmpty(); }, wait_ms));
    QVERIFY(!m_host->paired());
}

void TestPeerLinks::other_core_is_refused_naming_both_versions()
{
    start_host();
    m_joiner = make_joiner(QStringLiteral("127.0.0.1"), code, m_joiner_heard, net::Identity{"0.9.0", "fedcba9876543210"});
    QVERIFY(QTest::qWaitFor(
        [this] { return !m_joiner_heard.join_failed.isEmpty() && !m_host_heard.turned_away.isEmpty(); }, wait_ms));
    // Each side names the other game first.
    QCOMPARE(m_host_heard.turned_away,
             QStringList{"the other game is version 0.9.0 (protocol 2, core fedcba9876543210); "
                         "this one is version 1.0.0 (protocol 2, core 0123456789abcdef)"});
    QCOMPARE(m_joiner_heard.join_failed,
             QStringList{"the other game is version 1.0.0 (protocol 2, core 0123456789abcdef); "
                         "this one is version 0.9.0 (protocol 2, core fedcba9876543210)"});
    QVERIFY(m_host_heard.wrong_codes.empty());
    QVERIFY(m_host->listening());
}

void TestPeerLinks::other_protocol_is_refused_naming_both()
{
    start_host();
    RawPeer peer;
    QVERIFY(peer.connect_to(host_address(), m_host->port()));
    peer.send_hello(QStringLiteral("joiner"), 1);
    const QString words = "the other game is version 0.9.0 (protocol 1, core 0123456789abcdef); "
                          "this one is version 1.0.0 (protocol 2, core 0123456789abcdef)";
    QCOMPARE(peer.next()["m"], "hello");
    const QJsonObject refuse = peer.next();
    QCOMPARE(refuse["m"], "refuse");
    QCOMPARE(refuse["reason"].toString(), words);
    QVERIFY(peer.closed_within());
    QCOMPARE(m_host_heard.turned_away, QStringList{words});
}

void TestPeerLinks::two_hosts_do_not_pair()
{
    start_host();
    RawPeer peer;
    QVERIFY(peer.connect_to(host_address(), m_host->port()));
    // Two hosts would each wait for the other's proof. The peer gets no proof and reports false,
    // and the host must close on seeing the role.
    QVERIFY(!peer.pair_as_host(code));
    QVERIFY(peer.closed_within());
    QVERIFY(QTest::qWaitFor([this] { return !m_host_heard.turned_away.isEmpty(); }, wait_ms));
    QVERIFY(!m_host->paired());
}

void TestPeerLinks::silent_peer_is_dropped_after_the_handshake_time()
{
    start_host();
    RawPeer peer;
    QElapsedTimer clock;
    // Started before connecting, so the time measured includes all of the host's own handshake
    // time.
    clock.start();
    QVERIFY(peer.connect_to(host_address(), m_host->port()));
    QCOMPARE(peer.next()["m"], "hello");
    // The silent peer is told why before the close.
    const QJsonObject failure = peer.next();
    QCOMPARE(failure["m"], "failure");
    QVERIFY(peer.closed_within());
    // Not before its time (timers may fire a little early).
    QVERIFY(clock.elapsed() >= short_times().handshake.count() * 9 / 10);
    QCOMPARE(m_host_heard.turned_away, QStringList{failure["reason"].toString()});
    // One silent peer ends its own handshake, not the hosting.
    QVERIFY(m_host->listening());
}

void TestPeerLinks::silent_paired_peer_is_lost()
{
    start_host();
    RawPeer peer;
    QVERIFY(peer.connect_to(host_address(), m_host->port()));
    QVERIFY(peer.pair_as_joiner(code));
    // The peer's handshake is over once it has read the host's proof; the host's state is waited
    // for on its own.
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired(); }, wait_ms));
    // The host pings the silent peer while it waits.
    QCOMPARE(peer.next()["m"], "ping");
    QVERIFY(QTest::qWaitFor([this] { return m_host_heard.ended(); }, wait_ms));
    // Silence counts as a lost link, not as a failure, so the host may listen again for the same
    // joiner.
    QCOMPARE(m_host_heard.lost.size(), 1);
    QVERIFY(peer.closed_within());
}

void TestPeerLinks::dribbling_peer_is_lost()
{
    start_host();
    RawPeer peer;
    QVERIFY(peer.connect_to(host_address(), m_host->port()));
    QVERIFY(peer.pair_as_joiner(code));
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired(); }, wait_ms));
    // A frame's length promising 4 KiB, then a byte every tenth of the
    // silence allowed for five times that silence, never makes a message:
    // the host gives up while it still drips.
    const int drip_ms = static_cast<int>(short_times().lost_after.count() / 10);
    QElapsedTimer clock;
    clock.start();
    peer.send_raw(QByteArray::fromHex("1000"));
    for (int drop = 0; drop < 50 && !m_host_heard.ended(); ++drop) {
        peer.send_raw(" ");
        QTest::qWait(drip_ms);
    }
    QVERIFY(m_host_heard.ended());
    QCOMPARE(m_host_heard.lost.size(), 1);
    QVERIFY(clock.elapsed() >= short_times().lost_after.count() * 9 / 10);
    QVERIFY(m_host_heard.received.empty());
}

void TestPeerLinks::flooding_peer_still_hears_the_failure()
{
    start_host();
    RawPeer peer;
    QVERIFY(peer.connect_to(host_address(), m_host->port()));
    QVERIFY(peer.pair_as_joiner(code));
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired(); }, wait_ms));
    // Frames that do not open keep coming after the first; the host's
    // failure must not be cut off by a reset.
    const QByteArray garbage = (QByteArray::fromHex("0020") + QByteArray(32, 'x')).repeated(300);
    for (int chunk = 0; chunk < 20; ++chunk) {
        peer.send_raw(garbage);
        QTest::qWait(5);
    }
    const QJsonObject failure = peer.next_not_ping();
    QCOMPARE(failure["m"], "failure");
    QCOMPARE(failure["reason"].toString(), "the link was tampered with: a sealed frame did not open");
    QCOMPARE(m_host_heard.failed, QStringList{failure["reason"].toString()});
    QVERIFY(peer.closed_within());
}

void TestPeerLinks::bad_bytes_end_the_link_data()
{
    QTest::addColumn<bool>("paired_first");
    // Sealed as one frame, or sent as they are.
    QTest::addColumn<bool>("sealed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QString tampered = QStringLiteral("the link was tampered with: ");
    QTest::newRow("a line over 4 KiB in the pairing")
        << false << false << QByteArray(5000, 'x') + '\n' << QStringLiteral("a line longer than 4096 bytes");
    QTest::newRow("a message out of place in the pairing")
        << false << false << QByteArray(R"({"m":"join","match":"","next":0})" "\n") << QString();
    QTest::newRow("a plain line after pairing")
        << true << false << QByteArray(R"({"m":"ping"})" "\n")
        << tampered + QStringLiteral("a sealed frame of 31522 bytes is out of bounds");
    QTest::newRow("a frame shorter than its seal")
        << true << false << QByteArray::fromHex("0005") + QByteArray(5, 'x')
        << tampered + QStringLiteral("a sealed frame of 5 bytes is out of bounds");
    QTest::newRow("a frame over 4 KiB")
        << true << false << QByteArray::fromHex("1012") + QByteArray(4114, 'x')
        << tampered + QStringLiteral("a sealed frame of 4114 bytes is out of bounds");
    QTest::newRow("a frame that does not open")
        << true << false << QByteArray::fromHex("0020") + QByteArray(32, 'x')
        << tampered + QStringLiteral("a sealed frame did not open");
    QTest::newRow("garbage, sealed") << true << true << QByteArray("\x01\x02 no JSON here") << QString();
    QTest::newRow("not an object") << true << true << QByteArray("[1,2,3]") << QString();
    QTest::newRow("unknown message") << true << true << QByteArray(R"({"m":"teleport"})") << QString();
    QTest::newRow("a message the joiner never sends")
        << true << true << QByteArray(R"({"m":"start","match":"0123456789abcdef0123456789abcdef","from":0})")
        << QStringLiteral("a message the joiner never sends: start");
    QTest::newRow("an input from the joiner")
        << true << true << QByteArray(R"({"m":"input","n":0,"input":{"event":"begin"}})")
        << QStringLiteral("a message the joiner never sends: input");
    QTest::newRow("a hello after pairing")
        << true << true
        << QByteArray(R"({"m":"hello","protocol":2,"role":"joiner","version":"1","core":"0123456789abcdef",)"
                      R"("nonce":"0123456789abcdef0123456789abcdef"})")
        << QStringLiteral("a pairing message after pairing: hello");
}

void TestPeerLinks::bad_bytes_end_the_link()
{
    QFETCH(bool, paired_first);
    QFETCH(bool, sealed);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    start_host();
    RawPeer peer;
    QVERIFY(peer.connect_to(host_address(), m_host->port()));
    if (paired_first) {
        QVERIFY(peer.pair_as_joiner(code));
        QVERIFY(QTest::qWaitFor([this] { return m_host->paired(); }, wait_ms));
    } else {
        QCOMPARE(peer.next()["m"], "hello");
    }
    if (sealed) {
        peer.send_sealed(bytes);
    } else {
        peer.send_raw(bytes);
    }
    const QJsonObject failure = peer.next_not_ping();
    QCOMPARE(failure["m"], "failure");
    const QString said = failure["reason"].toString();
    QVERIFY(!said.isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(said, reason);
    QVERIFY(peer.closed_within());
    // The host's screen shows the same words.
    QCOMPARE(paired_first ? m_host_heard.failed : m_host_heard.turned_away, QStringList{said});
    QVERIFY(m_host_heard.received.empty());
}

void TestPeerLinks::host_message_to_the_joiner_is_accepted_and_a_joiner_one_fails_it()
{
    QTcpServer fake_host;
    QVERIFY(fake_host.listen(QHostAddress::LocalHost, 0));
    net::JoinLink joiner(joiner_game, net::Endpoint{"127.0.0.1", fake_host.serverPort()}, code, short_times());
    // The roles are swapped from the tests above: the link under test is the joiner, and the raw
    // peer plays the host.
    m_joiner_heard.listen_to(joiner);
    joiner.connect_now();
    RawPeer peer;
    QVERIFY(peer.accept_from(fake_host));
    QVERIFY(peer.pair_as_host(code));
    QVERIFY(QTest::qWaitFor([&] { return joiner.paired(); }, wait_ms));

    // "stale" is one of the host's messages, so it must pass through as it is. This also shows
    // that the link works before the bad message comes.
    peer.send(QJsonObject{{"m", "stale"}, {"seen", 4}});
    QVERIFY(QTest::qWaitFor([this] { return !m_joiner_heard.received.empty(); }, wait_ms));
    QVERIFY((m_joiner_heard.received.front() == net::Message{net::Stale{4}}));

    // Well formed, but it is the joiner's own message coming back from the host.
    peer.send(QJsonObject{{"m", "join"}, {"match", ""}, {"next", 0}});
    const QJsonObject failure = peer.next_not_ping();
    QCOMPARE(failure["m"], "failure");
    QCOMPARE(failure["reason"].toString(), "a message the host never sends: join");
    QVERIFY(QTest::qWaitFor([this] { return m_joiner_heard.ended(); }, wait_ms));
    QCOMPARE(m_joiner_heard.failed, QStringList{"a message the host never sends: join"});
}

void TestPeerLinks::silent_host_fails_the_joiner()
{
    QTcpServer fake_host;
    QVERIFY(fake_host.listen(QHostAddress::LocalHost, 0));
    net::JoinLink joiner(joiner_game, net::Endpoint{"127.0.0.1", fake_host.serverPort()}, code, short_times());
    m_joiner_heard.listen_to(joiner);
    joiner.connect_now();
    RawPeer peer;
    QVERIFY(peer.accept_from(fake_host));
    QCOMPARE(peer.next()["m"], "hello");
    const QJsonObject failure = peer.next();
    QCOMPARE(failure["m"], "failure");
    QVERIFY(QTest::qWaitFor([this] { return m_joiner_heard.ended(); }, wait_ms));
    QCOMPARE(m_joiner_heard.join_failed, QStringList{failure["reason"].toString()});
    // Once failed it may try again.
    joiner.connect_now();
    RawPeer again;
    QVERIFY(again.accept_from(fake_host));
    QCOMPARE(again.next()["m"], "hello");
}

void TestPeerLinks::a_peer_that_stops_reading_is_dropped_data()
{
    // Whether the host goes on writing until its backlog is over the bound,
    // or stops once the system holds no more and waits.
    QTest::addColumn<bool>("flood");
    QTest::newRow("more than 256 KiB waiting") << true;
    QTest::newRow("none taken for the stall time") << false;
}

void TestPeerLinks::a_peer_that_stops_reading_is_dropped()
{
    QFETCH(bool, flood);
    start_host();
    RawPeer peer;
    QVERIFY(peer.connect_to(host_address(), m_host->port()));
    QVERIFY(peer.pair_as_joiner(code));
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired(); }, wait_ms));
    peer.stop_reading();
    QPointer<net::PeerConnection> host = host_end();
    QElapsedTimer stalled;
    // The system's buffers fill first; then what waits grows here.
    for (std::int64_t n = 0; n < 2'000'000 && host && host->paired(); ++n) {
        host->send(net::DigestCheck{n, 0x1234});
        if (n % 100 != 0)
            continue;
        // The peer still talks, so only its reading is missing.
        peer.send(QJsonObject{{"m", "ping"}});
        QTest::qWait(flood ? 0 : 5);
        if (!flood && host && host->unwritten_bytes() > 0) {
            stalled.start();
            break;
        }
    }
    for (int tick = 0; tick < 100 && !m_host_heard.ended(); ++tick) {
        peer.send(QJsonObject{{"m", "ping"}});
        QTest::qWait(50);
    }
    QVERIFY(m_host_heard.ended());
    QCOMPARE(m_host_heard.lost, QStringList{"the other game stopped reading"});
    if (!flood)
        QVERIFY(stalled.isValid() && stalled.elapsed() >= short_times().write_stall.count() * 9 / 10);
}

void TestPeerLinks::handshake_slots_data()
{
    // Pairings left open from `addresses` addresses, `each` from each
    // (127.0.0.2 on), then one more from `extra`: whether the first one
    // opened gives way.
    QTest::addColumn<int>("addresses");
    QTest::addColumn<int>("each");
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("oldest_gives_way");
    QTest::newRow("a second from one address") << 1 << 1 << 2 << false;
    QTest::newRow("a third from one address") << 1 << 2 << 2 << true;
    QTest::newRow("a third from another address") << 1 << 2 << 40 << false;
    QTest::newRow("a seventeenth in all") << 8 << 2 << 40 << true;
}

void TestPeerLinks::handshake_slots()
{
    QFETCH(int, addresses);
    QFETCH(int, each);
    QFETCH(int, extra);
    QFETCH(bool, oldest_gives_way);
    start_host(QHostAddress(QHostAddress::AnyIPv4));
    std::vector<std::unique_ptr<RawPeer>> open;
    for (int a = 0; a < addresses; ++a) {
        for (int i = 0; i < each; ++i) {
            open.push_back(std::make_unique<RawPeer>());
            QVERIFY(open.back()->connect_to(host_address(), m_host->port(), loopback(2 + a)));
            QVERIFY(open.back()->offer_and_stop(code));
            // Answered: each as far on as the others.
            QCOMPARE(open.back()->next(wait_ms)["m"].toString(), QString("answer"));
        }
    }
    RawPeer last;
    QVERIFY(last.connect_to(host_address(), m_host->port(), loopback(extra)));
    QVERIFY(last.offer_and_stop(code));
    // Given way at once, without a word, long before any pairing's time.
    const int soon = static_cast<int>(short_times().handshake.count() / 3);
    QCOMPARE(open.front()->closed_within(soon), oldest_gives_way);
    // Without a word: at most the host's answer came before.
    const QJsonObject said = open.front()->next(0);
    QVERIFY(said.isEmpty() || said["m"] == "answer");
    for (std::size_t i = 1; i < open.size(); ++i)
        QVERIFY(open[i]->connected());
    QVERIFY(last.connected());
    QVERIFY(m_host_heard.turned_away.isEmpty());
}

void TestPeerLinks::connections_that_say_nothing_give_way_first()
{
    start_host(QHostAddress(QHostAddress::AnyIPv4));
    // A joiner halfway through, then connections held open in silence.
    RawPeer joiner;
    QVERIFY(joiner.connect_to(host_address(), m_host->port(), loopback(2)));
    QVERIFY(joiner.offer_and_stop(code));
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int i = 0; i < 16; ++i) {
        silent.push_back(std::make_unique<RawPeer>());
        QVERIFY(silent.back()->connect_to(host_address(), m_host->port(), loopback(3 + i)));
        // Taken in by the host before the next.
        QVERIFY(!silent.back()->next(wait_ms).isEmpty());
    }
    // The seventeenth pushed out the oldest silent one, not the joiner.
    const int soon = static_cast<int>(short_times().handshake.count() / 3);
    QVERIFY(silent.front()->closed_within(soon));
    QVERIFY(joiner.connected());
    for (std::size_t i = 1; i < silent.size(); ++i)
        QVERIFY(silent[i]->connected());
}

void TestPeerLinks::an_address_waits_after_a_wrong_guess()
{
    start_host(QHostAddress(QHostAddress::AnyIPv4));
    RawPeer guesser;
    QVERIFY(guesser.connect_to(host_address(), m_host->port(), loopback(3)));
    QVERIFY(!guesser.pair_as_joiner("000000"));
    QVERIFY(QTest::qWaitFor([this] { return m_host_heard.wrong_codes.size() == 1; }, wait_ms));
    QElapsedTimer since;
    since.start();
    // At once from the same address, even with the right code: busy.
    RawPeer again;
    QVERIFY(again.connect_to(host_address(), m_host->port(), loopback(3)));
    QVERIFY(!again.pair_as_joiner(code));
    QVERIFY(again.last_step().busy);
    QCOMPARE(again.last_step().reason, "wait a moment before the next try");
    QVERIFY(again.closed_within());
    QVERIFY(since.elapsed() < short_times().after_wrong_guess.count());
    // Another address pairs meanwhile; the waiting one no sooner than its time.
    RawPeer other;
    QVERIFY(other.connect_to(host_address(), m_host->port(), loopback(4)));
    QVERIFY(!other.pair_as_joiner("111111"));
    QCOMPARE(other.last_step().reason, "wrong pairing code");
    QTest::qWait(static_cast<int>(short_times().after_wrong_guess.count()));
    RawPeer later;
    QVERIFY(later.connect_to(host_address(), m_host->port(), loopback(3)));
    QVERIFY(later.pair_as_joiner(code));
    // The busy refusal was no guess.
    QCOMPARE(m_host_heard.wrong_codes, (std::vector<int>{1, 2}));
}

void TestPeerLinks::offers_during_a_match_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("resume");
    // For a resume: the match it names, and whether with the match's key.
    QTest::addColumn<QString>("match");
    QTest::addColumn<bool>("right_key");
    QTest::addColumn<bool>("pairs");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("reason");
    const QString ours = QString::fromStdString(match_name);
    const QString other = QStringLiteral("fedcba9876543210fedcba9876543210");
    QTest::newRow("playing: a pair with the code")
        << false << false << QString() << false << false << true << "a match is on here: try later";
    QTest::newRow("playing: a resume with the key")
        << false << true << ours << true << false << true << "a match is on here: try later";
    QTest::newRow("paused: a pair with the code")
        << true << false << QString() << false << false << true << "the match is paused for its own player";
    QTest::newRow("paused: a resume of another match")
        << true << true << other << true << false << false << "the host plays another match";
    QTest::newRow("paused: a resume with another key")
        << true << true << ours << false << false << false << "the other game does not hold this match's key";
    QTest::newRow("paused: a resume with the key") << true << true << ours << true << true << false << QString();
}

void TestPeerLinks::offers_during_a_match()
{
    QFETCH(bool, paused);
    QFETCH(bool, resume);
    QFETCH(QString, match);
    QFETCH(bool, right_key);
    QFETCH(bool, pairs);
    QFETCH(bool, busy);
    QFETCH(QString, reason);
    if (paused) {
        pause();
        m_joiner->stop_trying();
    } else {
        pair();
        m_key = *joiner_end()->match_key();
    }
    net::LinkKey key = m_key;
    if (!right_key)
        key[0] ^= 1;
    RawPeer peer;
    QVERIFY(peer.connect_to(host_address(), m_host->port()));
    const bool paired = resume ? peer.resume_as_joiner(match.toStdString(), key) : peer.pair_as_joiner(code);
    QCOMPARE(paired, pairs);
    if (!pairs) {
        QCOMPARE(peer.last_step().busy, busy);
        QCOMPARE(QString::fromStdString(peer.last_step().reason), reason);
        QVERIFY(peer.closed_within());
    } else {
        QVERIFY(QTest::qWaitFor([this] { return m_host->paired(); }, wait_ms));
        QCOMPARE(host_end()->purpose(), net::Purpose::resume);
        // A resume keeps the match's key.
        QVERIFY(!host_end()->match_key().has_value());
    }
    // No refusal here is a wrong code, and none ends hosting.
    QVERIFY(m_host_heard.wrong_codes.empty());
    QVERIFY(m_host_heard.host_failed.isEmpty());
    QVERIFY(m_host->listening());
}

void TestPeerLinks::a_dropped_joiner_resumes_while_a_stranger_with_the_code_is_refused()
{
    pause();
    // Someone who saw the code tries to take red's seat.
    RawPeer stranger;
    QVERIFY(stranger.connect_to(host_address(), m_host->port()));
    QVERIFY(!stranger.pair_as_joiner(code));
    QVERIFY(stranger.last_step().busy);
    // The real joiner comes back with its key.
    m_joiner->connect_now();
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired() && m_joiner->paired(); }, wait_ms));
    QCOMPARE(host_end()->purpose(), net::Purpose::resume);
    QCOMPARE(joiner_end()->purpose(), net::Purpose::resume);
    QCOMPARE(m_host_heard.paired, 2);
    joiner_end()->send(net::Join{match_name, 4});
    QVERIFY(QTest::qWaitFor([this] { return !m_host_heard.received.empty(); }, wait_ms));
    QVERIFY((m_host_heard.received.back() == net::Message{net::Join{match_name, 4}}));
}

void TestPeerLinks::wrong_codes_during_a_pause_leave_the_resume_possible()
{
    pause();
    m_joiner->stop_trying();
    // The host's player drew a new code, and strangers guess at it.
    m_host->new_code("271828");
    for (int attempt = 1; attempt <= net::HostLink::max_wrong_codes + 1; ++attempt) {
        RawPeer guesser;
        QVERIFY(guesser.connect_to(host_address(), m_host->port(), loopback(20 + attempt)));
        QVERIFY(!guesser.pair_as_joiner("000000"));
        QCOMPARE(guesser.last_step().reason, "wrong pairing code");
    }
    QVERIFY(m_host_heard.wrong_codes.empty());
    QVERIFY(m_host_heard.host_failed.isEmpty());
    QVERIFY(m_host->listening());
    m_joiner->connect_now();
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired() && m_joiner->paired(); }, wait_ms));
    QCOMPARE(host_end()->purpose(), net::Purpose::resume);
}

void TestPeerLinks::a_new_code_gives_the_seat_to_whoever_pairs_with_it()
{
    pause();
    m_joiner->stop_trying();
    m_host->new_code("271828");
    // The old code no longer pairs.
    RawPeer old_code;
    QVERIFY(old_code.connect_to(host_address(), m_host->port(), loopback(5)));
    QVERIFY(!old_code.pair_as_joiner(code));
    QCOMPARE(old_code.last_step().reason, "wrong pairing code");
    RawPeer seat;
    QVERIFY(seat.connect_to(host_address(), m_host->port(), loopback(6)));
    QVERIFY(seat.pair_as_joiner("271828"));
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired(); }, wait_ms));
    QCOMPARE(host_end()->purpose(), net::Purpose::pair);
    // A new match key: the old joiner's no longer resumes.
    QVERIFY(host_end()->match_key() == seat.match_key());
    QVERIFY(seat.match_key() != m_key);
    host_end()->drop();
    QVERIFY(seat.closed_within());
    RawPeer old_joiner;
    QVERIFY(old_joiner.connect_to(host_address(), m_host->port(), loopback(7)));
    const bool resumed = old_joiner.resume_as_joiner(match_name, m_key);
    QVERIFY(!resumed);
    QCOMPARE(old_joiner.last_step().reason, "the other game does not hold this match's key");
    // And the code drawn is spent: a pair is busy again.
    RawPeer again;
    QVERIFY(again.connect_to(host_address(), m_host->port(), loopback(8)));
    QVERIFY(!again.pair_as_joiner("271828"));
    QVERIFY(again.last_step().busy);
}

void TestPeerLinks::a_busy_host_is_tried_again_then_given_up()
{
    pair();
    JoinHeard second;
    QElapsedTimer clock;
    clock.start();
    auto other = make_joiner(QStringLiteral("127.0.0.1"), code, second);
    QVERIFY(QTest::qWaitFor([&] { return !second.join_failed.isEmpty(); }, wait_ms));
    QVERIFY(clock.elapsed() >= short_times().come_back_within.count() * 9 / 10);
    // Told in words each time, tried again until the time was up.
    QVERIFY(second.busy.size() >= 3);
    for (const QString& words : second.busy)
        QCOMPARE(words, "the host is busy: trying again (a match is on here: try later)");
    QCOMPARE(second.join_failed, QStringList{"the host stayed busy: a match is on here: try later"});
    QVERIFY(m_host->paired() && m_joiner->paired());
    QVERIFY(!m_host_heard.ended());
}

void TestPeerLinks::a_pairing_that_begins_no_match_leaves_the_code_pairing()
{
    start_host();
    m_joiner = make_joiner(QStringLiteral("127.0.0.1"), code, m_joiner_heard);
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired(); }, wait_ms));
    // Ended before any match began: nothing is paused for this joiner.
    host_end()->fail("this host plays no match to resume");
    QVERIFY(!m_host->match_held());
    JoinHeard next;
    auto joiner = make_joiner(QStringLiteral("127.0.0.1"), code, next);
    QVERIFY(QTest::qWaitFor([&] { return m_host->paired() && joiner->paired(); }, wait_ms));
    QVERIFY(next.busy.isEmpty());
}

void TestPeerLinks::the_joiner_pairs_while_a_thousand_connections_are_held_open()
{
    start_host();
    HeldConnections held(m_host->port(), 1000);
    QCOMPARE(held.size(), std::size_t(1000));
    QTest::qWait(200);
    QElapsedTimer clock;
    clock.start();
    m_joiner = make_joiner(QStringLiteral("127.0.0.1"), code, m_joiner_heard);
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired() && m_joiner->paired(); }, wait_ms));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

void TestPeerLinks::joiner_gives_up_on_a_host_that_never_answers()
{
    DeafListener deaf;
    QVERIFY(deaf.port() != 0);
    // Fill the one place in the queue, then nothing answers.
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    for (int i = 0; i < 2; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, deaf.port());
        fillers.back()->waitForConnected(200);
    }
    net::JoinLink joiner(joiner_game, net::Endpoint{"127.0.0.1", deaf.port()}, code, short_times());
    m_joiner_heard.listen_to(joiner);
    QElapsedTimer clock;
    clock.start();
    joiner.connect_now();
    QVERIFY(QTest::qWaitFor([this] { return m_joiner_heard.ended(); }, wait_ms));
    QCOMPARE(m_joiner_heard.join_failed,
             QStringList{"could not reach 127.0.0.1:" + QString::number(deaf.port()) + ": no answer"});
    QVERIFY(clock.elapsed() >= short_times().connect_within.count() * 9 / 10);
}

void TestPeerLinks::joiner_without_host_fails_in_words()
{
    const quint16 port = free_port();
    net::JoinLink joiner(joiner_game, net::Endpoint{"127.0.0.1", port}, code, short_times());
    m_joiner_heard.listen_to(joiner);
    joiner.connect_now();
    QVERIFY(QTest::qWaitFor([this] { return m_joiner_heard.ended(); }, wait_ms));
    QCOMPARE(m_joiner_heard.join_failed,
             QStringList{"could not reach 127.0.0.1:" + QString::number(port) + ": nobody is hosting there"});
    QVERIFY(!joiner.paired());
}

// These tests show no windows, so they run without a display.
QTEST_GUILESS_MAIN(TestPeerLinks)
#include "test_peer_links.moc"
