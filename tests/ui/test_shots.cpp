// Shots fired through the real window: Enter in either entry box, a click
// on "X" or Enter on a focused "X" starts the shot, which runs on with all
// six entry controls disabled, then passes the turn; keys typed during the
// flight reach no box, Tab included; entries the game cannot use are
// corrected in their boxes and the game goes on.

#include "at_every_pass.h"
#include "fake_clock.h"
#include "scripted_random.h"
#include "shown.h"
#include "wait_for_shot.h"
#include "ui/main_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>

#include <algorithm>
#include <array>
#include <memory>

using game::Control;

namespace {

// How a shot is set off. fire() turns each value into real input: the two enter_in values click
// into a box and press Return, click_on_x is a mouse click, and the last two put the focus on the
// button and press one of the two Enter keys.
enum class Trigger { enter_in_angle, enter_in_velocity, click_on_x, return_on_x, keypad_enter_on_x };

// One side's four controls, so each test is written once and run for either side. Two panels are
// told apart by comparing their panel member.
struct Panel {
    Control panel;
    Control angle;
    Control velocity;
    Control button;
};

constexpr Panel green{Control::green_panel, Control::green_angle, Control::green_velocity, Control::green_fire};
constexpr Panel red{Control::red_panel, Control::red_angle, Control::red_velocity, Control::red_fire};

// The controls that all_entry_controls() checks together. The score boxes are not among them.
constexpr std::array entry_controls{Control::red_angle,   Control::red_velocity, Control::green_angle,
                                    Control::green_velocity, Control::green_fire,  Control::red_fire};

// Every draw the same: 0.25 gives green the first shot, 0.5 red. Neither
// battlefield lets the first shot at 20 and 50 win the round.
constexpr float green_starts = 0.25f;
// 0.25 and 0.5 are both exact in binary, and the data rows hand these same constants to the tests,
// so a fetched draw can be compared with == to tell which side starts.
constexpr float red_starts = 0.5f;

} // namespace

// addColumn and QFETCH carry values in a QVariant, which needs the type registered. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(game::Control)
Q_DECLARE_METATYPE(Trigger)

class Shots : public QObject {
    Q_OBJECT

private slots:
    // Runs after every data row. The window goes before start() replaces m_random, so it is never
    // left with a destroyed generator, and messages from one row cannot count in the next.
    void cleanup()
    {
        m_main_window.reset();
        m_messages.clear();
    }

    void fire_triggers_data();
    void fire_triggers();
    void keys_in_a_box_data();
    void keys_in_a_box();
    void keys_during_a_flight_data();
    void keys_during_a_flight();
    void entries_corrected_data();
    void entries_corrected();
    void handed_angle_replaced_data();
    void handed_angle_replaced();

private:
    // The first round, started from the title with a key.
    void start(float draw);
    [[nodiscard]] QLineEdit* box(Control c) const { return static_cast<QLineEdit*>(m_main_window->control(c)); }
    [[nodiscard]] bool all_entry_controls(bool enabled) const;
    [[nodiscard]] bool in_flight() const;
    [[nodiscard]] bool waiting_for(const Panel& side) const;
    void fire(const Panel& side, Trigger trigger);
    // Types into whatever holds the keyboard focus, as a player does.
    void type(const QString& keys);

    std::unique_ptr<test::ScriptedRandom> m_random;
    test::FakeClock m_clock;
    std::unique_ptr<game::RandomRounds> m_rounds;
    std::unique_ptr<ui::MainWindow> m_main_window;
    // Filled by the handler set in start(). The tests that read it expect it to stay empty.
    QStringList m_messages;
};

void Shots::start(float draw)
{
    m_main_window.reset();
    m_random = std::make_unique<test::ScriptedRandom>(draw);
    m_rounds = std::make_unique<game::RandomRounds>(*m_random, m_clock);
    m_main_window = std::make_unique<ui::MainWindow>(*m_rounds, m_clock, ui::Pace::free);
    m_main_window->widget_window().set_message_handler([this](const QString& text, const QString&) {
        m_messages << text;
    });
    m_main_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main_window.get()));
    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_A);
    QCOMPARE(m_random->draws(), 35);
}

bool Shots::all_entry_controls(bool enabled) const
{
    // Passing false asks that all six be disabled, which is not the opposite of passing true: with
    // three enabled and three disabled, both calls return false.
    return std::ranges::all_of(entry_controls,
                               [&](Control c) { return m_main_window->control(c)->isEnabled() == enabled; });
}

