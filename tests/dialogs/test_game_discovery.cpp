// Games on the local network: the host's game published with the avahi
// daemon, and found and listed by a browse, against a stand-in daemon on a
// bus of the test's own; and nothing at all, and nothing said, where no
// bus or no daemon answers.

#include "fake_avahi.h"
#include "private_bus.h"

#include "net/found_games.h"
#include "net/game_browser.h"
#include "net/game_discovery.h"
#include "net/game_publisher.h"
#include "ui/connect_dialog.h"

#include "assets/assets.h"

#include <QDBusConnection>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using Changes = QList<std::optional<net::ListChange>>;

// init() and cleanup() run around each test, so every test has a bus of its own and sees no
// service, name or connection left by another.
class TestGameDiscovery final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void publishes_the_game();
    void takes_the_next_name_where_it_is_taken();
    void takes_the_next_name_on_a_later_collision();
    void withdrawn_before_the_daemon_answers();
    void lists_games_found_before_and_after_the_browse_starts();
    void lists_a_game_once_with_its_ipv4_address();
    void ignores_signals_from_others();
    void connect_dialog_lists_what_is_found();
    void nothing_without_a_daemon();
    void nothing_without_a_bus();
    void service_name_fits_a_dns_label();

private:
    QDBusConnection game_bus();

    std::unique_ptr<test::PrivateBus> m_bus;
    // Names of the connections game_bus() opened in the running test, kept for cleanup() to close.
    QStringList m_connections;
};

namespace {

constexpr int wait_ms = 5000;
// Long enough for a daemon on the same machine to answer several times.
constexpr int quiet_ms = 300;

// Every message Qt prints while a test's dial is set.
QStringList* printed = nullptr;
// A Qt message handler is a plain function without user data, so it reaches the list through the
// global pointer. With no list set, the message is dropped.
void keep_message(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (printed)
        printed->append(text);
}

// While one of these lives, Qt's messages land in its list instead of on the console. Use one at a
// time: the end of any of them clears the shared pointer.
class PrintedMessages {
public:
    PrintedMessages()
    {
        // The pointer is set before the handler goes in, and cleared after it comes out, so no
        // message in between finds the handler without a list.
        printed = &m_messages;
        m_previous = qInstallMessageHandler(keep_message);
    }
    ~PrintedMessages()
    {
        qInstallMessageHandler(m_previous);
        printed = nullptr;
    }
    const QStringList& messages() const { return m_messages; }

private:
    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
};

// Asked from the system and not assumed to be 1, because a test expects this index to come back as
// the scope "%lo" in an address.
int loopback_index()
{
    return QNetworkInterface::interfaceIndexFromName(QStringLiteral("lo"));
}

// The protocol is Avahi's number, 0 for IPv4 and 1 for IPv6, and has to suit the address given.
test::FakeService service(const char* name, int protocol, const char* address, quint16 port = 2211)
{
    return {loopback_index(), protocol, QString::fromLatin1(name), QString::fromLatin1(address), port};
}

} // namespace

void TestGameDiscovery::initTestCase()
{
    assets::init();
}

void TestGameDiscovery::init()
{
    m_bus = std::make_unique<test::PrivateBus>();
    // An empty address is how PrivateBus reports that it could not start. The tests are then
    // skipped, not failed, as the machine lacks what they need.
    if (m_bus->address().isEmpty())
        QSKIP("dbus-daemon cannot run here");
}

void TestGameDiscovery::cleanup()
{
    // Emptying the list lets the next test count from game-0 again. The connections are closed
    // before the daemon they lead to is stopped.
    for (const QString& name : std::exchange(m_connections, {}))
        QDBusConnection::disconnectFromBus(name);
    m_bus.reset();
}

// Opens a new connection on each call, named game-0, game-1 and so on. The names must differ,
// since Qt hands back the existing connection for a name it knows; this way a publisher and a
// browser are separate clients.
QDBusConnection TestGameDiscovery::game_bus()
{
    const QString name = QStringLiteral("game-%1").arg(m_connections.size());
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_bus->address(), name);
}

