// A game published with a real avahi daemon and found by a browse of the
// same daemon, through the system bus the game uses. Run by real_avahi.py,
// which gives it a daemon of its own on a bus of its own, inside a network
// of its own; it skips itself run any other way.

#include "net/game_browser.h"
#include "net/game_discovery.h"
#include "net/game_publisher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

class TestRealAvahi final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void a_published_game_is_found_and_then_lost();
};

namespace {

// Probing a new name on the network takes the daemon about a second.
constexpr int wait_ms = 15000;

} // namespace

void TestRealAvahi::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("ZWACK_REAL_AVAHI"))
        QSKIP("needs the daemon real_avahi.py starts");
    QDBusConnection bus = QDBusConnection::systemBus();
    QVERIFY(bus.isConnected());
    QTRY_VERIFY_WITH_TIMEOUT(bus.interface()->isServiceRegistered(net::avahi::service), wait_ms);
}

void TestRealAvahi::a_published_game_is_found_and_then_lost()
{
    net::GameBrowser browser;
    QSignalSpy found(&browser, &net::GameBrowser::found);
    QSignalSpy lost(&browser, &net::GameBrowser::lost);
    browser.start();

    auto publisher = std::make_unique<net::GamePublisher>();
    QSignalSpy published(publisher.get(), &net::GamePublisher::published);
    publisher->publish(2300, QStringLiteral("Zwack Pliff on a test"));
    QTRY_COMPARE_WITH_TIMEOUT(published.count(), 1, wait_ms);
    QCOMPARE(published.at(0).at(0).toString(), QString("Zwack Pliff on a test"));

    QTRY_VERIFY_WITH_TIMEOUT(!found.isEmpty(), wait_ms);
    QCOMPARE(found.at(0), QList<QVariant>({"Zwack Pliff on a test", "127.0.0.1:2300"}));

    // A second game under the same name on the same network takes the next.
    net::GamePublisher second;
    QSignalSpy second_published(&second, &net::GamePublisher::published);
    second.publish(2301, QStringLiteral("Zwack Pliff on a test"));
    QTRY_COMPARE_WITH_TIMEOUT(second_published.count(), 1, wait_ms);
    QCOMPARE(second_published.at(0).at(0).toString(), QString("Zwack Pliff on a test #2"));

    publisher.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty(), wait_ms);
    QCOMPARE(lost.at(0).at(0).toString(), QString("Zwack Pliff on a test"));
}

QTEST_GUILESS_MAIN(TestRealAvahi)
#include "test_real_avahi.moc"
