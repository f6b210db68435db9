// The sessions of network play over loopback: two links pairing, messages
// both ways, and every way a peer can go wrong, with short times so no
// test waits for the game's real ones. Ports are the system's choice.

#include "net/host_link.h"
#include "net/join_link.h"

#include "raw_peer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using test_support::RawPeer;

namespace {

constexpr int wait_ms = 5000;
const std::string code = "314159";
// Both games match in version and core, so a refusal in a test comes from what that test changes.
const net::Identity host_game{"1.0.0", "0123456789abcdef"};
const net::Identity joiner_game{"1.0.0", "0123456789abcdef"};

// The times keep their order: several pings of 100 ms fit into the 600 ms that lose a link, and
// the longest, 2000 ms, stays well under wait_ms. A test that waits for one of them to run out
// therefore fails only if the link does nothing.
net::LinkTimes short_times()
{
    net::LinkTimes times;
    times.handshake = 1000ms;
    times.ping_after = 100ms;
    times.lost_after = 600ms;
    times.listen_again_for = 800ms;
    times.connect_within = 2000ms;
    times.closing = 200ms;
    return times;
}

// Everything a link said, in order.
struct Heard {
    int paired = 0;
    std::vector<net::Message> received;
    QStringList lost;
    int left = 0;
    QStringList failed;
    std::vector<int> wrong_codes;
    QStringList turned_away;
    int gave_up = 0;

    void listen_to(net::PeerLink& link)
    {
        QObject::connect(&link, &net::PeerLink::paired_now, [this] { ++paired; });
        QObject::connect(&link, &net::PeerLink::received, [this](const net::Message& m) { received.push_back(m); });
        QObject::connect(&link, &net::PeerLink::lost, [this](const QString& w) { lost << w; });
        QObject::connect(&link, &net::PeerLink::left, [this] { ++left; });
        QObject::connect(&link, &net::PeerLink::failed, [this](const QString& r) { failed << r; });
    }
    // The host's own signals on top of the shared ones. Turned-away peers are kept apart from
    // failures, because a host goes on listening after them.
    void listen_to(net::HostLink& link)
    {
        // The cast picks the other overload; without it this one would call itself without end.
        listen_to(static_cast<net::PeerLink&>(link));
        QObject::connect(&link, &net::HostLink::wrong_code, [this](int count) { wrong_codes.push_back(count); });
        QObject::connect(&link, &net::HostLink::turned_away, [this](const QString& r) { turned_away << r; });
        QObject::connect(&link, &net::HostLink::gave_up, [this] { ++gave_up; });
    }
    // Wrong codes, turned-away peers and giving up are not counted: this tells whether a link was
    // lost, left or failed.
    [[nodiscard]] bool ended() const { return !lost.isEmpty() || left > 0 || !failed.isEmpty(); }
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

} // namespace

// Both links live in this thread, so nothing moves between them until a test waits with the event
// loop running. Checks placed right after a call therefore see what the call did by itself, and
// checks after a wait see what came over the wire.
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
    void fail_names_its_reason_on_both_ends();
    void bye_is_left_on_the_other_end();
    void leave_while_hosting_stops_listening();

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
    void bad_lines_fail_the_host_data();
    void bad_lines_fail_the_host();
    void host_message_to_the_joiner_is_accepted_and_a_joiner_one_fails_it();

    void silent_host_fails_the_joiner();

    // Hosting.
    void second_connection_while_paired_is_refused();
    void fifth_handshake_is_closed_at_once_and_the_joiner_still_pairs();
    void lost_link_is_paired_again_with_the_same_code();
    void listen_again_gives_up_after_its_time();
    void joiner_gives_up_on_a_host_that_never_answers();
    void joiner_without_host_fails_in_words();

private:
    void start_host(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    [[nodiscard]] std::unique_ptr<net::JoinLink> make_joiner(const QString& host, const std::string& with_code,
                                                             Heard& heard, const net::Identity& me = joiner_game);
    // Host and joiner paired over IPv4.
    void pair();
    [[nodiscard]] QHostAddress host_address() const { return QHostAddress(QHostAddress::LocalHost); }

    std::unique_ptr<net::HostLink> m_host;
    std::unique_ptr<net::JoinLink> m_joiner;
    Heard m_host_heard;
    Heard m_joiner_heard;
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
                                                          Heard& heard, const net::Identity& me)
{
    // Needs start_host() first, for the port. Some tests call this after the host has stopped
    // listening, to be refused at the same port.
    auto joiner = std::make_unique<net::JoinLink>(me, net::Endpoint{host, m_host->port()}, with_code, short_times());
    heard.listen_to(*joiner);
    // Last, so that a failure reported during the call is heard too.
    joiner->connect_now();
    return joiner;
}

void TestPeerLinks::pair()
{
    start_host();
    m_joiner = make_joiner(QStringLiteral("127.0.0.1"), code, m_joiner_heard);
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired() && m_joiner->paired(); }, wait_ms));
    // The state alone would not show a signal sent twice, so the counts are checked as well.
    QCOMPARE(m_host_heard.paired, 1);
    QCOMPARE(m_joiner_heard.paired, 1);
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
    // Paired, the host no longer listens.
    QVERIFY(!m_host->listening());
    QVERIFY(!m_host_heard.ended());
    QVERIFY(!m_joiner_heard.ended());
}