void TestGameDiscovery::publishes_the_game()
{
    test::FakeAvahi avahi(m_bus->address());
    QVERIFY(avahi.ready());
    net::GamePublisher publisher(game_bus(), nullptr);
    QSignalSpy published(&publisher, &net::GamePublisher::published);

    publisher.publish(2300, "Zwack Pliff on test-box");
    // The answers of the daemon arrive through the event loop, which this macro keeps running
    // until the count fits or the time is up.
    QTRY_COMPARE_WITH_TIMEOUT(published.count(), 1, wait_ms);
    QCOMPARE(published.at(0).at(0).toString(), QString("Zwack Pliff on test-box"));
    QCOMPARE(avahi.added.size(), 1);
    const QList<QVariant>& a = avahi.added.at(0).arguments;
    QCOMPARE(a.size(), 9);
    // Interface and protocol: -1 is Avahi's "any", so the game is offered on all networks, over
    // IPv4 and IPv6 alike.
    QCOMPARE(a[0].toInt(), -1);
    QCOMPARE(a[1].toInt(), -1);
    QCOMPARE(a[2].toUInt(), 0u);
    QCOMPARE(a[3].toString(), QString("Zwack Pliff on test-box"));
    QCOMPARE(a[4].toString(), QString("_zwackpliff._tcp"));
    QCOMPARE(a[5].toString(), QString());
    QCOMPARE(a[6].toString(), QString());
    QCOMPARE(a[7].value<ushort>(), ushort(2300));
    const QString group = avahi.added.at(0).group;
    // The order is fixed by Avahi: a service is added to an existing group, and nothing is
    // announced before the commit.
    QCOMPARE(avahi.calls, QStringList({"EntryGroupNew", "AddService " + group, "Commit " + group}));
    // As the daemon declares them: it refuses any other.
    QCOMPARE(avahi.signatures.value("EntryGroupNew"), QString());
    // Two ints, an unsigned flag word, four strings, a 16-bit port and a list of byte arrays make
    // the nine arguments. A port sent as int would put i in place of q.
    QCOMPARE(avahi.signatures.value("AddService"), QString("iiussssqaay"));
    QCOMPARE(avahi.signatures.value("Commit"), QString());

    publisher.withdraw();
    QTRY_COMPARE_WITH_TIMEOUT(avahi.calls.last(), "Free " + group, wait_ms);
}

void TestGameDiscovery::takes_the_next_name_where_it_is_taken()
{
    test::FakeAvahi avahi(m_bus->address());
    QVERIFY(avahi.ready());
    avahi.taken = {"Zwack Pliff on box", "Zwack Pliff on box #2"};
    net::GamePublisher publisher(game_bus(), nullptr);
    QSignalSpy published(&publisher, &net::GamePublisher::published);

    publisher.publish(2211, "Zwack Pliff on box");
    QTRY_COMPARE_WITH_TIMEOUT(published.count(), 1, wait_ms);
    QCOMPARE(published.at(0).at(0).toString(), QString("Zwack Pliff on box #3"));
    // The plain name, "#2" and "#3" were each tried once; the signal came only for the one that
    // was accepted.
    QCOMPARE(avahi.added.size(), 3);
}

void TestGameDiscovery::takes_the_next_name_on_a_later_collision()
{
    test::FakeAvahi avahi(m_bus->address());
    QVERIFY(avahi.ready());
    net::GamePublisher publisher(game_bus(), nullptr);
    QSignalSpy published(&publisher, &net::GamePublisher::published);
    publisher.publish(2211, "Zwack Pliff on box");
    QTRY_COMPARE_WITH_TIMEOUT(published.count(), 1, wait_ms);

    const QString group = avahi.added.at(0).group;
    avahi.collide(group);
    QTRY_COMPARE_WITH_TIMEOUT(published.count(), 2, wait_ms);
    QCOMPARE(published.at(1).at(0).toString(), QString("Zwack Pliff on box #2"));
    // mid(3) skips the three calls of the first publication. The group is reset and used again, so
    // there is no second EntryGroupNew.
    QCOMPARE(avahi.calls.mid(3), QStringList({"Reset " + group, "AddService " + group, "Commit " + group}));
}

void TestGameDiscovery::withdrawn_before_the_daemon_answers()
{
    test::FakeAvahi avahi(m_bus->address());
    QVERIFY(avahi.ready());
    net::GamePublisher publisher(game_bus(), nullptr);
    QSignalSpy published(&publisher, &net::GamePublisher::published);
    publisher.publish(2211, "Zwack Pliff on box");
    // No event loop has run since publish(), so the publisher cannot have handled the daemon's
    // answer yet and does not know the group's path.
    publisher.withdraw();

    // The group the daemon made for it goes, and nothing is added to it.
    QTRY_COMPARE_WITH_TIMEOUT(avahi.calls, QStringList({"EntryGroupNew", "Free /Client1/EntryGroup1"}), wait_ms);
    // The check above ends as soon as the calls match, so a late AddService would go unseen
    // without this further wait.
    QTest::qWait(quiet_ms);
    QCOMPARE(published.count(), 0);
    QVERIFY(avahi.added.isEmpty());
}

