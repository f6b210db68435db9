// New chosen before every step of a short shot through the real window,
// every flight step and the explosion pause: the old ball stops where it was,
// nothing explodes, the scores read "0", the new round shows its own panel
// and focus as a round from the title does, and its first shot flies and
// passes the turn. For a person's click on "X" and for Enter in the velocity
// box, as the computer fires.
//
// Every draw is 0.5 but the new round's pick: red starts the first round on
// the known battlefield, where red's 30 / 35 and green's 80 / 5 come down on
// their own flat ground after 6 and 12 steps.

#include "fake_clock.h"
#include "scripted_random.h"
#include "event_watch.h"
#include "shown.h"
#include "test_round.h"
#include "ui/main_window.h"
#include "ui/surface.h"
#include "wait_for_shot.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

using game::Control;
using game::Side;

namespace {

struct Shot {
    Side side;
    const char* angle;
    const char* velocity;
};

constexpr Shot red_short{Side::red, "30", "35"};
constexpr Shot green_short{Side::green, "80", "5"};


} // namespace

class NewDuringAShot : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { m_main_window.reset(); }
    void before_every_step_of_the_shot_data();
    void before_every_step_of_the_shot();

private:
    void start();
    void type_entries(const Shot& shot);
    void pull(Side side, bool enter_in_velocity);
    // The steps of the shot, with New chosen between two of them, before
    // step `new_at` (0: none); the number of steps the shot ran to.
    int fire_with_new_at(const Shot& shot, bool enter_in_velocity, int new_at, Side new_starter);
    [[nodiscard]] const game::GameState& state() const { return m_main_window->game().state(); }
    [[nodiscard]] const game::Round& round() const { return m_main_window->game().round(); }
    [[nodiscard]] QLineEdit* box(Control c) const { return static_cast<QLineEdit*>(m_main_window->control(c)); }

    std::unique_ptr<test::ScriptedRandom> m_random;
    test::FakeClock m_clock;
    std::unique_ptr<game::RandomRounds> m_rounds;
    std::unique_ptr<ui::MainWindow> m_main_window;
    QStringList m_messages;
    int m_explosions_after_new = 0;
    QPoint m_ball_at_new;
    QImage m_picture_after_new;
};

void NewDuringAShot::start()
{
    m_main_window.reset();
    m_random = std::make_unique<test::ScriptedRandom>(0.5f);
    m_rounds = std::make_unique<game::RandomRounds>(*m_random, m_clock);
    m_main_window = std::make_unique<ui::MainWindow>(*m_rounds, m_clock, ui::Pace::free);
    m_main_window->widget_window().set_message_handler([this](const QString& text, const QString&) { m_messages << text; });
    m_main_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main_window.get()));
    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_A);
    QCOMPARE(m_random->draws(), 35);
    m_clock.set_step_per_reading(0.05);
}

void NewDuringAShot::type_entries(const Shot& shot)
{
    const game::SideControls boxes = game::controls_of(shot.side);
    box(boxes.angle)->setText(shot.angle);
    box(boxes.velocity)->setText(shot.velocity);
}

void NewDuringAShot::pull(Side side, bool enter_in_velocity)
{
    const game::SideControls controls = game::controls_of(side);
    if (enter_in_velocity)
        QTest::keyClick(m_main_window->control(controls.velocity), Qt::Key_Return);
    else
        QTest::mouseClick(m_main_window->control(controls.fire), Qt::LeftButton);
}

int NewDuringAShot::fire_with_new_at(const Shot& shot, bool enter_in_velocity, int new_at, Side new_starter)
{
    if (shot.side == Side::green) {
        // Red's dud hands green the turn.
        type_entries({Side::red, "20", "10"});
        pull(Side::red, false);
        if (!test::wait_for_shot(*m_main_window))
            return -1;
    }
    type_entries(shot);
    QAction* new_game = m_main_window->findChild<QAction*>("m_new");
    int steps = 0;
    bool renewed = false;
    m_explosions_after_new = 0;
    const test::ShowWatch explo(*m_main_window->control(Control::explosion), [&] { m_explosions_after_new += renewed; });
    ui::ShotTimer& timer = m_main_window->shot_timer();
    {
        timer.before_step = [&] {
            if (!state().shot_in_flight || renewed || ++steps != new_at)
                return;
            m_random->set_script(std::vector<float>(game::battlefield_draw_count, 0.5f),
                                 test::starting_draw(new_starter));
            renewed = true;
            new_game->trigger();
            m_ball_at_new = m_main_window->control(Control::ball)->pos();
            m_picture_after_new = m_main_window->surface().picture().copy();
        };
        pull(shot.side, enter_in_velocity);
        const bool ended = test::wait_for_shot(*m_main_window);
        timer.before_step = nullptr;
        if (!ended)
            return -1;
    }
    return steps;
}

