// Two windows in one process playing one match over loopback, as two
// machines would: pairing starts the first round on both, each player
// moves only on their own panel, both games tell the same events, two
// games that differ stop, a game writing the match down only when its own
// comparison found it, and a dropped link comes back with the match's
// key. At times the host is a bare peer that does what no game would.

#include "fake_clock.h"
#include "game/core_fingerprint.h"
#include "game/match_replay.h"
#include "game/uniform_random.h"
#include "record/match_file.h"
#include "ui/main_window.h"
#include "ui/match_recording.h"
#include "ui/network_play.h"

#include "box_up.h"
#include "raw_peer.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using game::Control;
using game::Side;
using namespace std::chrono_literals;

namespace {

// Short enough that no case waits long, long enough for a shot's flight.
net::LinkTimes test_times()
{
    net::LinkTimes times;
    times.ping_after = 300ms;
    times.lost_after = 2000ms;
    times.retry_every = 200ms;
    times.come_back_within = 20'000ms;
    return times;
}

// A cable between the joiner and the host that the test can cut, or keep
// unplugged: every connection it takes is passed on to the host.
class Relay {
public:
    explicit Relay(quint16 host_port) : m_host_port(host_port)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { take(); });
    }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    // Every connection through it closes at once, without a word.
    void cut()
    {
        for (auto& [near, far] : m_pairs) {
            near->abort();
            far->abort();
        }
    }
    void set_unplugged(bool unplugged) { m_unplugged = unplugged; }

private:
    void take()
    {
        while (QTcpSocket* near = m_server.nextPendingConnection()) {
            if (m_unplugged) {
                near->abort();
                continue;
            }
            auto* far = new QTcpSocket(near);
            far->connectToHost(QHostAddress::LocalHost, m_host_port);
            QObject::connect(near, &QTcpSocket::readyRead, far, [near, far] {
                if (far->state() == QAbstractSocket::ConnectedState)
                    far->write(near->readAll());
            });
            QObject::connect(far, &QTcpSocket::connected, near, [near, far] { far->write(near->readAll()); });
            QObject::connect(far, &QTcpSocket::readyRead, near, [near, far] { near->write(far->readAll()); });
            QObject::connect(far, &QTcpSocket::disconnected, near, [near] { near->abort(); });
            QObject::connect(near, &QTcpSocket::disconnected, far, [far] { far->abort(); });
            m_pairs.emplace_back(near, far);
        }
    }

    QTcpServer m_server;
    quint16 m_host_port;
    bool m_unplugged = false;
    std::vector<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> m_pairs;
};

// One machine: its window, its game's rounds and its side of the link.
struct Machine {
    Machine() : local(random, clock), rounds(local), window(rounds, clock, ui::Pace::free)
    {
        window.game().set_event_listener(
            [this](const game::MatchEvent& event) { events.push_back({event, window.game().digest()}); });
        window.show();
    }
    QLineEdit& box(Control c) const { return *static_cast<QLineEdit*>(window.control(c)); }

    game::UniformRandom random;
    test::FakeClock clock;
    game::RandomRounds local;
    game::DealtRounds rounds;
    ui::MainWindow window;
    // Declared after window, draws and clock, which it is given, so it is destroyed before them.
    std::unique_ptr<ui::NetworkPlay> network;
    std::vector<game::RecordedEvent> events;
};

// The matches written down as out of step under `folder`.
QStringList written_down(const QString& folder)
{
    QStringList paths;
    QDirIterator files(folder, {QStringLiteral("out-of-step-*")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths << files.next();
    paths.sort();
    return paths;
}

QStringList sorted(QStringList texts)
{
    texts.sort();
    return texts;
}

// The code the Host dialog shows, digits only.
QString shown_code()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        for (auto* label : w->findChildren<QLabel*>(QStringLiteral("PairingCode")))
            if (w->isVisible())
                return label->text().remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return {};
}

// Both machines share one QApplication, so this gathers the visible notices of host and joiner
// alike, in no promised order.
QStringList notices()
{
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "network_notice" && w->isVisible())
            texts << static_cast<QMessageBox*>(w)->text();
    return texts;
}

} // namespace

class NetworkPlayTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pairing_starts_the_match_and_both_games_play_it_alike();
    void a_player_moves_only_on_their_own_panel();
    void a_round_begun_on_this_side_gives_its_angle_box_the_keys();
    void games_that_differ_stop_and_write_the_match_down();
    void a_recording_begun_before_the_match_starts_over_with_it();
    void a_joiner_started_again_takes_its_seat_with_a_new_code();
    void a_dropped_link_comes_back_with_the_match_key();
    void a_failure_from_the_other_game_writes_nothing_here();
    void a_start_promising_more_than_comes_ends_the_link_data();
    void a_start_promising_more_than_comes_ends_the_link();

