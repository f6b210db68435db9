// The computer at the keyboard of the real window: it thinks, then types its
// angle and velocity into its own boxes a character at a time and fires with
// Enter, keeping no undo history of its keys; the person's keys and clicks on
// its boxes change nothing, also during its shot and after New in its flight;
// New in the middle of its typing starts a round it plays on in; the Credits
// box and an open menu hold its move; its panels say it plays them. Playing
// both sides it is a demo: it starts from the title screen by itself, closes
// a round's message itself, and takes Game, New when neither side can hit.
// Over the network it waits to fire while the match says so, and gives a
// round up by the shots the match counts.
//
// Every draw is 0.5 unless a case scripts its own battlefield: always the
// same battlefield, and red starts each round. The computer's timers run on
// a clock the test steps itself, its shots at the window's free pace: no
// case waits for its thinking or its keys, and every time it takes is exact.

#include "ui/computer_opponent.h"
#include "ui/input_panel.h"
#include "ui/main_window.h"

#include "shown.h"
#include "stepped_timers.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include "fake_clock.h"
#include "scripted_random.h"

#include <QtTest>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using game::Control;
using game::Side;
using std::chrono::milliseconds;

namespace {

// Quick enough for runs of many shots.
const ui::PaceRanges brisk{{milliseconds{30}, milliseconds{90}},
                           {milliseconds{20}, milliseconds{60}},
                           {milliseconds{10}, milliseconds{40}},
                           {milliseconds{5}, milliseconds{20}},
                           {milliseconds{10}, milliseconds{40}}};
// Keys slow enough that a test sees its typing half done.
const ui::PaceRanges watchable{{milliseconds{50}, milliseconds{100}},
                               {milliseconds{50}, milliseconds{100}},
                               {milliseconds{50}, milliseconds{100}},
                               {milliseconds{300}, milliseconds{400}},
                               {milliseconds{300}, milliseconds{400}}};

// A battlefield that neither side can hit on: no whole angle from 20 to 90 at
// any velocity from 5 to 300 in tenths hits the enemy cannon from either
// side. Its summit stands some 4340 twips above red's ground, higher than
// red's steepest arc rises (4222), and no arc of green's that clears it
// comes down on red. Red starts.
const std::vector<float> unhittable_draws{
    0.588280976f, 0.00591313839f, 0.601597965f, 0.0201051235f, 0.834732533f, 0.737146676f, 0.0432978868f,
    0.274030864f, 0.449454188f, 0.464325607f, 0.0685919523f, 0.0593197942f, 0.4571895f, 0.944325149f,
    0.502119303f, 0.416907132f, 0.77900511f, 0.704985857f, 0.257054865f, 0.806422472f, 0.533840597f,
    0.165234923f, 0.568831801f, 0.0569835305f, 0.870068133f, 0.881372333f, 0.0588188767f, 0.85810107f,
    0.609968841f, 0.974444628f, 0.595990658f, 0.303773701f, 0.708494782f, 0.148810804f, 0.638602197f};

// Every text a box shows, in order, with when it showed it on the stepped clock.
class TextLog {
public:
    struct Entry {
        QString text;
        milliseconds at;
    };

    TextLog(QLineEdit& box, const test::SteppedTimers& clock)
    {
        QObject::connect(&box, &QLineEdit::textChanged, &box,
                         [this, &clock](const QString& text) { m_entries.push_back({text, clock.now()}); });
    }
    [[nodiscard]] const std::vector<Entry>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
};

// Whether `log` is `final` typed a character at a time: "8", "88".
bool typed_one_at_a_time(const std::vector<TextLog::Entry>& log, const QString& final)
{
    if (final.isEmpty() || log.size() != static_cast<std::size_t>(final.size()))
        return false;
    for (qsizetype i = 0; i < final.size(); ++i)
        if (log[static_cast<std::size_t>(i)].text != final.left(i + 1))
            return false;
    return true;
}

bool digits(const QString& text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok && !text.isEmpty();
}

bool within(milliseconds time, ui::Span span)
{
    return time >= span.shortest && time <= span.longest;
}

QString ms_text(milliseconds time)
{
    return QString::number(time.count()) + " ms";
}

// On the stepped clock: far longer than any case needs, a shot taking a
// second of it.
constexpr milliseconds generous{std::chrono::minutes(10)};

// Tells of every Enter key reaching a velocity box: each is a shot fired.
class ShotCounter final : public QObject {
public:
    ShotCounter(const ui::MainWindow& main_window, std::function<void()> on_shot) : m_on_shot(std::move(on_shot))
    {
        for (Control c : {Control::green_velocity, Control::red_velocity})
            main_window.control(c)->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return)
            m_on_shot();
        return false;
    }

private:
    std::function<void()> m_on_shot;
};

} // namespace

class ComputerOpponentTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        m_computer.reset();
        m_main_window.reset();
        m_random.set_script({}, 0.5f);
    }

    void types_then_fires();
    void ignores_the_person();
    void ignores_the_person_during_its_shot_and_after_new_in_flight();
    void new_while_typing_data();
    void new_while_typing();
    void credits_hold_the_move();
    void a_menu_holds_the_move_data();
    void a_menu_holds_the_move();
    void waits_as_a_person_reacts_after_a_menu_or_box_data();
    void waits_as_a_person_reacts_after_a_menu_or_box();
    void hands_the_person_the_keys_as_their_round_starts_data();
    void hands_the_person_the_keys_as_their_round_starts();
    void keeps_no_undo_history_of_its_keys();
    void panels_say_who_plays_them_data();
    void panels_say_who_plays_them();
    void closes_the_round_message_when_playing_both();
    void the_demo_starts_by_itself();
    void a_key_starts_the_demo_at_once();
    void without_the_demo_the_title_waits();
    void the_demo_takes_new_when_neither_side_hits();
    void against_a_person_it_never_takes_new();
    void over_the_network_its_enter_waits_until_a_shot_may_go();
    void over_the_network_it_gives_a_round_up_by_the_shots_of_both_sides();

private:
    void open(ui::ComputerSides sides, const ui::PaceRanges& pace, int skill = game::default_skill);
    void start_round();
    void try_to_play_red();
    // Plays on until `done` holds (test::play_until), at most `limit` of the stepped clock.
    bool run_until(const std::function<bool()>& done, milliseconds limit = generous)
    {
        return test::play_until(*m_main_window, m_timers, done, limit);
    }
    // The stepped clock `span` on, with all that falls due meanwhile.
    void run_for(milliseconds span) { (void)run_until([] { return false; }, span); }
    [[nodiscard]] milliseconds since_start() const { return m_timers.now() - m_started_at; }
    [[nodiscard]] QLineEdit& box(Control c) const { return *static_cast<QLineEdit*>(m_main_window->control(c)); }
    [[nodiscard]] const game::GameState& state() const { return m_main_window->game().state(); }
    [[nodiscard]] const game::Round& round() const { return m_main_window->game().round(); }
    [[nodiscard]] QAction& menu_command(const char* name) const;

    // Every draw 0.5: red starts every round.
    test::ScriptedRandom m_random{0.5f};
    test::FakeClock m_clock;
    game::RandomRounds m_rounds{m_random, m_clock};
    test::SteppedTimers m_timers;
    milliseconds m_started_at{0};
    std::unique_ptr<ui::MainWindow> m_main_window;
    std::optional<ui::ComputerOpponent> m_computer;
};

void ComputerOpponentTest::open(ui::ComputerSides sides, const ui::PaceRanges& pace, int skill)
{
    m_main_window = std::make_unique<ui::MainWindow>(m_rounds, m_clock, ui::Pace::free);
    m_computer.emplace(*m_main_window, sides, skill, 7u, pace, m_timers);
    m_started_at = m_timers.now();
    m_main_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main_window.get()));
}

QAction& ComputerOpponentTest::menu_command(const char* name) const
{
    auto* command = m_main_window->menuBar()->findChild<QAction*>(name);
    Q_ASSERT(command != nullptr);
    return *command;
}

void ComputerOpponentTest::start_round()
{
    m_started_at = m_timers.now();
    menu_command("m_new").trigger();
    QCOMPARE(round().turn, Side::red);
}