bool Shots::in_flight() const
{
    // Covers both phases of a shot, the ball's flight and the explosion pause after it.
    return test::shown(*m_main_window, Control::ball) || test::shown(*m_main_window, Control::explosion);
}

bool Shots::waiting_for(const Panel& side) const
{
    const Panel& other = side.panel == green.panel ? red : green;
    // The turn has fully arrived only when all of this holds: this side's panel alone is shown,
    // the focus is in its angle box, and the six controls are enabled again, those on the hidden
    // panel included.
    return test::shown(*m_main_window, side.panel) && !test::shown(*m_main_window, other.panel)
        && m_main_window->focusWidget() == m_main_window->control(side.angle) && all_entry_controls(true);
}

// The shot runs inside the event sent here, so it is over when this returns. Callers check the
// result straight afterwards and set up any probe beforehand.
void Shots::fire(const Panel& side, Trigger trigger)
{
    QWidget* button = m_main_window->control(side.button);
    if (trigger == Trigger::click_on_x) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    if (trigger == Trigger::return_on_x || trigger == Trigger::keypad_enter_on_x) {
        // The player tabs to the button, then presses Enter.
        button->setFocus(Qt::TabFocusReason);
        // The key below goes to whatever has the focus, so this makes sure the button really took
        // it.
        QCOMPARE(m_main_window->focusWidget(), button);
        // Qt gives the main Return key and the keypad's Enter different key codes, and the keypad
        // one also carries a modifier, so each is tried separately.
        if (trigger == Trigger::return_on_x)
            QTest::keyClick(m_main_window->windowHandle(), Qt::Key_Return);
        else
            QTest::keyClick(m_main_window->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
        return;
    }
    QWidget* target = m_main_window->control(trigger == Trigger::enter_in_angle ? side.angle : side.velocity);
    // The player clicks into the box, then presses Enter there.
    QTest::mouseClick(target, Qt::LeftButton);
    // If the click had not moved the focus, Return would go to another control and the row would
    // test the wrong box.
    QCOMPARE(m_main_window->focusWidget(), target);
    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_Return);
}

void Shots::type(const QString& keys)
{
    // Characters must be Latin-1, as toLatin1() turns others into 0.
    for (QChar key : keys)
        QTest::keyClick(m_main_window->windowHandle(), key.toLatin1());
}

void Shots::fire_triggers_data()
{
    QTest::addColumn<float>("draw");
    QTest::addColumn<Trigger>("trigger");
    QTest::newRow("green, Enter in gangle") << green_starts << Trigger::enter_in_angle;
    QTest::newRow("green, Enter in gvelocity") << green_starts << Trigger::enter_in_velocity;
    QTest::newRow("green, Command1") << green_starts << Trigger::click_on_x;
    QTest::newRow("green, Return on Command1") << green_starts << Trigger::return_on_x;
    QTest::newRow("green, keypad Enter on Command1") << green_starts << Trigger::keypad_enter_on_x;
    QTest::newRow("red, Enter in rangle") << red_starts << Trigger::enter_in_angle;
    QTest::newRow("red, Enter in rvelocity") << red_starts << Trigger::enter_in_velocity;
    QTest::newRow("red, Command2") << red_starts << Trigger::click_on_x;
    QTest::newRow("red, Return on Command2") << red_starts << Trigger::return_on_x;
    QTest::newRow("red, keypad Enter on Command2") << red_starts << Trigger::keypad_enter_on_x;
}

void Shots::fire_triggers()
{
    QFETCH(float, draw);
    QFETCH(Trigger, trigger);
    start(draw);
    const bool green_fires = m_main_window->game().round().turn == game::Side::green;
    QCOMPARE(green_fires, draw == green_starts);
    const Panel& side = green_fires ? green : red;
    const Panel& other = green_fires ? red : green;

    int steps = 0;
    int enabled_during = 0;
    {
        const test::AtEveryPass probe([&] {
            if (!in_flight())
                return;
            ++steps;
            if (!all_entry_controls(false))
                ++enabled_during;
        });
        fire(side, trigger);
        QVERIFY(test::wait_for_shot(*m_main_window));
    }

    // The flight and the explosion pause both take many passes.
    QVERIFY(steps > 20);
    QCOMPARE(enabled_during, 0);
    QVERIFY(!in_flight());
    QVERIFY(waiting_for(other));
    QCOMPARE(m_main_window->game().round().turn, green_fires ? game::Side::red : game::Side::green);
    // The entries stay as they were; Enter typed nothing into them.
    QCOMPARE(box(side.angle)->text(), QString("20"));
    QCOMPARE(box(side.velocity)->text(), QString("50"));
    QCOMPARE(m_messages.size(), 0);
    QCOMPARE(m_random->draws(), 35);
}

