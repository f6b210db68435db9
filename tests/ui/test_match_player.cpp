// A recorded match played back in the real window: the record's rounds, its
// texts typed into the boxes key by key, its News (one in a flight, one in
// an explosion) and score edits where they came, every digest as recorded,
// the scores at the end as the recording's. A record that goes wrong stops
// the playback at its first difference, and the window then plays on for
// people; while it plays, the person's keys do nothing, and their New from
// the menu ends it.
//
// The playback's waits run at its own pace on a clock the test steps
// itself, a shot's steps taking their time on it: a whole match plays back
// in a fraction of a second.

#include "ui/match_player.h"
#include "ui/main_window.h"

#include "game/aim_search.h"
#include "game/numbers.h"
#include "game/round_source.h"
#include "game/uniform_random.h"
#include "fake_clock.h"
#include "memory_window.h"
#include "step_driver.h"
#include "box_up.h"
#include "stepped_timers.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

using game::Control;
using game::Side;

namespace {

// A match played on an in-memory window, written down as the game emits it.
class Recorder {
public:
    Recorder() : m_game(m_window, m_rounds, m_clock)
    {
        m_window.logging = false;
        m_game.set_event_listener(
            [this](const game::MatchEvent& event) { events.push_back({event, m_game.digest()}); });
        // Between two steps, where a player's New goes in.
        m_window.on_step = [this](int) {
            if (m_new_at && m_game.flight_step() == m_new_at) {
                m_new_at.reset();
                (void)m_game.apply(game::NewGame{m_game.flight_step()});
            }
        };
    }

    void title_key() { m_game.on_window_key(); }
    // The side on turn types these and clicks its X; the shot plays out,
    // nobody reading the window's boxes.
    void shoot(std::string_view angle, std::string_view velocity)
    {
        const Side side = m_game.round().turn;
        m_window.type(game::controls_of(side).angle, angle);
        m_window.type(game::controls_of(side).velocity, velocity);
        (void)m_game.apply(game::ShotFired{side, std::string(angle), std::string(velocity)});
        (void)test::play_shot(m_game, m_window);
    }
    void shoot_to_hit()
    {
        const game::Round& round = m_game.round();
        const auto hit = game::find_hit(round.battlefield, round.cannons, round.turn);
        QVERIFY(hit.has_value());
        shoot(game::number_text(hit->angle), game::number_text(hit->velocity));
    }
    void new_at_flight_step(int step) { m_new_at = step; }
    void type_score(Side side, std::string_view text)
    {
        m_window.type(game::controls_of(side).score, text);
        (void)m_game.apply(game::ScoreTyped{side, std::string(text)});
    }
    [[nodiscard]] std::string score(Side side) const { return m_window.text(game::controls_of(side).score); }

    std::vector<game::RecordedEvent> events;

private:
    test::MemoryWindow m_window;
    game::UniformRandom m_random;
    test::FakeClock m_clock;
    game::RandomRounds m_rounds{m_random, m_clock};
    game::Game m_game;
    std::optional<int> m_new_at;
};

struct Recording {
    std::vector<game::RecordedEvent> events;
    std::string green_score;
    std::string red_score;
};

// Every kind of event: rounds begun from the title, a win and New; shots
// that crater and land; a New in a flight and one in an explosion; both
// score boxes typed into, and a win counting on from there.
Recording a_match()
{
    Recorder match;
    match.title_key();
    match.shoot("45", "50");
    match.shoot("35.5", "  80abc");
    match.type_score(Side::green, "41");
    match.type_score(Side::red, "x7");
    match.shoot_to_hit();
    match.new_at_flight_step(12);
    match.shoot("50", "70");
    match.new_at_flight_step(3); // in the explosion of a shot that lands at once
    match.shoot("90", "5");
    match.shoot_to_hit();
    match.shoot("60", "");
    return {match.events, match.score(Side::green), match.score(Side::red)};
}

// A window playing a record back, and how its playback ended.
struct Playback {
    explicit Playback(std::vector<game::RecordedEvent> record)
        : events(std::move(record)), rounds(events, afterwards), window(rounds, clock, ui::Pace::free),
          player(window, rounds, [this](const game::ReplayVerdict& v) { verdict = v; }, ui::PlaybackPace{}, timers)
    {
        clock.set_step_per_reading(0.05);
        window.show();
    }

    QLineEdit& box(Control control) const { return *static_cast<QLineEdit*>(window.control(control)); }
    QGroupBox& panel(Side side) const
    {
        return *static_cast<QGroupBox*>(window.control(game::controls_of(side).panel));
    }
    // Plays on until `done` holds, at most ten minutes of the stepped clock.
    bool play_until(const std::function<bool()>& done)
    {
        return test::play_until(window, timers, done, std::chrono::minutes(10));
    }
    [[nodiscard]] bool started() { return window.game().state().round_started; }