private:
    void shoot(const char* angle, const char* velocity);
    [[nodiscard]] bool in_step() const;
    // The joiner's window joined to a bare host, paired and its join read.
    void join_a_bare_host();

    std::unique_ptr<Relay> m_relay;
    QTcpServer m_bare_server;
    std::unique_ptr<test_support::RawPeer> m_bare_host;

    std::unique_ptr<Machine> m_host;
    std::unique_ptr<Machine> m_joiner;
    std::unique_ptr<test::WhenBoxUp> m_boxes;
    // Null except in the test of a recording begun early; in_step() also uses it to tell that test
    // apart.
    std::unique_ptr<ui::MatchRecording> m_recording;
    QString m_record_path;
    QTemporaryDir m_data;
};

void NetworkPlayTest::init()
{
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
    // Every round box is dismissed by its player at once.
    m_boxes = std::make_unique<test::WhenBoxUp>([](QMessageBox& box) { box.accept(); });
    m_host = std::make_unique<Machine>();
    m_joiner = std::make_unique<Machine>();
    const QString tag = QTest::currentTestFunction();
    if (tag == "a_recording_begun_before_the_match_starts_over_with_it") {
        // The joiner played at its own keyboard first, recording.
        std::string error;
        m_record_path = m_data.filePath("joiner.zpm");
        auto writer = record::MatchWriter::open(m_record_path, ui::this_game_header(), error);
        QVERIFY2(writer, error.c_str());
        m_recording = std::make_unique<ui::MatchRecording>(m_joiner->window.game(), std::move(*writer),
                                                           m_joiner->window, m_record_path);
        m_joiner->window.game().on_window_key();
        m_joiner->box(Control::green_angle).setText("45");
        m_joiner->box(Control::red_angle).setText("45");
        QTest::mouseClick(m_joiner->window.control(game::controls_of(m_joiner->window.game().round().turn).fire),
                          Qt::LeftButton);
        QTRY_VERIFY(m_joiner->window.game().waiting() == game::Waiting::move);
    }
    m_joiner->network = std::make_unique<ui::NetworkPlay>(m_joiner->window, m_joiner->rounds, "123456",
                                                          m_recording.get(), test_times());
    if (tag.startsWith("a_failure_from_the_other_game") || tag.startsWith("a_start_promising")) {
        join_a_bare_host();
        return;
    }
    m_host->network = std::make_unique<ui::NetworkPlay>(m_host->window, m_host->rounds, "123456", nullptr,
                                                        test_times());
    m_host->network->host({"127.0.0.1", 0});
    QVERIFY(m_host->network->hosting_port() != 0);
    quint16 port = m_host->network->hosting_port();
    if (tag == "a_dropped_link_comes_back_with_the_match_key") {
        m_relay = std::make_unique<Relay>(port);
        port = m_relay->port();
    }
    m_joiner->network->join({"127.0.0.1", port}, "123456");
    QTRY_VERIFY_WITH_TIMEOUT(m_host->network->playing() && m_joiner->network->playing(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_joiner->window.game().state().round_started, 5000);
}

void NetworkPlayTest::join_a_bare_host()
{
    QVERIFY(m_bare_server.isListening() || m_bare_server.listen(QHostAddress::LocalHost, 0));
    m_bare_host = std::make_unique<test_support::RawPeer>();
    m_bare_host->set_identity({"1.0.0", game::core_fingerprint()});
    m_joiner->network->join({"127.0.0.1", m_bare_server.serverPort()}, "123456");
    QVERIFY(m_bare_host->accept_from(m_bare_server));
    QVERIFY(m_bare_host->pair_as_host("123456"));
    QCOMPARE(m_bare_host->next_not_ping()["m"], "join");
}

void NetworkPlayTest::cleanup()
{
    m_bare_host.reset();
    m_relay.reset();
    m_recording.reset();
    m_joiner.reset();
    m_host.reset();
    m_boxes.reset();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "network_notice")
            w->close();
}

// Equal digests, no ball in the air on either side and equally many events. With a recording the
// counts are left out, because the joiner's list also holds the round it played alone.
bool NetworkPlayTest::in_step() const
{
    return m_host->window.game().digest() == m_joiner->window.game().digest() && !m_host->window.game().state().shot_in_flight
        && !m_joiner->window.game().state().shot_in_flight
        && (m_recording || m_host->events.size() == m_joiner->events.size());
}