void TestGameDiscovery::lists_games_found_before_and_after_the_browse_starts()
{
    test::FakeAvahi avahi(m_bus->address());
    QVERIFY(avahi.ready());
    // Announced before the daemon answers that the browser is made.
    avahi.services = {service("Zwack Pliff on red-box", 0, "192.168.1.7")};
    net::GameBrowser browser(game_bus(), nullptr);
    QSignalSpy found(&browser, &net::GameBrowser::found);
    QSignalSpy lost(&browser, &net::GameBrowser::lost);

    browser.start();
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, wait_ms);
    QCOMPARE(found.at(0), QList<QVariant>({"Zwack Pliff on red-box", "192.168.1.7"}));
    QCOMPARE(avahi.signatures.value("ServiceBrowserNew"), QString("iissu"));
    QCOMPARE(avahi.signatures.value("ResolveService"), QString("iisssiu"));

    const test::FakeService green = service("Zwack Pliff on green-box", 1, "fe80::5", 2300);
    // Added to the list before it is announced: an announcement carries no address, so the browser
    // asks for it with ResolveService.
    avahi.services.append(green);
    avahi.announce(green);
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 2, wait_ms);
    // A link-local address needs its scope, here made from the interface index, and brackets
    // because a port follows. red-box was on 2211, so its address stood alone.
    QCOMPARE(found.at(1), QList<QVariant>({"Zwack Pliff on green-box", "[fe80::5%lo]:2300"}));

    avahi.withdraw(avahi.services.at(0));
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, wait_ms);
    QCOMPARE(lost.at(0).at(0).toString(), QString("Zwack Pliff on red-box"));

    // Read before stop(), as the path is needed to recognise the Free call that follows.
    const QString path = avahi.browsers.value(0);
    browser.stop();
    QTRY_COMPARE_WITH_TIMEOUT(avahi.calls.last(), "Free " + path, wait_ms);
    QCOMPARE(found.count(), 2);
}

void TestGameDiscovery::lists_a_game_once_with_its_ipv4_address()
{
    // The bookkeeping behind the browse: one line a name.
    const net::ServiceItem v6_on_lo{1, 1, "box", "local"};
    // An item is interface, protocol, name and domain. These three are one game seen over IPv6 and
    // IPv4 on interface 1 and over IPv4 on interface 2.
    const net::ServiceItem v4_on_lo{1, 0, "box", "local"};
    const net::ServiceItem v4_on_eth{2, 0, "box", "local"};
    net::FoundGames games;
    QVERIFY(games.appeared(v6_on_lo));
    // An item already known is not new, so a repeated announcement gives false.
    QVERIFY(!games.appeared(v6_on_lo));
    QVERIFY(games.appeared(v4_on_lo));
    QVERIFY(games.appeared(v4_on_eth));

    // A braced list is evaluated from left to right, so these calls run as steps on the same
    // object. IPv4 replaces IPv6, a second IPv4 waits behind the first and takes over when that
    // goes, and IPv6 returns once no IPv4 is left.
    const Changes seen{
        games.resolved(v6_on_lo, "fe80::5%lo", false),
        games.resolved(v4_on_lo, "127.0.0.1", true),
        games.resolved(v4_on_eth, "192.168.1.7", true),
        games.removed(v4_on_lo),
        games.removed(v4_on_eth),
        games.removed(v4_on_eth),
        games.removed(v6_on_lo),
        games.resolved(v6_on_lo, "fe80::5%lo", false),
    };
    // Two kinds of nothing are told apart: std::nullopt for the entry means the list stays as it
    // is, while a ListChange without an address takes the name off the list.
    const Changes expected{
        net::ListChange{"box", "fe80::5%lo"},
        net::ListChange{"box", "127.0.0.1"},
        std::nullopt, // still an IPv4 address first
        net::ListChange{"box", "192.168.1.7"},
        net::ListChange{"box", "fe80::5%lo"},
        std::nullopt, // gone already
        net::ListChange{"box", std::nullopt},
        std::nullopt, // a late answer for a game gone
    };
    QCOMPARE(seen, expected);

    // A network full of strangers fills a bounded list.
    net::FoundGames crowd;
    // Each name is different, since a repeat would be refused as a duplicate and say nothing about
    // the limit.
    for (std::size_t i = 0; i < net::FoundGames::max_items; ++i)
        QVERIFY(crowd.appeared({1, 0, QString::number(i), "local"}));
    QVERIFY(!crowd.appeared({1, 0, "one more", "local"}));
}