// A person's keys and clicks on red's boxes and its "X": each would change a
// box or fire a shot if they reached them.
void ComputerOpponentTest::try_to_play_red()
{
    QLineEdit& angle = box(Control::red_angle);
    QLineEdit& velocity = box(Control::red_velocity);
    QTest::keyClicks(&angle, "77");
    QTest::keyClick(&angle, Qt::Key_Backspace);
    QTest::mouseClick(&velocity, Qt::LeftButton);
    QTest::keyClicks(&velocity, "9");
    QTest::keyClick(&velocity, Qt::Key_Return);
    QTest::mouseClick(m_main_window->control(Control::red_fire), Qt::LeftButton);
}

void ComputerOpponentTest::types_then_fires()
{
    // At a person's pace.
    open(ui::ComputerSides::red, ui::person_pace);
    TextLog angle(box(Control::red_angle), m_timers);
    TextLog velocity(box(Control::red_velocity), m_timers);
    start_round();
    QCOMPARE(box(Control::red_angle).text(), QString("20"));
    angle.clear();
    velocity.clear();

    QVERIFY(run_until([&] { return round().turn == Side::green; }));
    QVERIFY(round().last_landing[static_cast<std::size_t>(Side::red)].has_value());

    // What the boxes hold now is what was typed, key by key, angle first.
    const QString typed_angle = box(Control::red_angle).text();
    const QString typed_velocity = box(Control::red_velocity).text();
    QVERIFY2(digits(typed_angle) && digits(typed_velocity), qPrintable(typed_angle + " " + typed_velocity));
    QVERIFY(typed_one_at_a_time(angle.entries(), typed_angle));
    QVERIFY(typed_one_at_a_time(velocity.entries(), typed_velocity));

    // It thinks over the fresh battlefield before its first key, types at a
    // person's pace and pauses between the boxes.
    const ui::PaceRanges& pace = ui::person_pace;
    const milliseconds first_key = angle.entries().front().at - m_started_at;
    QVERIFY2(within(first_key, pace.think_fresh), qPrintable(ms_text(first_key)));
    std::vector<TextLog::Entry> keys = angle.entries();
    keys.insert(keys.end(), velocity.entries().begin(), velocity.entries().end());
    for (std::size_t k = 1; k < keys.size(); ++k) {
        const bool next_box = k == angle.entries().size();
        const milliseconds gap = keys[k].at - keys[k - 1].at;
        QVERIFY2(within(gap, next_box ? pace.between_boxes : pace.key_gap),
                 qPrintable(QString("key %1: ").arg(k) + ms_text(gap)));
    }
}

void ComputerOpponentTest::ignores_the_person()
{
    open(ui::ComputerSides::red, watchable);
    start_round();
    QLineEdit& angle = box(Control::red_angle);
    QLineEdit& velocity = box(Control::red_velocity);

    // While it thinks.
    try_to_play_red();
    QCOMPARE(angle.text(), QString("20"));
    QCOMPARE(velocity.text(), QString("50"));
    QCOMPARE(round().turn, Side::red);

    // While it types.
    QVERIFY(run_until([&] { return angle.text() != "20"; }));
    const QString angle_now = angle.text();
    const QString velocity_now = velocity.text();
    try_to_play_red();
    QCOMPARE(angle.text(), angle_now);
    QCOMPARE(velocity.text(), velocity_now);
    QCOMPARE(round().turn, Side::red);
    QVERIFY(!round().last_landing[static_cast<std::size_t>(Side::red)].has_value());

    // Its own shot still goes.
    QVERIFY(run_until([&] { return round().turn == Side::green; }));
}

void ComputerOpponentTest::ignores_the_person_during_its_shot_and_after_new_in_flight()
{
    open(ui::ComputerSides::red, brisk);
    start_round();
    const int rounds = round().number;
    // Between two steps of red's flight, where the person's events run: they
    // play on red's boxes, then take New, whose round red starts, and play
    // on them again.
    bool done = false;
    QString angle_after_new;
    QString velocity_after_new;
    m_main_window->shot_timer().before_step = [&] {
        if (done || !state().shot_in_flight)
            return;
        done = true;
        try_to_play_red();
        menu_command("m_new").trigger();
        try_to_play_red();
        angle_after_new = box(Control::red_angle).text();
        velocity_after_new = box(Control::red_velocity).text();
    };
    QVERIFY(run_until([&] { return done; }));
    m_main_window->shot_timer().before_step = {};
    QCOMPARE(round().number, rounds + 1);
    QCOMPARE(angle_after_new, QString("20"));
    QCOMPARE(velocity_after_new, QString("50"));

    // The computer plays the new round itself.
    QVERIFY(run_until([&] { return round().turn == Side::green; }));
    QCOMPARE(round().number, rounds + 1);
    QVERIFY(round().last_landing[static_cast<std::size_t>(Side::red)].has_value());
}

