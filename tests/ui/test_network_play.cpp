// Two windows in one process playing one match over loopback, as two
// machines would: pairing starts the first round on both, each player
// moves only on their own panel, both games tell the same events, and two
// games that differ stop, each writing the match down.

#include "fake_clock.h"
#include "game/match_replay.h"
#include "game/uniform_random.h"
#include "record/match_file.h"
#include "ui/main_window.h"
#include "ui/match_recording.h"
#include "ui/network_play.h"

#include "box_up.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using game::Control;
using game::Side;

namespace {

// One machine: its window, its game's rounds and its side of the link.
struct Machine {
    // Members are built in declaration order, so random and clock exist before draws and window
    // are given them. The listener captures this, so a Machine must stay at one address; the tests
    // keep each one behind a unique_ptr.
    Machine() : draws(random), window(draws, clock, ui::Pace::free)
    {
        // The digest is taken inside the listener, so each recorded event carries the state of the
        // game at that moment, not at the end of the shot.
        window.game().set_event_listener(
            [this](const game::MatchEvent& event) { events.push_back({event, window.game().digest()}); });
        window.show();
    }
    QLineEdit& box(Control c) const { return *static_cast<QLineEdit*>(window.control(c)); }

    game::UniformRandom random;
    test::FakeClock clock;
    game::FedDraws draws;
    ui::MainWindow window;
    // Declared after window, draws and clock, which it is given, so it is destroyed before them.
    std::unique_ptr<ui::NetworkPlay> network;
    std::vector<game::RecordedEvent> events;
};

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
    void games_that_differ_stop_and_write_the_match_down();
    void a_recording_begun_before_the_match_starts_over_with_it();
    void a_joiner_started_again_catches_up_and_plays_on();

private:
    void shoot(const char* angle, const char* velocity);
    [[nodiscard]] bool in_step() const;

    std::unique_ptr<Machine> m_host;
    std::unique_ptr<Machine> m_joiner;
    std::unique_ptr<test::WhenBoxUp> m_boxes;
    // Null except in the test of a recording begun early; in_step() also uses it to tell that test
    // apart.
    std::unique_ptr<ui::MatchRecording> m_recording;
    QString m_record_path;
    QTemporaryDir m_data;
};

// Runs before each test and leaves both machines paired with the first round started. The host
// must listen before the joiner can join, since its port is not known earlier.
void NetworkPlayTest::init()
{
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
    // Every round box is dismissed by its player at once.
    m_boxes = std::make_unique<test::WhenBoxUp>([](QMessageBox& box) { box.accept(); });
    m_host = std::make_unique<Machine>();
    m_joiner = std::make_unique<Machine>();
    // init() takes no arguments, so the one test that needs a recording is picked by name;
    // renaming that slot means changing this string too.
    const QString tag = QTest::currentTestFunction();
    if (tag == "a_recording_begun_before_the_match_starts_over_with_it") {
        // The joiner played at its own keyboard first, recording.
        std::string error;
        m_record_path = m_data.filePath("joiner.zpm");
        auto writer = record::MatchWriter::open(m_record_path, ui::this_game_header(), error);
        QVERIFY2(writer, error.c_str());
        m_recording = std::make_unique<ui::MatchRecording>(m_joiner->window.game(), std::move(*writer),
                                                           m_joiner->window, m_record_path);
        // The key starts a round at the title. Either side may be picked, so both angles are
        // filled in and whoever has the turn fires, leaving a round and a shot behind before
        // pairing.
        m_joiner->window.game().on_window_key();
        m_joiner->box(Control::green_angle).setText("45");
        m_joiner->box(Control::red_angle).setText("45");
        QTest::mouseClick(m_joiner->window.control(game::controls_of(m_joiner->window.game().round().turn).fire),
                          Qt::LeftButton);
    }
    m_host->network = std::make_unique<ui::NetworkPlay>(m_host->window, m_host->draws, m_host->clock, "123456");
    m_joiner->network = std::make_unique<ui::NetworkPlay>(m_joiner->window, m_joiner->draws, m_joiner->clock,
                                                          "123456", m_recording.get());
    // Port 0 lets the system pick a free port, which hosting_port() then reports for the joiner.
    m_host->network->host({"127.0.0.1", 0});
    QVERIFY(m_host->network->hosting_port() != 0);
    m_joiner->network->join({"127.0.0.1", m_host->network->hosting_port()}, "123456");
    // The QTRY macros keep the event loop running while they wait, which both windows need to make
    // progress. Playing does not yet mean that the joiner's round has begun, hence the second
    // wait.
    QTRY_VERIFY_WITH_TIMEOUT(m_host->network->playing() && m_joiner->network->playing(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_joiner->window.game().state().round_started, 5000);
}

void NetworkPlayTest::cleanup()
{
    // The recording was built on the joiner's game and window, so it goes before them.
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

void NetworkPlayTest::games_that_differ_stop_and_write_the_match_down()
{
    QTRY_VERIFY(in_step());
    shoot("45", "30");
    QTRY_VERIFY_WITH_TIMEOUT(in_step() && m_host->events.size() > 1, 10000);
    // One game goes wrong where the other cannot see.
    m_joiner->window.engine().set_text(Control::red_score, "9");
    shoot("45", "30");
    QTRY_VERIFY_WITH_TIMEOUT(!m_host->network->playing() && !m_joiner->network->playing(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(notices().size(), 2, 5000);
    for (const QString& text : notices())
        QVERIFY2(text.startsWith("out of step at shot 2\n\nThe match so far: /"), qPrintable(text));
    // Takes all that follows the first colon and space, which is the path. Either machine's notice
    // may come first, and its file must read and replay without a difference.
    const QString path = notices().front().section(": ", 1);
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

void NetworkPlayTest::a_joiner_started_again_catches_up_and_plays_on()
{
    QTRY_VERIFY(in_step());
    for (int shot = 0; shot < 4; ++shot) {
        const std::size_t before = m_host->events.size();
        shoot(shot % 2 ? "40" : "65", "45");
        QTRY_VERIFY_WITH_TIMEOUT(m_host->events.size() > before && in_step(), 10000);
    }
    // The joiner's machine goes away without a word, as a killed program does.
    m_joiner.reset();
    // Until the new Machine is made m_joiner is null, so in_step() must not be called; the host's
    // notice is awaited instead.
    QTRY_COMPARE_WITH_TIMEOUT(notices(), QStringList{"Connection to red lost: waiting"}, 5000);
    m_joiner = std::make_unique<Machine>();
    m_joiner->network = std::make_unique<ui::NetworkPlay>(m_joiner->window, m_joiner->draws, m_joiner->clock, "123456");
    m_joiner->network->join({"127.0.0.1", m_host->network->hosting_port()}, "123456");
    // The new machine starts with an empty event list, so in_step() can hold only once it has as
    // many events as the host.
    QTRY_VERIFY_WITH_TIMEOUT(m_joiner->network->playing() && in_step(), 10000);
    QCOMPARE(m_joiner->events, m_host->events);
    QTRY_VERIFY(notices().isEmpty());
    // And the match goes on from where it stood.
    const std::size_t before = m_host->events.size();
    shoot("55", "50");
    QTRY_VERIFY_WITH_TIMEOUT(m_host->events.size() > before && in_step(), 10000);
    QCOMPARE(m_joiner->events, m_host->events);
}

QTEST_MAIN(NetworkPlayTest)
#include "test_network_play.moc"