void TestPeerLinks::messages_go_both_ways_in_order()
{
    pair();
    const game::ShotFired green_shot{game::Side::green, "45", "50"};
    // The entries are text as typed: the two leading blanks and "1e2" must arrive unchanged, not
    // turned into 60 and 100.
    const game::ShotFired red_shot{game::Side::red, "  60", "1e2"};
    const std::vector<net::Message> from_joiner{
        net::Join{"", 0},
        net::Propose{2, red_shot},
        net::DigestCheck{2, 0x2000},
        net::Propose{3, game::NewGame{}},
    };
    const std::vector<net::Message> from_host{
        net::Start{"0123456789abcdef0123456789abcdef", 0},
        net::Numbered{0, game::MatchBegins{}},
        net::Numbered{1, green_shot},
        net::DigestCheck{1, 0x1000},
        net::Numbered{2, red_shot},
        net::Stale{3},
    };
    // Interleaved, so both directions carry lines at once.
    for (std::size_t i = 0; i < from_host.size(); ++i) {
        m_host->send(from_host[i]);
        // The host sends six messages and the joiner four, so the last two turns carry one
        // direction only.
        if (i < from_joiner.size())
            m_joiner->send(from_joiner[i]);
    }
    // The wait goes by the counts; the comparisons below then check content and order.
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
    // One character over the limit, the shortest entry that cannot travel.
    const std::string too_long(net::max_entry_text + 1, '4');
    m_host->send(net::Numbered{0, game::ShotFired{game::Side::green, too_long, "50"}});
    // No wait: the sender must find the fault itself, inside send(), before the shot goes out.
    QCOMPARE(m_host_heard.failed.size(), 1);
    QVERIFY(QTest::qWaitFor([this] { return m_joiner_heard.ended(); }, wait_ms));
    // The joiner fails too, and in the same words, although the shot itself does not reach it.
    QCOMPARE(m_joiner_heard.failed, m_host_heard.failed);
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

void TestPeerLinks::fail_names_its_reason_on_both_ends()
{
    pair();
    m_host->fail("out of step at shot 3");
    // The side that fails hears its own signal at once; the other needs the wire.
    QCOMPARE(m_host_heard.failed, QStringList{"out of step at shot 3"});
    QVERIFY(!m_host->paired());
    QVERIFY(QTest::qWaitFor([this] { return m_joiner_heard.ended(); }, wait_ms));
    QCOMPARE(m_joiner_heard.failed, QStringList{"out of step at shot 3"});
    // The joiner must read the failure message before it sees the connection close, or it would
    // report a lost link.
    QVERIFY(m_joiner_heard.lost.isEmpty());
    // Once failed, sending is dropped, not an error.
    m_host->send(net::Stale{1});
}

void TestPeerLinks::bye_is_left_on_the_other_end()
{
    pair();
    m_joiner->leave();
    QVERIFY(!m_joiner->paired());
    QVERIFY(QTest::qWaitFor([this] { return m_host_heard.ended(); }, wait_ms));
    QCOMPARE(m_host_heard.left, 1);
    // A connection that closes without a bye counts as lost, so an empty list shows that the bye
    // was read first.
    QVERIFY(m_host_heard.lost.isEmpty());
    QVERIFY(m_host_heard.failed.isEmpty());
    // Nothing more happens on the side that left.
    QTest::qWait(100);
    QVERIFY(!m_joiner_heard.ended());
}

void TestPeerLinks::leave_while_hosting_stops_listening()
{
    start_host();
    // A peer halfway through its handshake: leave() must close it as well as the listener.
    RawPeer pairing;
    QVERIFY(pairing.connect_to(host_address(), m_host->port()));
    // The hello shows that the host has taken the connection. Without this wait leave() might come
    // before there was a handshake to end.
    QCOMPARE(pairing.next()["m"], "hello");
    m_host->leave();
    QVERIFY(!m_host->listening());
    QVERIFY(pairing.closed_within());
    m_joiner = make_joiner(QStringLiteral("127.0.0.1"), code, m_joiner_heard);
    QVERIFY(QTest::qWaitFor([this] { return m_joiner_heard.ended(); }, wait_ms));
    // The words start with the address and the port, which differs from run to run, so only the
    // ending is compared.
    QVERIFY(m_joiner_heard.failed.front().endsWith("nobody is hosting there"));
    // Leaving is the host's own doing and is not reported back to it.
    QVERIFY(!m_host_heard.ended());
}

void TestPeerLinks::wrong_code_is_told_to_both()
{
    start_host();
    m_joiner = make_joiner(QStringLiteral("127.0.0.1"), "271828", m_joiner_heard);
    QVERIFY(QTest::qWaitFor([this] { return !m_joiner_heard.failed.isEmpty(); }, wait_ms));
    QCOMPARE(m_joiner_heard.failed, QStringList{"wrong pairing code"});
    // A wait of its own: the two sides learn of the wrong code at different moments.
    QVERIFY(QTest::qWaitFor([this] { return !m_host_heard.turned_away.isEmpty(); }, wait_ms));
    QCOMPARE(m_host_heard.turned_away, QStringList{"wrong pairing code"});
    QCOMPARE(m_host_heard.wrong_codes, std::vector<int>{1});
    // One wrong code: still hosting, and the right one pairs.
    QVERIFY(m_host->listening());
    QVERIFY(m_host_heard.failed.isEmpty());
    // Declared before its joiner, so the record outlives the link that reports into it.
    Heard second;
    auto joiner = make_joiner(QStringLiteral("127.0.0.1"), code, second);
    QVERIFY(QTest::qWaitFor([&] { return m_host->paired() && joiner->paired(); }, wait_ms));
}

void TestPeerLinks::five_wrong_codes_stop_hosting()
{
    start_host();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        Heard heard;
        auto joiner = make_joiner(QStringLiteral("127.0.0.1"), "000000", heard);
        QVERIFY(QTest::qWaitFor([&] { return !heard.failed.isEmpty(); }, wait_ms));
        QCOMPARE(heard.failed, QStringList{"wrong pairing code"});
        // The joiner may hear of its failure before the host has signalled, so the host's count is
        // waited for separately.
        QVERIFY(QTest::qWaitFor([&] { return m_host_heard.wrong_codes.size() == std::size_t(attempt); }, wait_ms));
        QCOMPARE(m_host_heard.wrong_codes.back(), attempt);
        // Still listening after attempts 1 to 4, closed after the fifth.
        QCOMPARE(m_host->listening(), attempt < 5);
    }
    QCOMPARE(m_host_heard.failed, QStringList{"five wrong pairing codes: no longer hosting"});
    // Not even the right code gets in now.
    QString error;
    // The stop is lasting: the same object refuses to listen again, so the count of five cannot be
    // started over by another listen().
    QVERIFY(!m_host->listen(error));
    Heard late;
    auto joiner = make_joiner(QStringLiteral("127.0.0.1"), code, late);
    QVERIFY(QTest::qWaitFor([&] { return !late.failed.isEmpty(); }, wait_ms));
    QVERIFY(!m_host->paired());
}