void ComputerOpponentTest::new_while_typing_data()
{
    QTest::addColumn<bool>("by_key");
    QTest::newRow("Game, New") << false;
    // The keys are in its box, whose guard lets the window's shortcut through.
    QTest::newRow("Ctrl+N") << true;
}

void ComputerOpponentTest::new_while_typing()
{
    QFETCH(bool, by_key);
    open(ui::ComputerSides::red, watchable);
    TextLog angle(box(Control::red_angle), m_timers);
    start_round();
    const int rounds = round().number;
    QVERIFY(run_until([&] { return !angle.entries().empty() && angle.entries().back().text != "20"; }));

    if (by_key) {
        QCOMPARE(QApplication::focusWidget(), &box(Control::red_angle));
        m_started_at = m_timers.now();
        QTest::keyClick(m_main_window->windowHandle(), Qt::Key_N, Qt::ControlModifier);
    } else {
        start_round();
    }
    QCOMPARE(round().number, rounds + 1);
    QCOMPARE(box(Control::red_angle).text(), QString("20"));
    angle.clear();

    // It plays the new round from its start: thinks, types its whole angle
    // anew and fires.
    QVERIFY(run_until([&] { return round().turn == Side::green; }));
    QCOMPARE(round().number, rounds + 1);
    QVERIFY(typed_one_at_a_time(angle.entries(), box(Control::red_angle).text()));
    const milliseconds first_key = angle.entries().front().at - m_started_at;
    QVERIFY2(within(first_key, watchable.think_fresh), qPrintable(ms_text(first_key)));
}

void ComputerOpponentTest::credits_hold_the_move()
{
    open(ui::ComputerSides::red, watchable);
    start_round();
    QLineEdit& angle = box(Control::red_angle);
    QVERIFY(run_until([&] { return angle.text() != "20"; }));

    const QString at_open = angle.text();
    menu_command("m_credits").trigger(); // the box opens, and the call returns
    QPointer<QMessageBox> message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(message != nullptr);
    // Longer than all its typing takes.
    run_for(milliseconds{5000});
    QCOMPARE(angle.text(), at_open);
    QCOMPARE(round().turn, Side::red);

    message->accept();
    QVERIFY(run_until([&] { return round().turn == Side::green; }));
    QVERIFY(angle.text().startsWith(at_open));
}

void ComputerOpponentTest::a_menu_holds_the_move_data()
{
    QTest::addColumn<bool>("while_typing");
    QTest::newRow("while it thinks") << false;
    QTest::newRow("while it types") << true;
}