void TestGameDiscovery::ignores_signals_from_others()
{
    test::FakeAvahi avahi(m_bus->address());
    QVERIFY(avahi.ready());
    const test::FakeService stranger = service("Zwack Pliff on no-box", 0, "10.0.0.66");
    avahi.services = {stranger};
    net::GameBrowser browser(game_bus(), nullptr);
    QSignalSpy found(&browser, &net::GameBrowser::found);
    QSignalSpy lost(&browser, &net::GameBrowser::lost);
    browser.start();
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, wait_ms);
    // The game is taken off the list first, so a forged announcement that was believed would show
    // up as a new find.
    avahi.withdraw(stranger);
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, wait_ms);

    // Another program on the bus, speaking as if for our browser.
    QDBusConnection other = game_bus();
    // The object path is the real browser's and the service is a known one, so only the sender
    // differs from a true announcement.
    test::FakeAvahi::announce_from(other, avahi.browsers.value(0), stranger);
    QTest::qWait(quiet_ms);
    QCOMPARE(found.count(), 1);
    // The one ResolveService belongs to the true announcement; a second would mean the stranger's
    // signal was acted on.
    QCOMPARE(avahi.calls, QStringList({"ServiceBrowserNew", "ResolveService"}));
}

void TestGameDiscovery::connect_dialog_lists_what_is_found()
{
    test::FakeAvahi avahi(m_bus->address());
    QVERIFY(avahi.ready());
    const test::FakeService red = service("Zwack Pliff on red-box", 0, "192.168.1.7", 2300);
    avahi.services = {red};
    auto* dialog = new ui::ConnectDialog;
    const QTreeWidget* games = dialog->findChild<QTreeWidget*>("FoundGames");
    dialog->list_games_of(new net::GameBrowser(game_bus(), nullptr));
    QTRY_COMPARE_WITH_TIMEOUT(games->topLevelItemCount(), 1, wait_ms);
    QCOMPARE(games->topLevelItem(0)->text(0), QString("Zwack Pliff on red-box"));
    QCOMPARE(games->topLevelItem(0)->text(1), QString("192.168.1.7:2300"));
    avahi.withdraw(red);
    QTRY_COMPARE_WITH_TIMEOUT(games->topLevelItemCount(), 0, wait_ms);

    // A name that would show its end reversed, "...on red-box" as if it
    // were "...xob-der no", shows the override escaped; its withdrawal
    // finds it by the name it came with.
    const test::FakeService reversed{loopback_index(), 0, QString::fromUtf8("Zwack Pliff \u202Eon red-box"),
                                     QStringLiteral("192.168.1.8"), 2211};
    avahi.services.append(reversed);
    avahi.announce(reversed);
    QTRY_COMPARE_WITH_TIMEOUT(games->topLevelItemCount(), 1, wait_ms);
    QCOMPARE(games->topLevelItem(0)->text(0), QString("Zwack Pliff \\u202eon red-box"));
    avahi.withdraw(reversed);
    QTRY_COMPARE_WITH_TIMEOUT(games->topLevelItemCount(), 0, wait_ms);

    // Closing the dialog ends the browse.
    dialog->close();
    QTRY_COMPARE_WITH_TIMEOUT(avahi.calls.last(), "Free " + avahi.browsers.value(0), wait_ms);
}

void TestGameDiscovery::nothing_without_a_daemon()
{
    PrintedMessages messages;
    // The bus runs, but no FakeAvahi is made in this test, so the calls go to a name nobody owns.
    net::GamePublisher publisher(game_bus(), nullptr);
    net::GameBrowser browser(game_bus(), nullptr);
    QSignalSpy published(&publisher, &net::GamePublisher::published);
    QSignalSpy found(&browser, &net::GameBrowser::found);
    publisher.publish(2211);
    browser.start();
    QTest::qWait(quiet_ms);
    publisher.withdraw();
    browser.stop();
    QCOMPARE(published.count(), 0);
    QCOMPARE(found.count(), 0);
    QCOMPARE(messages.messages(), QStringList());
}

void TestGameDiscovery::nothing_without_a_bus()
{
    PrintedMessages messages;
    {
        // Where no daemon listens: the system bus of a machine without one.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zwackpliff-test/system_bus_socket");
        // Without a connection given, both use the system bus. Qt opens that once per process and
        // keeps it, so the variable has to be set before the first use.
        net::GamePublisher publisher;
        net::GameBrowser browser;
        QSignalSpy found(&browser, &net::GameBrowser::found);
        publisher.publish(2211);
        browser.start();
        QTest::qWait(quiet_ms);
        QCOMPARE(found.count(), 0);
    }
    // The inner block has ended the publisher and the browser by now, so anything their
    // destructors print is counted too.
    QCOMPARE(messages.messages(), QStringList());
}

void TestGameDiscovery::service_name_fits_a_dns_label()
{
    const QString name = net::game_service_name();
    QVERIFY(name.startsWith("Zwack Pliff on "));
    // A DNS label holds 63 bytes, not characters, so the length is taken in UTF-8, where a letter
    // such as ä counts twice.
    QVERIFY(name.toUtf8().size() <= 63);
}

QTEST_MAIN(TestGameDiscovery)
#include "test_game_discovery.moc"