void TestPeerLinks::other_core_is_refused_naming_both_versions()
{
    start_host();
    // The code is the right one, so the refusal can come only from what the two games say of
    // themselves.
    m_joiner = make_joiner(QStringLiteral("127.0.0.1"), code, m_joiner_heard, net::Identity{"0.9.0", "fedcba9876543210"});
    QVERIFY(QTest::qWaitFor([this] { return !m_joiner_heard.failed.isEmpty() && !m_host_heard.turned_away.isEmpty(); },
                            wait_ms));
    // Each side names the other game first.
    QCOMPARE(m_host_heard.turned_away,
             QStringList{"the other game is version 0.9.0 (protocol 1, core fedcba9876543210); "
                         "this one is version 1.0.0 (protocol 1, core 0123456789abcdef)"});
    QCOMPARE(m_joiner_heard.failed,
             QStringList{"the other game is version 1.0.0 (protocol 1, core 0123456789abcdef); "
                         "this one is version 0.9.0 (protocol 1, core fedcba9876543210)"});
    // A game that does not match is not a guess at the code, so it does not count towards the five
    // that stop the hosting.
    QVERIFY(m_host_heard.wrong_codes.empty());
    QVERIFY(m_host->listening());
}

void TestPeerLinks::other_protocol_is_refused_naming_both()
{
    start_host();
    RawPeer peer;
    QVERIFY(peer.connect_to(host_address(), m_host->port()));
    // Protocol 2 with the same core: the protocol number alone must be enough for a refusal.
    peer.send_hello(QStringLiteral("joiner"), 2);
    const QString words = "the other game is version 0.9.0 (protocol 2, core 0123456789abcdef); "
                          "this one is version 1.0.0 (protocol 1, core 0123456789abcdef)";
    // The host's own hello comes first even for a peer it refuses, so the other game can name both
    // versions too.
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
    // A byte every tenth of the silence allowed, for five times that
    // silence, never makes a line: the host gives up while it still drips.
    const int drip_ms = static_cast<int>(short_times().lost_after.count() / 10);
    QElapsedTimer clock;
    clock.start();
    // The start of a message, and blanks may follow at this point in JSON. With at most 68 bytes
    // in all it stays far under the line limit, so only the missing end can be the reason to give
    // up.
    peer.send_raw(R"({"m":"digest","n":)");
    for (int drop = 0; drop < 50 && !m_host_heard.ended(); ++drop) {
        peer.send_raw(" ");
        QTest::qWait(drip_ms);
    }
    QVERIFY(m_host_heard.ended());
    QCOMPARE(m_host_heard.lost.size(), 1);
    // Not before 540 ms: the drip must not make the host give up early either.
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
    // Garbage keeps coming after the first bad line; the host's failure
    // must not be cut off by a reset.
    const QByteArray garbage = QByteArray("not JSON\n").repeated(1000);
    for (int chunk = 0; chunk < 20; ++chunk) {
        peer.send_raw(garbage);
        QTest::qWait(5);
    }
    // The host may have pinged before the garbage came, so pings are passed over.
    const QJsonObject failure = peer.next_not_ping();
    QCOMPARE(failure["m"], "failure");
    QCOMPARE(m_host_heard.failed, QStringList{failure["reason"].toString()});
    QVERIFY(peer.closed_within());
}