void ComputerOpponentTest::a_menu_holds_the_move()
{
    QFETCH(bool, while_typing);
    open(ui::ComputerSides::red, watchable);
    start_round();
    QLineEdit& angle = box(Control::red_angle);
    QLineEdit& velocity = box(Control::red_velocity);
    if (while_typing)
        QVERIFY(run_until([&] { return angle.text() != "20"; }));

    const QString angle_at_open = angle.text();
    const QString velocity_at_open = velocity.text();
    auto* game_menu = m_main_window->menuBar()->findChild<QMenu*>("m_game");
    QVERIFY(game_menu != nullptr);
    game_menu->popup(m_main_window->mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(QApplication::activePopupWidget() == game_menu);

    // Longer than its thinking and all its typing take.
    run_for(milliseconds{5000});
    QCOMPARE(angle.text(), angle_at_open);
    QCOMPARE(velocity.text(), velocity_at_open);
    QCOMPARE(round().turn, Side::red);

    game_menu->close();
    QVERIFY(run_until([&] { return round().turn == Side::green; }));
    QVERIFY(angle.text().startsWith(while_typing ? angle_at_open : QString()));
}

void ComputerOpponentTest::waits_as_a_person_reacts_after_a_menu_or_box_data()
{
    QTest::addColumn<bool>("credits");
    QTest::addColumn<bool>("while_typing");
    QTest::newRow("the Game menu, while it thinks") << false << false;
    QTest::newRow("the Game menu, while it types") << false << true;
    QTest::newRow("the Credits box, while it thinks") << true << false;
    QTest::newRow("the Credits box, while it types") << true << true;
}

void ComputerOpponentTest::waits_as_a_person_reacts_after_a_menu_or_box()
{
    QFETCH(bool, credits);
    QFETCH(bool, while_typing);
    open(ui::ComputerSides::red, watchable);
    start_round();
    QLineEdit& angle = box(Control::red_angle);
    if (while_typing)
        QVERIFY(run_until([&] { return angle.text() != "20"; }));

    auto* game_menu = m_main_window->menuBar()->findChild<QMenu*>("m_game");
    if (credits) {
        menu_command("m_credits").trigger();
    } else {
        game_menu->popup(m_main_window->mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(QApplication::activePopupWidget() == game_menu);
    }
    // Longer than its thinking and all its typing take: every wait has
    // fallen due under the menu or the box.
    run_for(milliseconds{5000});
    TextLog angle_log(angle, m_timers);
    TextLog velocity_log(box(Control::red_velocity), m_timers);
    const milliseconds closed_at = m_timers.now();
    if (credits)
        qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->accept();
    else
        game_menu->close();
    QVERIFY(run_until([&] { return !angle_log.entries().empty() || !velocity_log.entries().empty(); }));
    const milliseconds first_key
        = (angle_log.entries().empty() ? velocity_log.entries() : angle_log.entries()).front().at - closed_at;
    // Not at once, as it used to; and within a look at the box and a
    // person's moment.
    QVERIFY2(first_key >= ui::ComputerOpponent::reaction_time, qPrintable(ms_text(first_key)));
    QVERIFY2(first_key <= ui::ComputerOpponent::reaction_time + ui::ComputerOpponent::hold_poll,
             qPrintable(ms_text(first_key)));
}

void ComputerOpponentTest::hands_the_person_the_keys_as_their_round_starts_data()
{
    QTest::addColumn<float>("draw");
    QTest::addColumn<bool>("by_new");
    QTest::newRow("green starts, from the title") << 0.25f << false;
    QTest::newRow("green starts, after New") << 0.25f << true;
    QTest::newRow("red starts, from the title") << 0.5f << false;
    QTest::newRow("red starts, after New") << 0.5f << true;
}

void ComputerOpponentTest::hands_the_person_the_keys_as_their_round_starts()
{
    QFETCH(float, draw);
    QFETCH(bool, by_new);
    m_random.set_script({}, draw);
    const Side person = draw < 0.5f ? Side::green : Side::red;
    open(person == Side::green ? ui::ComputerSides::red : ui::ComputerSides::green, watchable);
    if (by_new)
        menu_command("m_new").trigger();
    else
        QTest::keyClick(m_main_window->windowHandle(), Qt::Key_A);
    QCOMPARE(round().turn, person);
    QLineEdit& angle = box(game::controls_of(person).angle);
    QCOMPARE(QApplication::focusWidget(), &angle);
    QVERIFY(angle.hasSelectedText());
    QCOMPARE(angle.selectedText(), angle.text());
    // What the person types goes in, replacing the angle handed over.
    for (Qt::Key key : {Qt::Key_4, Qt::Key_7})
        QTest::keyClick(m_main_window->windowHandle(), key);
    QCOMPARE(angle.text(), QStringLiteral("47"));
}

void ComputerOpponentTest::keeps_no_undo_history_of_its_keys()
{
    // Many turns in a round that never ends: an undo history of its keys
    // would grow with every one of them.
    m_random.set_script(unhittable_draws);
    open(ui::ComputerSides::both, brisk);
    bool undo_seen = false;
    start_round();
    const int rounds = round().number;
    // Looked at after every key of its, and at every pass of its shots.
    QVERIFY(run_until([&] {
        for (Control c : {Control::green_angle, Control::green_velocity, Control::red_angle, Control::red_velocity})
            undo_seen = undo_seen || box(c).isUndoAvailable();
        return round().number > rounds || undo_seen;
    }));
    QVERIFY(!undo_seen);
}

void ComputerOpponentTest::panels_say_who_plays_them_data()
{
    QTest::addColumn<std::optional<ui::ComputerSides>>("sides");
    QTest::addColumn<QString>("green");
    QTest::addColumn<QString>("red");
    QTest::newRow("two people") << std::optional<ui::ComputerSides>() << "GREEN'S INPUT" << "RED'S INPUT";
    QTest::newRow("computer red") << std::optional(ui::ComputerSides::red) << "GREEN'S INPUT"
                                  << "RED'S INPUT (COMPUTER)";
    QTest::newRow("computer green") << std::optional(ui::ComputerSides::green) << "GREEN'S INPUT (COMPUTER)"
                                    << "RED'S INPUT";
    QTest::newRow("computer both") << std::optional(ui::ComputerSides::both) << "GREEN'S INPUT (COMPUTER)"
                                   << "RED'S INPUT (COMPUTER)";
}

void ComputerOpponentTest::panels_say_who_plays_them()
{
    QFETCH(std::optional<ui::ComputerSides>, sides);
    QFETCH(QString, green);
    QFETCH(QString, red);
    if (sides) {
        open(*sides, brisk);
    } else {
        m_main_window = std::make_unique<ui::MainWindow>(m_rounds, m_clock, ui::Pace::free);
        m_main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main_window.get()));
    }
    for (auto [control, caption] : {std::pair{Control::green_panel, green}, std::pair{Control::red_panel, red}}) {
        auto* panel = static_cast<ui::InputPanel*>(m_main_window->control(control));
        QCOMPARE(panel->title(), caption);
        // The caption stands within the frame's top edge, clear of its
        // right end.
        QVERIFY2(panel->caption_rect().right() + 8 < panel->frame_rect().right(),
                 qPrintable(QString("%1 ends at %2, the frame at %3")
                                .arg(caption)
                                .arg(panel->caption_rect().right())
                                .arg(panel->frame_rect().right())));
    }
}