void Shots::keys_in_a_box_data()
{
    QTest::addColumn<Control>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("fires");
    // Typed as the flags type on purpose. A row's values must match their column's type exactly,
    // and Qt::NoModifier alone is a plain enumerator; the int() casts on the keys are there for
    // the same reason.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // clang-format off
    QTest::newRow("Return in rangle")          << Control::red_angle    << int(Qt::Key_Return) << none << true;
    QTest::newRow("keypad Enter in rvelocity") << Control::red_velocity << int(Qt::Key_Enter)
                                               << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
    QTest::newRow("a letter in rangle")        << Control::red_angle    << int(Qt::Key_A)      << none << false;
    QTest::newRow("Escape in rvelocity")       << Control::red_velocity << int(Qt::Key_Escape) << none << false;
    QTest::newRow("Tab in rangle")             << Control::red_angle    << int(Qt::Key_Tab)    << none << false;
    // Return fires from the angle and velocity boxes, but a score box must ignore it.
    QTest::newRow("Return in a score box")     << Control::red_score    << int(Qt::Key_Return) << none << false;
    // clang-format on
}

void Shots::keys_in_a_box()
{
    QFETCH(Control, box);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, fires);
    start(red_starts);
    int steps = 0;
    {
        const test::AtEveryPass probe([&] { steps += in_flight(); });
        QTest::keyClick(m_main_window->control(box), Qt::Key(key), modifiers);
        QVERIFY(test::wait_for_shot(*m_main_window));
    }
    QCOMPARE(steps > 0, fires);
    QCOMPARE(m_main_window->game().round().turn, fires ? game::Side::green : game::Side::red);
}

void Shots::keys_during_a_flight_data()
{
    QTest::addColumn<float>("draw");
    QTest::addColumn<Trigger>("trigger");
    // Disabling the box with the focus used to pass the focus on down the tab
    // order, past the other disabled controls, into the green score box.
    QTest::newRow("green, from gangle") << green_starts << Trigger::enter_in_angle;
    QTest::newRow("green, from gvelocity") << green_starts << Trigger::enter_in_velocity;
    QTest::newRow("red, from rangle") << red_starts << Trigger::enter_in_angle;
    QTest::newRow("red, from rvelocity") << red_starts << Trigger::enter_in_velocity;
}