void TestPeerLinks::bad_lines_fail_the_host_data()
{
    QTest::addColumn<bool>("paired_first");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QString too_long = QStringLiteral("a line longer than 4096 bytes");
    QTest::newRow("a line over 4 KiB") << true << QByteArray(5000, 'x') + '\n' << too_long;
    // No newline comes, so the host must refuse at the 4096th byte and not wait for an end.
    QTest::newRow("4 KiB and no end yet") << true << QByteArray(4096, ' ') << too_long;
    // The limit holds before the code is proven, so a stranger cannot make the host store a long
    // line.
    QTest::newRow("a line over 4 KiB in the handshake") << false << QByteArray(5000, 'x') + '\n' << too_long;
    // An empty reason means that the wording is left open; the test then asks only that some
    // reason is given.
    QTest::newRow("garbage") << true << QByteArray("\x01\x02 no JSON here\n") << QString();
    QTest::newRow("not an object") << true << QByteArray("[1,2,3]\n") << QString();
    QTest::newRow("unknown message") << true << QByteArray(R"({"m":"teleport"})" "\n") << QString();
    // A well-formed message, but from the wrong side: it must be refused for its direction, not
    // for its shape.
    QTest::newRow("a message the joiner never sends")
        << true << QByteArray(R"({"m":"start","match":"0123456789abcdef0123456789abcdef","from":0})" "\n")
        << QStringLiteral("a message the joiner never sends: start");
    QTest::newRow("an input from the joiner")
        << true << QByteArray(R"({"m":"input","n":0,"input":{"event":"begin"}})" "\n")
        << QStringLiteral("a message the joiner never sends: input");
    QTest::newRow("a hello after pairing")
        << true
        << QByteArray(R"({"m":"hello","protocol":1,"role":"joiner","version":"1","core":"0123456789abcdef",)"
                      R"("nonce":"0123456789abcdef0123456789abcdef"})" "\n")
        << QStringLiteral("a handshake message after pairing: hello");
    // The host is still waiting for the joiner's hello, so this proof comes one step too early.
    QTest::newRow("a prove out of place") << false << QByteArray(R"({"m":"prove","mac":"00"})" "\n") << QString();
}