    std::vector<game::RecordedEvent> events;
    game::UniformRandom random;
    test::FakeClock clock;
    game::RandomRounds afterwards{random, clock};
    ui::PlaybackRounds rounds;
    ui::MainWindow window;
    test::SteppedTimers timers;
    ui::MatchPlayer player;
    std::optional<game::ReplayVerdict> verdict;
};

bool is_shot(const game::RecordedEvent& e) { return std::holds_alternative<game::ShotFired>(e.event); }

} // namespace

class MatchPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void plays_every_event_as_recorded()
    {
        const Recording recording = a_match();
        int news_in_flight = 0;
        for (const auto& e : recording.events)
            if (const auto* n = std::get_if<game::NewGame>(&e.event))
                news_in_flight += n->flight_step.has_value();
        QCOMPARE(news_in_flight, 2);

        Playback playback(recording.events);
        // Every text each entry box showed, in order.
        std::map<Control, QStringList> shown;
        for (Control c : {Control::green_angle, Control::green_velocity, Control::red_angle, Control::red_velocity})
            QObject::connect(&playback.box(c), &QLineEdit::textChanged,
                             [&shown, c](const QString& text) { shown[c].append(text); });

        QVERIFY(playback.play_until([&] { return playback.verdict.has_value(); }));
        QVERIFY2(!playback.verdict->first_difference, playback.verdict->difference.c_str());
        QCOMPARE(playback.verdict->events_checked, recording.events.size());
        QVERIFY(!playback.player.playing());
        QCOMPARE(playback.box(Control::green_score).text().toStdString(), recording.green_score);
        QCOMPARE(playback.box(Control::red_score).text().toStdString(), recording.red_score);

        // Each shot's texts came key by key into its side's boxes, and fired as typed.
        for (const auto& e : recording.events) {
            if (!is_shot(e))
                continue;
            const auto& shot = std::get<game::ShotFired>(e.event);
            const game::SideControls own = game::controls_of(shot.side);
            for (const auto& [control, text] : {std::pair{own.angle, shot.angle}, std::pair{own.velocity, shot.velocity}}) {
                QStringList& log = shown[control];
                const QString whole = QString::fromStdString(text);
                // From its first key to the whole text, each key adding one.
                for (qsizetype n = 1; n <= whole.size(); ++n) {
                    const qsizetype at = log.indexOf(whole.left(n));
                    QVERIFY2(at >= 0, qPrintable("never showed " + whole.left(n)));
                    log = log.mid(at + 1);
                }
            }
        }
        // Set whole, the keys leave no undo history.
        QVERIFY(!playback.box(Control::green_angle).isUndoAvailable());
    }

    void stops_at_the_first_difference_and_leaves_the_window_to_people()
    {
        std::vector<game::RecordedEvent> record = a_match().events;
        const auto shot = static_cast<std::size_t>(std::find_if(record.begin(), record.end(), is_shot) - record.begin());
        // Another velocity: the shot fires as recorded, the state it leaves differs.
        std::get<game::ShotFired>(record[shot].event).velocity = "51";
        Playback playback(record);
        QVERIFY(playback.play_until([&] { return playback.verdict.has_value(); }));
        // The next shot's digest is the first to see it; the shot is what
        // differs, on its own line (the header is line 1, the first event
        // line 2), and --verify with no window names the same.
        QVERIFY(is_shot(record[shot + 1]));
        QCOMPARE(playback.verdict->first_difference, std::optional<std::size_t>{shot});
        QCOMPARE(playback.verdict->events_checked, shot + 1);
        QVERIFY2(playback.verdict->difference.starts_with("after this shot's flight, "),
                 playback.verdict->difference.c_str());
        const std::string line = ui::playback_line("m.zp", *playback.verdict);
        QVERIFY2(line.starts_with("zwackpliff: 'm.zp': line " + std::to_string(shot + 2) + ": "), line.c_str());
        QCOMPARE(game::replay_match(record).first_difference, std::optional<std::size_t>{shot});

        // Once the shot it stopped at has flown, a person's keys reach the
        // boxes; the shot they fire comes on ordinary draws past the record.
        QVERIFY(playback.play_until([&] { return playback.window.game().waiting() == game::Waiting::move; }));
        const Side turn = playback.window.game().round().turn;
        QLineEdit& angle = playback.box(game::controls_of(turn).angle);
        QVERIFY(angle.isEnabled() && angle.isVisible());
        angle.setFocus();
        angle.selectAll();
        QTest::keyClicks(&angle, "33");
        QCOMPARE(angle.text(), QStringLiteral("33"));
    }

    void the_persons_keys_do_nothing_while_it_plays()
    {
        Playback playback(a_match().events);
        // The title screen's key would start a round of its own.
        QTest::keyClick(&playback.window, Qt::Key_A);
        QVERIFY(!playback.started());
        QVERIFY(playback.play_until([&] { return playback.started(); }));
        // Typing into the box the record is typing into, between its keys.
        const Side turn = playback.window.game().round().turn;
        QLineEdit& angle = playback.box(game::controls_of(turn).angle);
        QVERIFY(playback.play_until([&] { return !angle.text().isEmpty() && angle.text() != QStringLiteral("20"); }));
        QTest::keyClicks(&angle, "99");
        QVERIFY(!angle.text().contains(QStringLiteral("99")));
        QVERIFY(playback.play_until([&] { return playback.verdict.has_value(); }));
        QVERIFY2(!playback.verdict->first_difference, playback.verdict->difference.c_str());
    }

    void the_persons_new_ends_the_playback_data()
    {
        QTest::addColumn<bool>("by_key");
        QTest::newRow("Game, New") << false;
        // With the keys where the record typed last: its guard on them
        // lets the window's shortcut through.
        QTest::newRow("Ctrl+N") << true;
    }

    void the_persons_new_ends_the_playback()
    {
        QFETCH(bool, by_key);
        Playback playback(a_match().events);
        QVERIFY(playback.play_until([&] { return playback.started(); }));
        QVERIFY(playback.play_until([&] { return playback.window.focusWidget() != &playback.window; }));
        const int round = playback.window.game().round().number;
        if (by_key)
            QTest::keyClick(playback.window.windowHandle(), Qt::Key_N, Qt::ControlModifier);
        else
            playback.window.findChild<QAction*>(QStringLiteral("m_new"))->trigger();
        QVERIFY(playback.verdict.has_value());
        QCOMPARE(playback.verdict->difference, std::string("New from the menu: the playback stops here"));
        // Their new round, on ordinary draws.
        QCOMPARE(playback.window.game().round().number, round + 1);
        QCOMPARE(playback.box(Control::green_score).text(), QStringLiteral("0"));
    }

    void a_record_cut_off_after_a_win_ends_where_it_was_cut()
    {
        std::vector<game::RecordedEvent> record = a_match().events;
        // The winning shot is followed by its next round's beginning.
        std::size_t cut = 0;
        for (std::size_t n = 1; n < record.size(); ++n)
            if (std::holds_alternative<game::RoundBegun>(record[n].event) && is_shot(record[n - 1]))
                cut = n;
        QVERIFY(cut > 0);
        record.resize(cut);
        Playback playback(record);
        // The win's message waits for the person once the record has ended;
        // they close it.
        bool message_was_up = false;
        int won_round = 0;
        QVERIFY(playback.play_until([&] {
            // The boxes of the wins before it the playback closes itself.
            if (!playback.verdict)
                return false;
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message_was_up = true;
                won_round = playback.window.game().round().number;
                box->accept();
            }
            return message_was_up;
        }));
        QVERIFY(!playback.verdict->first_difference);
        QCOMPARE(playback.verdict->events_checked, cut);
        // The round after the win comes from the ordinary draws, for people.
        QCOMPARE(playback.window.game().round().number, won_round + 1);
        QVERIFY(playback.box(game::controls_of(playback.window.game().round().turn).angle).isVisible());
    }

    void its_panels_say_it_is_a_replay_until_it_ends_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::newRow("played to its end") << true;
        QTest::newRow("stopped at a difference") << false;
    }

    void its_panels_say_it_is_a_replay_until_it_ends()
    {
        QFETCH(bool, whole);
        std::vector<game::RecordedEvent> record = a_match().events;
        if (!whole)
            record.back().digest ^= 1;
        Playback playback(record);
        std::map<Side, QString> plain;
        for (Side side : {Side::green, Side::red}) {
            QString title = playback.panel(side).title();
            QVERIFY2(title.endsWith(QStringLiteral(" (REPLAY)")), qPrintable(title));
            QVERIFY(playback.panel(side).accessibleName().endsWith(QStringLiteral(" (replay)")));
            title.chop(9);
            plain[side] = title;
        }
        QVERIFY(playback.play_until([&] { return playback.verdict.has_value(); }));
        // The window is the people's now: their captions as in a game of theirs.
        for (Side side : {Side::green, Side::red}) {
            QCOMPARE(playback.panel(side).title(), plain[side]);
            QVERIFY(!playback.panel(side).accessibleName().contains(QStringLiteral("replay")));
        }
        // The end box once the last shot has flown, and only for a record played whole.
        QMessageBox* box = nullptr;
        (void)playback.play_until([&] {
            box = test::box_up();
            return box != nullptr;
        });
        if (!whole) {
            QVERIFY(box == nullptr);
            return;
        }
        QVERIFY(box != nullptr);
        QCOMPARE(playback.window.game().waiting(), game::Waiting::move);
        QCOMPARE(box->text(), QStringLiteral("The recorded match has ended. The players may play on from here."));
        QCOMPARE(box->windowTitle(), QGuiApplication::applicationDisplayName());
        box->accept();
        QVERIFY(test::box_up() == nullptr);
    }

    void says_how_it_ended_in_one_line()
    {
        QCOMPARE(ui::playback_line("m.zp", {12, std::nullopt, {}}),
                 std::string("zwackpliff: 'm.zp': 12 events played back, every digest as recorded\n"));
        QCOMPARE(ui::playback_line("m.zp", {3, 3, "a shot for the side not on turn"}),
                 std::string("zwackpliff: 'm.zp': line 5: a shot for the side not on turn\n"));
    }
};

QTEST_MAIN(MatchPlayerTest)
#include "test_match_player.moc"