void ComputerOpponentTest::closes_the_round_message_when_playing_both()
{
    // The sharpshooter finds a hit on the first shot or soon after.
    open(ui::ComputerSides::both, brisk, game::highest_skill);
    std::optional<milliseconds> shown_at;
    std::optional<milliseconds> closed_at;
    QString text;
    QPointer<QMessageBox> shown;
    start_round();
    const int rounds = round().number;

    // Notes the round's message box when it comes up and when it goes.
    QVERIFY(run_until([&] {
        auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (message && !shown_at) {
            shown = message;
            shown_at = m_timers.now();
            text = message->text();
        } else if (shown_at && !closed_at && (shown.isNull() || !shown->isVisible())) {
            closed_at = m_timers.now();
        }
        return closed_at.has_value();
    }));
    QVERIFY2(text == "Red is history" || text == "Green eats dust !", qPrintable(text));
    QCOMPARE(*closed_at - *shown_at, ui::ComputerOpponent::message_time);

    // The next round is under way and a point was scored.
    QCOMPARE(round().number, rounds + 1);
    const bool green_scored = m_main_window->widget_window().text(Control::green_score) == "1";
    const bool red_scored = m_main_window->widget_window().text(Control::red_score) == "1";
    QVERIFY(green_scored != red_scored);
    QCOMPARE(green_scored, text == "Red is history");
}

void ComputerOpponentTest::the_demo_starts_by_itself()
{
    open(ui::ComputerSides::both, brisk);
    QVERIFY(test::shown(*m_main_window, Control::title));
    QVERIFY(run_until([&] { return round().number == 1; }));
    QCOMPARE(since_start(), ui::ComputerOpponent::demo_start_time);
    QVERIFY(!test::shown(*m_main_window, Control::title));
    // And it plays the round it started.
    QVERIFY(run_until(
        [&] { return round().last_landing[static_cast<std::size_t>(Side::red)].has_value() || round().number > 1; }));
}

void ComputerOpponentTest::a_key_starts_the_demo_at_once()
{
    // It thinks long over the first battlefield: nothing else starts a round
    // while the test waits.
    ui::PaceRanges slow_start = brisk;
    slow_start.think_fresh = {milliseconds{5000}, milliseconds{5000}};
    open(ui::ComputerSides::both, slow_start);
    QTest::keyClick(m_main_window.get(), Qt::Key_A);
    QCOMPARE(round().number, 1);
    // The demo's own start comes to nothing once the round is under way.
    run_for(ui::ComputerOpponent::demo_start_time + milliseconds{500});
    QCOMPARE(round().number, 1);
}