// The player on turn, at their own machine.
void NetworkPlayTest::shoot(const char* angle, const char* velocity)
{
    // The turn is read from the host, so call this only when the games are in step. Green plays at
    // the host and red at the joiner.
    const Side turn = m_host->window.game().round().turn;
    Machine& at = turn == Side::green ? *m_host : *m_joiner;
    const game::SideControls own = game::controls_of(turn);
    at.box(own.angle).setText(angle);
    at.box(own.velocity).setText(velocity);
    QTest::mouseClick(at.window.control(own.fire), Qt::LeftButton);
}

void NetworkPlayTest::pairing_starts_the_match_and_both_games_play_it_alike()
{
    QTRY_VERIFY(in_step());
    QCOMPARE(m_host->window.game().round().number, 1);
    QCOMPARE(m_joiner->window.game().round().number, 1);
    // The remainders vary the shots: shot 0 is 35 and 55, shot 1 is 60 and 70, shot 2 is 35 and
    // 70, shot 3 is 60 and 55.
    for (int shot = 0; shot < 8; ++shot) {
        // in_step() alone could hold before the shot has been played, so the wait also asks for
        // the host's list to grow.
        const std::size_t before = m_host->events.size();
        shoot(shot % 2 ? "60" : "35", shot % 3 ? "70" : "55");
        QTRY_VERIFY_WITH_TIMEOUT(m_host->events.size() > before && in_step(), 10000);
    }
    QCOMPARE(m_joiner->events, m_host->events);
    QVERIFY(!game::replay_match(m_host->events).first_difference);
    QVERIFY(notices().isEmpty());
    // The remote panel says where its moves come from.
    auto* red_panel = m_host->window.control(Control::red_panel);
    QVERIFY(red_panel->property("title").toString().endsWith(" (NETWORK)"));
}

void NetworkPlayTest::a_player_moves_only_on_their_own_panel()
{
    QTRY_VERIFY(in_step());
    const Side turn = m_host->window.game().round().turn;
    // The other machine's copy of the panel on turn takes no typing and no fire.
    Machine& other = turn == Side::green ? *m_joiner : *m_host;
    const game::SideControls boxes = game::controls_of(turn);
    QVERIFY(other.box(boxes.angle).isReadOnly());
    QVERIFY(!other.box(boxes.angle).isEnabled());
    QVERIFY(!other.window.control(boxes.fire)->isEnabled());
    // A score typed on one machine would set the two games apart.
    QVERIFY(other.box(Control::green_score).isReadOnly());
    const std::size_t before = m_host->events.size();
    QTest::mouseClick(other.window.control(boxes.fire), Qt::LeftButton);
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives a stray
    // move time to arrive.
    QTest::qWait(200);
    QCOMPARE(m_host->events.size(), before);
    QCOMPARE(m_joiner->events.size(), before);
}

void NetworkPlayTest::a_round_begun_on_this_side_gives_its_angle_box_the_keys()
{
    // Rounds begun by New until both sides have begun one: a round begun on
    // green's side leaves the focus where it was at one keyboard, which
    // over the network is nowhere a player can type.
    bool began[2] = {false, false};
    for (int round = 1; round <= 16 && !(began[0] && began[1]); ++round) {
        QTRY_VERIFY(in_step());
        QTRY_COMPARE(m_host->window.game().round().number, round);
        const Side turn = m_host->window.game().round().turn;
        began[turn == Side::green ? 0 : 1] = true;
        Machine& here = turn == Side::green ? *m_host : *m_joiner;
        Machine& there = turn == Side::green ? *m_joiner : *m_host;
        QLineEdit& angle = here.box(game::controls_of(turn).angle);
        QTRY_COMPARE(here.window.focusWidget(), &angle);
        QCOMPARE(angle.selectedText(), angle.text());
        // The other screen's copy of that panel is greyed out and takes no keys.
        QVERIFY(there.window.focusWidget() != &there.box(game::controls_of(turn).angle));
        // Something typed there, to be typed over in the next round.
        angle.setText("45");
        // Each round from its own time of day, as rounds at a real clock are.
        m_host->clock.set_time_of_day(43200.0f + 61.0f * static_cast<float>(round));
        m_host->network->new_game();
    }
    QVERIFY(began[0] && began[1]);
}