void NewDuringAShot::before_every_step_of_the_shot_data()
{
    QTest::addColumn<bool>("green_fires");
    QTest::addColumn<bool>("enter_in_velocity");
    QTest::newRow("red's X") << false << false;
    QTest::newRow("Enter in red's velocity") << false << true;
    QTest::newRow("green's X") << true << false;
    QTest::newRow("Enter in green's velocity") << true << true;
}

void NewDuringAShot::before_every_step_of_the_shot()
{
    QFETCH(bool, green_fires);
    QFETCH(bool, enter_in_velocity);
    const Shot& shot = green_fires ? green_short : red_short;

    // The whole shot without New: its steps, then the pause.
    start();
    const int steps = fire_with_new_at(shot, enter_in_velocity, 0, Side::red);
    QVERIFY2(steps > (green_fires ? 12 : 6), "the steps and the pause");
    QVERIFY(m_messages.isEmpty());

    for (const Side starter : {Side::green, Side::red}) {
        for (int at = 1; at <= steps; ++at) {
            const QByteArray where = QString("New before step %1 of %2, %3 starts")
                                         .arg(at)
                                         .arg(steps)
                                         .arg(starter == Side::green ? "green" : "red")
                                         .toUtf8();
            start();
            box(Control::green_score)->setText("3");
            box(Control::red_score)->setText("5");
            QCOMPARE(fire_with_new_at(shot, enter_in_velocity, at, starter), at);

            const game::SideControls up = game::controls_of(starter);
            const game::SideControls waiting = game::controls_of(game::other(starter));
            QVERIFY2(!state().shot_in_flight, where.constData());
            QVERIFY2(box(Control::green_score)->text() == "0", where.constData());
            QVERIFY2(box(Control::red_score)->text() == "0", where.constData());
            QVERIFY2(m_random->draws() == 70, where.constData());
            QVERIFY2(m_explosions_after_new == 0, where.constData());
            QVERIFY2(!test::shown(*m_main_window, Control::explosion), where.constData());
            QVERIFY2(!test::shown(*m_main_window, Control::ball), where.constData());
            QVERIFY2(m_main_window->control(Control::ball)->pos() == m_ball_at_new, where.constData());
            QVERIFY2(m_main_window->surface().picture() == m_picture_after_new, where.constData());
            QVERIFY2(m_messages.isEmpty(), where.constData());
            QVERIFY2(round().turn == starter, where.constData());
            QVERIFY2(test::shown(*m_main_window, up.panel) && !test::shown(*m_main_window, waiting.panel), where.constData());
            QVERIFY2(m_main_window->control(up.fire)->isEnabled() && m_main_window->control(waiting.angle)->isEnabled(),
                     where.constData());
            // Red picked: typing goes into red's angle box. Green picked: the
            // window keeps the keys until green clicks into a box.
            QWidget* focus = starter == Side::red ? m_main_window->control(up.angle) : m_main_window.get();
            QVERIFY2(QApplication::focusWidget() == focus, where.constData());

            // The new game's first shot flies and passes the turn.
            bool ball_seen = false;
            const test::ShowWatch ball(*m_main_window->control(Control::ball), [&] { ball_seen = true; });
            type_entries(starter == Side::green ? green_short : red_short);
            pull(starter, enter_in_velocity);
            QVERIFY2(test::wait_for_shot(*m_main_window), where.constData());
            QVERIFY2(ball_seen, where.constData());
            QVERIFY2(round().turn == game::other(starter), where.constData());
            QVERIFY2(test::shown(*m_main_window, waiting.panel) && !test::shown(*m_main_window, up.panel), where.constData());
            QVERIFY2(QApplication::focusWidget() == m_main_window->control(waiting.angle), where.constData());
            QVERIFY2(m_messages.isEmpty(), where.constData());
        }
    }
}

QTEST_MAIN(NewDuringAShot)
#include "test_new_during_a_shot.moc"