void ComputerOpponentTest::without_the_demo_the_title_waits()
{
    open(ui::ComputerSides::red, brisk);
    run_for(ui::ComputerOpponent::demo_start_time + milliseconds{1000});
    QVERIFY(!state().round_started);
    QVERIFY(test::shown(*m_main_window, Control::title));
}

void ComputerOpponentTest::the_demo_takes_new_when_neither_side_hits()
{
    m_random.set_script(unhittable_draws);
    open(ui::ComputerSides::both, brisk);
    // Every Enter reaching a velocity box is a shot of the computer's.
    std::map<int, int> shots_in_round;
    ShotCounter counter(*m_main_window, [&] { ++shots_in_round[round().number]; });
    // The rounds that Game, New started, the menu's command run.
    std::vector<int> new_rounds;
    QObject::connect(&menu_command("m_new"), &QAction::triggered, [&] { new_rounds.push_back(round().number); });
    start_round();
    QCOMPARE(new_rounds, std::vector<int>{1});

    QVERIFY(run_until([&] { return new_rounds.size() > 1 || round().number > 1; }));
    // Round 1 ended by its New alone, after that many shots: no hit ended it.
    QCOMPARE(new_rounds, (std::vector<int>{1, 2}));
    QCOMPARE(shots_in_round[1], ui::ComputerOpponent::shots_before_new_game);
    QCOMPARE(m_main_window->widget_window().text(Control::green_score), std::string("0"));
    QCOMPARE(m_main_window->widget_window().text(Control::red_score), std::string("0"));
}

void ComputerOpponentTest::against_a_person_it_never_takes_new()
{
    // The person plays green on the same field, clicking "X" at every turn.
    m_random.set_script(unhittable_draws);
    open(ui::ComputerSides::red, brisk);
    std::map<int, int> red_shots_in_round;
    ShotCounter counter(*m_main_window, [&] { ++red_shots_in_round[round().number]; });
    int news = 0;
    QObject::connect(&menu_command("m_new"), &QAction::triggered, [&] { ++news; });
    start_round();
    news = 0;

    const int enough = ui::ComputerOpponent::shots_before_new_game + 5;
    QVERIFY(run_until([&] {
        QWidget* fire = m_main_window->control(Control::green_fire);
        if (!state().shot_in_flight && round().turn == Side::green && fire->isVisible() && fire->isEnabled())
            QTest::mouseClick(fire, Qt::LeftButton);
        return red_shots_in_round[1] >= enough || round().number > 1;
    }));
    QCOMPARE(round().number, 1);
    QCOMPARE(news, 0);
}

void ComputerOpponentTest::over_the_network_its_enter_waits_until_a_shot_may_go()
{
    open(ui::ComputerSides::red, brisk);
    bool may_fire = false; // the other player's round box still open
    m_computer->play_shared({[&] { return may_fire; }, {}});
    start_round();
    // Thought and typed long since, and no Enter.
    QVERIFY(run_until(
        [&] { return box(Control::red_velocity).text() != "50" && box(Control::red_angle).text() != "20"; }));
    run_for(milliseconds{1000});
    QCOMPARE(round().turn, Side::red);
    QVERIFY(!round().last_landing_of(Side::red).has_value());
    may_fire = true;
    QVERIFY(run_until([&] { return round().turn == Side::green; }));
}

void ComputerOpponentTest::over_the_network_it_gives_a_round_up_by_the_shots_of_both_sides()
{
    open(ui::ComputerSides::red, brisk);
    // The match counts green's shots too; this many, none of them red's.
    int shots = ui::ComputerOpponent::shots_before_new_game;
    m_computer->play_shared({{}, [&] { return shots; }});
    start_round();
    int news = 0;
    QObject::connect(&menu_command("m_new"), &QAction::triggered, [&] {
        ++news;
        shots = 0; // a new round
    });
    QVERIFY(run_until([&] { return round().number == 2; }));
    QCOMPARE(news, 1);
    QVERIFY(!round().last_landing_of(Side::red).has_value());
    // One short of it, it plays on.
    shots = ui::ComputerOpponent::shots_before_new_game - 1;
    QVERIFY(run_until([&] { return round().turn == Side::green; }));
    QCOMPARE(round().number, 2);
}

QTEST_MAIN(ComputerOpponentTest)
#include "test_computer_opponent.moc"