void Shots::keys_during_a_flight()
{
    QFETCH(float, draw);
    QFETCH(Trigger, trigger);
    start(draw);
    const Panel& side = m_main_window->game().round().turn == game::Side::green ? green : red;
    const std::string wind = m_main_window->widget_window().text(Control::wind_label);

    QWidget* focus_in_flight = nullptr;
    QWidget* focus_after_tabs = nullptr;
    int typed = 0;
    {
        const test::AtEveryPass probe([&] {
            // Once in the flight and once in the explosion pause, with Tab
            // and Shift+Tab among the keys: Tab used to move the focus from
            // the window into a score box.
            const bool flying = test::shown(*m_main_window, Control::ball);
            const bool exploding = test::shown(*m_main_window, Control::explosion);
            if ((typed == 0 && flying) || (typed == 1 && exploding)) {
                ++typed;
                // The keys run the event loop, and the shot's steps with
                // it: the pause is held while they are typed, or it would
                // end among them and hand the keys on to the next player.
                m_clock.set_step_per_reading(exploding ? 0.0 : 0.1);
                focus_in_flight = m_main_window->focusWidget();
                QTest::keyClick(m_main_window->windowHandle(), Qt::Key_Tab);
                type("9z");
                QTest::keyClick(m_main_window->windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
                type(" 1");
                QTest::keyClick(m_main_window->windowHandle(), Qt::Key_Tab);
                QTest::keyClick(m_main_window->windowHandle(), Qt::Key_Tab);
                type("7");
                focus_after_tabs = m_main_window->focusWidget();
                QVERIFY(in_flight());
                m_clock.set_step_per_reading(0.1);
            }
        });
        fire(side, trigger);
        QVERIFY(test::wait_for_shot(*m_main_window));
    }

    QCOMPARE(typed, 2);
    for (Control score : {Control::green_score, Control::red_score})
        QCOMPARE(box(score)->text(), QString("0"));
    QCOMPARE(focus_in_flight, static_cast<QWidget*>(m_main_window.get()));
    QCOMPARE(focus_after_tabs, static_cast<QWidget*>(m_main_window.get()));
    for (Control entry : {Control::green_angle, Control::red_angle})
        QCOMPARE(box(entry)->text(), QString("20"));
    for (Control entry : {Control::green_velocity, Control::red_velocity})
        QCOMPARE(box(entry)->text(), QString("50"));
    // The window's own keys start nothing once the title is gone.
    QCOMPARE(m_random->draws(), 35);
    QCOMPARE(m_main_window->widget_window().text(Control::wind_label), wind);
    QVERIFY(waiting_for(side.panel == green.panel ? red : green));
}

void Shots::entries_corrected_data()
{
    QTest::addColumn<Control>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("angle_after");
    QTest::addColumn<QString>("velocity_after");

    // Short enough for a QLineEdit's default limit of 32767 characters, yet as a number far above
    // the largest double, about 1.8e308. The same is true of the value of 1e999.
    const QString digits(10000, QChar('9'));
    QTest::newRow("angle of letters") << Control::red_angle << "abc" << false << "20" << "50";
    QTest::newRow("empty angle") << Control::red_angle << "" << false << "20" << "50";
    QTest::newRow("angle too large to read") << Control::red_angle << "1e999" << false << "20" << "50";
    QTest::newRow("pasted 10000-digit angle") << Control::red_angle << digits << true << "20" << "50";
    // An unusable velocity becomes 5, not the 50 the box started with, whereas an unusable angle
    // becomes 20, the same as its starting text.
    QTest::newRow("velocity of letters") << Control::red_velocity << "abc" << false << "20" << "5";
    QTest::newRow("empty velocity") << Control::red_velocity << "" << false << "20" << "5";
    // No upper bound on the velocity: the ball flies until it strikes
    // something or leaves the playfield.
    QTest::newRow("velocity too large to read") << Control::red_velocity << "1e999" << false << "20"
                                                << "1e999";
    QTest::newRow("pasted 10000-digit velocity") << Control::red_velocity << digits << true << "20"
                                                 << digits;
}

void Shots::entries_corrected()
{
    QFETCH(Control, entry);
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, angle_after);
    QFETCH(QString, velocity_after);
    start(red_starts);

    QLineEdit* target = box(entry);
    QTest::mouseClick(target, Qt::LeftButton);
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    if (pasted) {
        QGuiApplication::clipboard()->setText(typed);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    } else if (typed.isEmpty()) {
        QTest::keyClick(target, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(target, typed);
    }
    QCOMPARE(target->text(), typed);

    QTest::keyClick(target, Qt::Key_Return);
    // Corrected as the shot is fired, before its first step.
    QCOMPARE(box(Control::red_angle)->text(), angle_after);
    QCOMPARE(box(Control::red_velocity)->text(), velocity_after);
    QVERIFY(test::wait_for_shot(*m_main_window));
    QCOMPARE(box(Control::red_angle)->text(), angle_after);
    QCOMPARE(box(Control::red_velocity)->text(), velocity_after);
    QVERIFY(!in_flight());
    QVERIFY(waiting_for(green));

    // The game goes on: green shoots, and the turn comes back to red.
    fire(green, Trigger::enter_in_angle);
    QVERIFY(test::wait_for_shot(*m_main_window));
    QVERIFY(waiting_for(red));
    QCOMPARE(m_messages.size(), 0);
}

void Shots::handed_angle_replaced_data()
{
    QTest::addColumn<float>("draw");
    QTest::newRow("turn passes to red") << green_starts;
    QTest::newRow("turn passes to green") << red_starts;
}

void Shots::handed_angle_replaced()
{
    QFETCH(float, draw);
    start(draw);
    const Panel& shooter = draw == green_starts ? green : red;
    const Panel& next = draw == green_starts ? red : green;
    fire(shooter, Trigger::click_on_x);
    QVERIFY(test::wait_for_shot(*m_main_window));
    QVERIFY(waiting_for(next));

    // The game hands over the angle box: typing replaces its text.
    QLineEdit* angle = box(next.angle);
    type("45");
    QCOMPARE(angle->text(), QString("45"));

    // A click places the cursor where clicked, here at the end.
    QTest::mouseClick(angle, Qt::LeftButton, {}, QPoint(angle->width() - 4, angle->height() / 2));
    type("7");
    QCOMPARE(angle->text(), QString("457"));
    QTest::mouseClick(angle, Qt::LeftButton, {}, QPoint(3, angle->height() / 2));
    type("1");
    QCOMPARE(angle->text(), QString("1457"));
    QCOMPARE(m_messages.size(), 0);
}

// Creates the application and runs the private slots, each test once per row of its _data
// function. The .moc include below is needed because the Q_OBJECT class is defined in a source
// file.
QTEST_MAIN(Shots)
#include "test_shots.moc"