void TestPeerLinks::bad_lines_fail_the_host()
{
    QFETCH(bool, paired_first);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    start_host();
    RawPeer peer;
    QVERIFY(peer.connect_to(host_address(), m_host->port()));
    if (paired_first) {
        QVERIFY(peer.pair_as_joiner(code));
        QVERIFY(QTest::qWaitFor([this] { return m_host->paired(); }, wait_ms));
    } else {
        // The hello shows that the handshake has begun before the bad bytes go out.
        QCOMPARE(peer.next()["m"], "hello");
    }
    peer.send_raw(bytes);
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
    // The fake host reads the joiner's hello and then says nothing, so the joiner's own handshake
    // time has to end it.
    QCOMPARE(peer.next()["m"], "hello");
    const QJsonObject failure = peer.next();
    QCOMPARE(failure["m"], "failure");
    QVERIFY(QTest::qWaitFor([this] { return m_joiner_heard.ended(); }, wait_ms));
    QCOMPARE(m_joiner_heard.failed, QStringList{failure["reason"].toString()});
    // Once failed it may try again.
    joiner.connect_now();
    RawPeer again;
    QVERIFY(again.accept_from(fake_host));
    QCOMPARE(again.next()["m"], "hello");
}

void TestPeerLinks::second_connection_while_paired_is_refused()
{
    pair();
    Heard second;
    // Even with the right code: a paired host no longer listens, so the system refuses the
    // connection before any handshake.
    auto intruder = make_joiner(QStringLiteral("127.0.0.1"), code, second);
    QVERIFY(QTest::qWaitFor([&] { return !second.failed.isEmpty(); }, wait_ms));
    QCOMPARE(second.failed.front(),
             "could not reach 127.0.0.1:" + QString::number(m_host->port()) + ": nobody is hosting there");
    // The pair goes on.
    m_joiner->send(net::DigestCheck{0, 42});
    QVERIFY(QTest::qWaitFor([this] { return !m_host_heard.received.empty(); }, wait_ms));
    // The extra brackets are needed: the comma inside the braces would otherwise split the macro's
    // argument in two.
    QVERIFY((m_host_heard.received.front() == net::Message{net::DigestCheck{0, 42}}));
    QVERIFY(m_host->paired() && m_joiner->paired());
    QVERIFY(!m_host_heard.ended());
}

void TestPeerLinks::fifth_handshake_is_closed_at_once_and_the_joiner_still_pairs()
{
    start_host();
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int i = 0; i < net::HostLink::max_handshakes; ++i) {
        silent.push_back(std::make_unique<RawPeer>());
        QVERIFY(silent.back()->connect_to(host_address(), m_host->port()));
        // Reading the hello proves that this handshake holds its place before the next peer
        // connects.
        QCOMPARE(silent.back()->next()["m"], "hello");
    }
    RawPeer fifth;
    QVERIFY(fifth.connect_to(host_address(), m_host->port()));
    // Closed without a hello, long before any handshake time runs out.
    QVERIFY(fifth.closed_within(static_cast<int>(short_times().handshake.count() / 2)));
    // With 0 ms this looks only at what closed_within() drained, and finds no whole line there.
    QVERIFY(fifth.next(0).isEmpty());

    // One of the four hangs up; the joiner takes its place and wins.
    silent.front()->close();
    // The place is free only once the host has noticed the hang-up. A joiner connecting before
    // that could be closed as the fifth.
    QVERIFY(QTest::qWaitFor([this] { return m_host_heard.turned_away.size() == 1; }, wait_ms));
    m_joiner = make_joiner(QStringLiteral("127.0.0.1"), code, m_joiner_heard);
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired() && m_joiner->paired(); }, wait_ms));
    // From 1, because the first peer hung up by itself.
    for (std::size_t i = 1; i < silent.size(); ++i)
        QVERIFY(silent[i]->closed_within());
    QVERIFY(!m_host->listening());
}