void NetworkPlayTest::games_that_differ_stop_and_write_the_match_down()
{
    QTRY_VERIFY(in_step());
    shoot("45", "30");
    QTRY_VERIFY_WITH_TIMEOUT(in_step() && m_host->events.size() > 1, 10000);
    // One game goes wrong where the other cannot see.
    m_joiner->window.widget_window().set_text(Control::red_score, "9");
    shoot("45", "30");
    QTRY_VERIFY_WITH_TIMEOUT(!m_host->network->playing() && !m_joiner->network->playing(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(notices().size(), 2, 5000);
    // Each game found it by its own comparison, or heard it from the
    // other first; only a game's own finding writes the match down.
    QStringList written;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != "network_notice" || !w->isVisible())
            continue;
        const QString text = static_cast<QMessageBox*>(w)->text();
        if (text == "out of step at shot 2\n\nThe match so far:") {
            // The path, elided on the screen, whole in the field's tip.
            const auto* path_field = w->findChild<QLineEdit*>("notice_path");
            QVERIFY(path_field);
            written << path_field->toolTip();
        } else {
            QVERIFY2(text == "Green's game says: out of step at shot 2" || text == "Red's game says: out of step at shot 2",
                     qPrintable(text));
        }
    }
    QVERIFY(!written.isEmpty());
    const QString path = written.front();
    const record::ReadMatch read = record::read_match_file(path, ui::this_game_header());
    QVERIFY2(read.match, read.error.c_str());
    QVERIFY(!game::replay_match(read.match->events).first_difference);
}

void NetworkPlayTest::a_recording_begun_before_the_match_starts_over_with_it()
{
    QTRY_VERIFY(in_step());
    for (int shot = 0; shot < 3; ++shot) {
        const std::size_t before = m_host->events.size();
        shoot("50", "60");
        QTRY_VERIFY_WITH_TIMEOUT(m_host->events.size() > before && in_step(), 10000);
    }
    // The recording is still open here, so the events must already have reached the file.
    const record::ReadMatch read = record::read_match_file(m_record_path, ui::this_game_header());
    QVERIFY2(read.match, read.error.c_str());
    // The file holds the match alone, exactly as the host's game told it.
    QCOMPARE(read.match->events, m_host->events);
    QVERIFY(!game::replay_match(read.match->events).first_difference);
}

void NetworkPlayTest::a_joiner_started_again_takes_its_seat_with_a_new_code()
{
    QTRY_VERIFY(in_step());
    for (int shot = 0; shot < 4; ++shot) {
        const std::size_t before = m_host->events.size();
        shoot(shot % 2 ? "40" : "65", "45");
        QTRY_VERIFY_WITH_TIMEOUT(m_host->events.size() > before && in_step(), 10000);
    }
    // The joiner's machine goes away without a word, as a killed program does.
    m_joiner.reset();
    QTRY_COMPARE_WITH_TIMEOUT(notices(), QStringList{"Connection to red lost: waiting\n(the connection closed)"}, 5000);
    // Started again, it has no key, and the code no longer takes the seat.
    m_joiner = std::make_unique<Machine>();
    m_joiner->network = std::make_unique<ui::NetworkPlay>(m_joiner->window, m_joiner->rounds, "123456", nullptr,
                                                          test_times());
    m_joiner->network->join({"127.0.0.1", m_host->network->hosting_port()}, "123456");
    QTest::qWait(500);
    QVERIFY(!m_joiner->network->playing());
    // The host's player hosts again during the pause: a new code.
    m_host->network->host({"127.0.0.1", 0});
    const QString code = shown_code();
    QCOMPARE(code.size(), 6);
    m_joiner = std::make_unique<Machine>();
    m_joiner->network = std::make_unique<ui::NetworkPlay>(m_joiner->window, m_joiner->rounds, code.toStdString(),
                                                          nullptr, test_times());
    m_joiner->network->join({"127.0.0.1", m_host->network->hosting_port()}, code.toStdString());
    QTRY_VERIFY_WITH_TIMEOUT(m_joiner->network->playing() && in_step(), 10000);
    QCOMPARE(m_joiner->events, m_host->events);
    // Both screens say what happens.
    QTRY_COMPARE(notices(), (QStringList{"Red is catching up", "Red is catching up"}));
    // And the match goes on from where it stood.
    const std::size_t before = m_host->events.size();
    shoot("55", "50");
    QTRY_VERIFY_WITH_TIMEOUT(m_host->events.size() > before && in_step(), 10000);
    QCOMPARE(m_joiner->events, m_host->events);
}

