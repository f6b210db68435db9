// The match recorded through the real window: what the players do, score
// boxes typed into included, goes into the file as it happens and plays
// again to the same digests; a write that fails warns once, and the game
// goes on.

#include "fake_clock.h"
#include "game/match_replay.h"
#include "game/uniform_random.h"
#include "record/match_file.h"
#include "ui/main_window.h"
#include "ui/match_recording.h"
#include "wait_for_shot.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>

using game::Control;
using game::Side;

class MatchRecordingTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void what_the_players_do_plays_again();
    void a_failed_write_warns_once_and_the_game_goes_on();

private:
    void open_recording(const QString& path);
    void shoot(const char* angle, const char* velocity);
    [[nodiscard]] QLineEdit& box(Control c) const { return *static_cast<QLineEdit*>(m_main_window->control(c)); }
    [[nodiscard]] int warnings() const;

    QTemporaryDir m_dir;
    game::UniformRandom m_random;
    test::FakeClock m_clock;
    game::RandomRounds m_rounds{m_random, m_clock};
    std::unique_ptr<ui::MainWindow> m_main_window;
    std::unique_ptr<ui::MatchRecording> m_recording;
};

void MatchRecordingTest::init()
{
    m_main_window = std::make_unique<ui::MainWindow>(m_rounds, m_clock, ui::Pace::free);
    m_main_window->show();
}

void MatchRecordingTest::cleanup()
{
    m_recording.reset();
    m_main_window.reset();
}

void MatchRecordingTest::open_recording(const QString& path)
{
    std::string error;
    auto writer = record::MatchWriter::open(path, ui::this_game_header(), error);
    QVERIFY2(writer, error.c_str());
    m_recording = std::make_unique<ui::MatchRecording>(m_main_window->game(), std::move(*writer), *m_main_window);
}

void MatchRecordingTest::shoot(const char* angle, const char* velocity)
{
    const game::SideControls own = game::controls_of(m_main_window->game().round().turn);
    box(own.angle).setText(angle);
    box(own.velocity).setText(velocity);
    QTest::mouseClick(m_main_window->control(own.fire), Qt::LeftButton);
    QVERIFY(test::wait_for_shot(*m_main_window));
}

int MatchRecordingTest::warnings() const
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->icon() == QMessageBox::Warning)
            ++n;
    return n;
}

void MatchRecordingTest::what_the_players_do_plays_again()
{
    const QString path = m_dir.filePath("match.zpm");
    open_recording(path);
    QTest::keyClick(m_main_window.get(), Qt::Key_A);
    shoot("45", "50");
    shoot("30", "35");
    // A player's own score, typed key by key; the round's next point counts on from it.
    box(Control::green_score).setFocus();
    box(Control::green_score).selectAll();
    QTest::keyClicks(&box(Control::green_score), "12");
    shoot("60", "1e999");

    const record::ReadMatch read = record::read_match_file(path, ui::this_game_header());
    QVERIFY2(read.match, read.error.c_str());
    const auto& events = read.match->events;
    // The round, two shots, the two keys of the score, the third shot.
    QCOMPARE(events.size(), std::size_t{6});
    QVERIFY(std::holds_alternative<game::RoundBegun>(events[0].event));
    QCOMPARE(std::get<game::ScoreTyped>(events[3].event).text, std::string("1"));
    QCOMPARE(std::get<game::ScoreTyped>(events[4].event).text, std::string("12"));
    QCOMPARE(std::get<game::ShotFired>(events[5].event).velocity, std::string("1e999"));
    const game::ReplayVerdict verdict = game::replay_match(events);
    QVERIFY2(!verdict.first_difference, verdict.difference.c_str());
}

void MatchRecordingTest::a_failed_write_warns_once_and_the_game_goes_on()
{
    const QString path = m_dir.filePath("full.zpm");
    open_recording(path);
    // The disk is full from here: the file may not grow past its header.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = old;
    full.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size());
    setrlimit(RLIMIT_FSIZE, &full);

    QTest::keyClick(m_main_window.get(), Qt::Key_A);
    shoot("45", "50");
    shoot("30", "35");
    QTRY_COMPARE(warnings(), 1);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);

    QVERIFY(m_recording->failed());
    // The game went on: the round stands and shots pass the turn.
    QVERIFY(m_main_window->game().state().round_started);
    const Side before = m_main_window->game().round().turn;
    shoot("50", "40");
    QCOMPARE(m_main_window->game().round().turn, game::other(before));
    QTest::qWait(50);
    QCOMPARE(warnings(), 1);
    // Nothing written after the header.
    QCOMPARE(QFileInfo(path).size(), full.rlim_cur);
}

QTEST_MAIN(MatchRecordingTest)
#include "test_match_recording.moc"