void TestPeerLinks::lost_link_is_paired_again_with_the_same_code()
{
    pair();
    // The joiner's game dies: no bye, the connection just closes.
    m_joiner.reset();
    QVERIFY(QTest::qWaitFor([this] { return m_host_heard.ended(); }, wait_ms));
    // The words tell this apart from a bye, which would have counted as left.
    QCOMPARE(m_host_heard.lost, QStringList{"the connection closed"});
    QVERIFY(!m_host->listening());

    // The same host object listens again, and its code and port stay as they were.
    m_host->listen_again();
    QVERIFY(m_host->listening());
    Heard again;
    m_joiner = make_joiner(QStringLiteral("127.0.0.1"), code, again);
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired() && m_joiner->paired(); }, wait_ms));
    QCOMPARE(m_host_heard.paired, 2);
    QVERIFY(!m_host->listening());
    // Paired again before its time ran out: it does not give up later.
    QTest::qWait(static_cast<int>(short_times().listen_again_for.count()) + 200);
    QCOMPARE(m_host_heard.gave_up, 0);
    QVERIFY(m_host->paired());

    // The host goes away: the joiner loses the link and reconnects once
    // the host listens again.
    m_host->stop();
    QVERIFY(QTest::qWaitFor([&] { return again.ended(); }, wait_ms));
    QCOMPARE(again.lost, QStringList{"the connection closed"});
    m_host->listen_again();
    // The joiner keeps the address and port it was made with, so this works only if the host is
    // back on the same port.
    m_joiner->connect_now();
    QVERIFY(QTest::qWaitFor([this] { return m_host->paired() && m_joiner->paired(); }, wait_ms));
    QCOMPARE(again.paired, 2);
}

void TestPeerLinks::listen_again_gives_up_after_its_time()
{
    pair();
    m_joiner.reset();
    QVERIFY(QTest::qWaitFor([this] { return m_host_heard.ended(); }, wait_ms));
    m_host->listen_again();
    // After 800 ms without a joiner; nobody connects here.
    QVERIFY(QTest::qWaitFor([this] { return m_host_heard.gave_up == 1; }, wait_ms));
    QVERIFY(!m_host->listening());
}

void TestPeerLinks::joiner_gives_up_on_a_host_that_never_answers()
{
    DeafListener deaf;
    QVERIFY(deaf.port() != 0);
    // Fill the one place in the queue, then nothing answers.
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    // The first filler takes the one place, the second finds it full. Its wait is expected to run
    // out after 200 ms, so the result is not looked at.
    for (int i = 0; i < 2; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, deaf.port());
        fillers.back()->waitForConnected(200);
    }
    // A local link, as no host object exists here and make_joiner() would ask one for its port.
    net::JoinLink joiner(joiner_game, net::Endpoint{"127.0.0.1", deaf.port()}, code, short_times());
    m_joiner_heard.listen_to(joiner);
    QElapsedTimer clock;
    clock.start();
    joiner.connect_now();
    QVERIFY(QTest::qWaitFor([this] { return m_joiner_heard.ended(); }, wait_ms));
    // "no answer", not "nobody is hosting there": a silent machine is told apart from one that
    // refuses.
    QCOMPARE(m_joiner_heard.failed,
             QStringList{"could not reach 127.0.0.1:" + QString::number(deaf.port()) + ": no answer"});
    // At least 1800 of the 2000 ms, so the joiner did not give up on some earlier error.
    QVERIFY(clock.elapsed() >= short_times().connect_within.count() * 9 / 10);
}

void TestPeerLinks::joiner_without_host_fails_in_words()
{
    const quint16 port = free_port();
    net::JoinLink joiner(joiner_game, net::Endpoint{"127.0.0.1", port}, code, short_times());
    m_joiner_heard.listen_to(joiner);
    joiner.connect_now();
    // A refused connection is reported through the same signal as other failures, with the address
    // the player gave in the words.
    QVERIFY(QTest::qWaitFor([this] { return m_joiner_heard.ended(); }, wait_ms));
    QCOMPARE(m_joiner_heard.failed,
             QStringList{"could not reach 127.0.0.1:" + QString::number(port) + ": nobody is hosting there"});
    QVERIFY(!joiner.paired());
}

// These tests show no windows, so they run without a display.
QTEST_GUILESS_MAIN(TestPeerLinks)
#include "test_peer_links.moc"