void NetworkPlayTest::a_dropped_link_comes_back_with_the_match_key()
{
    QTRY_VERIFY(in_step());
    for (int shot = 0; shot < 2; ++shot) {
        const std::size_t before = m_host->events.size();
        shoot("50", "45");
        QTRY_VERIFY_WITH_TIMEOUT(m_host->events.size() > before && in_step(), 10000);
    }
    m_relay->set_unplugged(true);
    m_relay->cut();
    QTRY_COMPARE_WITH_TIMEOUT(sorted(notices()),
                              (QStringList{"Connection to green lost: waiting\n(the connection closed)",
                                           "Connection to red lost: waiting\n(the connection closed)"}),
                              5000);
    // Both panels say so, whichever is shown, on both screens.
    const auto title = [](Machine& machine, Control panel) {
        return machine.window.control(panel)->property("title").toString();
    };
    QCOMPARE(title(*m_host, Control::green_panel), QString("GREEN'S INPUT (PAUSED)"));
    QCOMPARE(title(*m_host, Control::red_panel), QString("RED'S INPUT (NETWORK, PAUSED)"));
    QCOMPARE(title(*m_joiner, Control::green_panel), QString("GREEN'S INPUT (NETWORK, PAUSED)"));
    QCOMPARE(title(*m_joiner, Control::red_panel), QString("RED'S INPUT (PAUSED)"));
    // A move made during the pause is not kept.
    const std::size_t before = m_host->events.size();
    shoot("30", "30");
    QTest::qWait(300);
    m_relay->set_unplugged(false);
    QTRY_COMPARE_WITH_TIMEOUT(notices(), QStringList{"Red is back"}, 5000);
    QTRY_VERIFY(in_step());
    QCOMPARE(title(*m_host, Control::green_panel), QString("GREEN'S INPUT"));
    QCOMPARE(title(*m_joiner, Control::green_panel), QString("GREEN'S INPUT (NETWORK)"));
    QTest::qWait(300);
    QCOMPARE(m_host->events.size(), before);
    QCOMPARE(m_joiner->events, m_host->events);
    shoot("55", "50");
    QTRY_VERIFY_WITH_TIMEOUT(m_host->events.size() > before && in_step(), 10000);
    QCOMPARE(m_joiner->events, m_host->events);
}

void NetworkPlayTest::a_failure_from_the_other_game_writes_nothing_here()
{
    // A host that claims the games are out of step, as a fact and in words.
    m_bare_host->send(QJsonObject{{"m", "start"}, {"match", "0123456789abcdef0123456789abcdef"}, {"from", 0}, {"head", 0}});
    m_bare_host->send(QJsonObject{{"m", "input"}, {"n", 0}, {"input", QJsonObject{{"event", "begin"}}}});
    QTRY_VERIFY_WITH_TIMEOUT(m_joiner->network->playing(), 5000);
    const QStringList before = written_down(m_data.path());
    m_bare_host->send(QJsonObject{{"m", "failure"}, {"reason", "out of step at shot 3"}, {"shot", 3}});
    QTRY_COMPARE_WITH_TIMEOUT(notices(), QStringList{"Green's game says: out of step at shot 3"}, 5000);
    QVERIFY(!m_joiner->network->playing());
    QCOMPARE(written_down(m_data.path()), before);
}

void NetworkPlayTest::a_start_promising_more_than_comes_ends_the_link_data()
{
    // What the host sends after a start promising five inputs.
    QTest::addColumn<bool>("digest");
    QTest::newRow("a digest before them") << true;
    QTest::newRow("only pings") << false;
}

void NetworkPlayTest::a_start_promising_more_than_comes_ends_the_link()
{
    QFETCH(bool, digest);
    m_bare_host->send(QJsonObject{{"m", "start"}, {"match", "0123456789abcdef0123456789abcdef"}, {"from", 0}, {"head", 5}});
    m_bare_host->send(QJsonObject{{"m", "input"}, {"n", 0}, {"input", QJsonObject{{"event", "begin"}}}});
    if (digest)
        m_bare_host->send(QJsonObject{{"m", "digest"}, {"n", 0}, {"digest", "0123456789abcdef"}});
    QJsonObject failure;
    for (int tick = 0; tick < 40 && failure.isEmpty(); ++tick) {
        m_bare_host->send(QJsonObject{{"m", "ping"}});
        const QJsonObject said = m_bare_host->next(100);
        if (said["m"] == "failure")
            failure = said;
    }
    QCOMPARE(failure["reason"].toString(), "the host promised inputs it did not send");
    QTRY_COMPARE_WITH_TIMEOUT(sorted(notices()),
                              (QStringList{"Red is catching up", "the host promised inputs it did not send"}), 5000);
    QVERIFY(!m_joiner->network->playing());
}

QTEST_MAIN(NetworkPlayTest)
#include "test_network_play.moc"
