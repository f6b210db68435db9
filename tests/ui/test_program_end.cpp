// Ending the program: Quit and the close box end it at once, also during a
// shot or while a box is up; after that nothing more of the game runs (no
// step moves the ball, the shot timer stops, no point is scored), an ended
// window opens no box, and no further event reaches the game.

#include "box_up.h"
#include "fake_clock.h"
#include "run_until.h"
#include "scripted_random.h"
#include "shown.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <chrono>
#include <memory>

using game::Control;

class ProgramEnd : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // An earlier test's end of the program left every event loop to
        // come returning at once; the application's own loop clears that.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        m_random = std::make_unique<test::ScriptedRandom>(0.5f);
        m_rounds = std::make_unique<game::RandomRounds>(*m_random, m_clock);
        m_main_window = std::make_unique<ui::MainWindow>(*m_rounds, m_clock, ui::Pace::free);
        m_main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main_window.get()));
    }
    void cleanup() { m_main_window.reset(); }

    void quit_data();
    void quit();
    void quit_during_a_shot();
    void close_while_a_box_is_up_data();
    void close_while_a_box_is_up();
    void ended_window_opens_no_box();
    void events_after_the_end_do_nothing();

private:
    [[nodiscard]] QAction* action(const char* name) const
    {
        return m_main_window->menuBar()->findChild<QAction*>(name);
    }
    // Runs the event loop until the program has ended and the shot timer
    // has stopped, then a few passes more, where a step would show.
    [[nodiscard]] bool settle_after_the_end();

    std::unique_ptr<test::ScriptedRandom> m_random;
    test::FakeClock m_clock;
    std::unique_ptr<game::RandomRounds> m_rounds;
    std::unique_ptr<ui::MainWindow> m_main_window;
};

bool ProgramEnd::settle_after_the_end()
{
    const bool ended = test::run_until(
        [&] { return m_main_window->widget_window().ended() && !m_main_window->shot_timer().running(); },
        std::chrono::seconds(5));
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents();
    return ended;
}

void ProgramEnd::quit_data()
{
    QTest::addColumn<bool>("close_box");
    QTest::newRow("Quit") << false;
    QTest::newRow("close box") << true;
}

void ProgramEnd::quit()
{
    QFETCH(bool, close_box);
    if (close_box)
        m_main_window->close();
    else
        action("m_quit")->trigger();
    QVERIFY(m_main_window->widget_window().ended());
    QCOMPARE(m_main_window->game().waiting(), game::Waiting::ended);
    QVERIFY(!m_main_window->isVisible());
}

void ProgramEnd::quit_during_a_shot()
{
    // Every draw 0.5 gives red the first shot, with the focus in rangle.
    QTest::keyClick(m_main_window.get(), Qt::Key_A);
    QTest::keyClick(m_main_window->control(Control::red_angle), Qt::Key_Return);
    QCOMPARE(m_main_window->game().waiting(), game::Waiting::step);
    // Chosen while the ball flies: it runs between two steps.
    QPoint ball_at_quit;
    std::optional<int> step_at_quit;
    QTimer::singleShot(0, m_main_window.get(), [&] {
        ball_at_quit = m_main_window->control(Control::ball)->pos();
        step_at_quit = m_main_window->game().flight_step();
        action("m_quit")->trigger();
    });
    QVERIFY(settle_after_the_end());
    QVERIFY(step_at_quit.has_value());
    QCOMPARE(m_main_window->game().waiting(), game::Waiting::ended);
    // The shot stopped at once: the ball moved no more, no explosion, and
    // the turn never passed.
    QCOMPARE(m_main_window->control(Control::ball)->pos(), ball_at_quit);
    QVERIFY(!m_main_window->game().state().shot_in_flight);
    QVERIFY(!test::shown(*m_main_window, Control::explosion));
    QCOMPARE(m_main_window->game().round().turn, game::Side::red);
}

void ProgramEnd::close_while_a_box_is_up_data()
{
    QTest::addColumn<bool>("credits");
    QTest::newRow("a round's box") << false;
    QTest::newRow("the credits box") << true;
}

void ProgramEnd::close_while_a_box_is_up()
{
    // The box is modal, but closing the window still ends the program.
    QFETCH(bool, credits);
    QTest::keyClick(m_main_window.get(), Qt::Key_A);
    if (credits) {
        action("m_credits")->trigger();
    } else {
        // Red's shot at 25 and 88 destroys the green cannon.
        static_cast<QLineEdit*>(m_main_window->control(Control::red_angle))->setText("25");
        static_cast<QLineEdit*>(m_main_window->control(Control::red_velocity))->setText("88");
        QTest::keyClick(m_main_window->control(Control::red_angle), Qt::Key_Return);
    }
    QVERIFY(test::wait_for_box() != nullptr);
    QCOMPARE(m_main_window->game().waiting(), game::Waiting::box);
    QCOMPARE(m_main_window->widget_window().message_up(),
             std::optional(credits ? game::MessageKind::credits : game::MessageKind::green_destroyed));
    QVERIFY(m_main_window->windowHandle()->close());

    QVERIFY(settle_after_the_end());
    QCOMPARE(m_main_window->game().waiting(), game::Waiting::ended);
    QVERIFY(!m_main_window->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Nothing the box held back followed: no point, no next round.
    QCOMPARE(m_main_window->widget_window().text(Control::red_score), std::string("0"));
    QCOMPARE(m_random->draws(), 35);
}

void ProgramEnd::ended_window_opens_no_box()
{
    ui::WidgetWindow& w = m_main_window->widget_window();
    w.end_program();
    bool shown = false;
    w.set_message_handler([&](const QString&, const QString&) { shown = true; });
    // Nobody to read it: the game goes straight on, and has nothing to do.
    QVERIFY(!w.show_message(game::MessageKind::red_destroyed));
    QVERIFY(!shown);
    QCOMPARE(w.message_up(), std::nullopt);
    QCOMPARE(test::box_up(), nullptr);
}

void ProgramEnd::events_after_the_end_do_nothing()
{
    m_main_window->widget_window().end_program();
    m_main_window->show();
    QTest::keyClick(m_main_window.get(), Qt::Key_A);
    QCOMPARE(m_random->draws(), 0);
    QVERIFY(test::shown(*m_main_window, Control::title));
}

QTEST_MAIN(ProgramEnd)
#include "test_program_end.moc"
