// Ending the program: Quit and the close box end it at once; after that a
// yield or a message box unwinds whatever of the game was running, and no
// further event reaches the game.

#include "box_up.h"
#include "fake_clock.h"
#include "scripted_random.h"
#include "shown.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>
#include <QtTest>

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
        m_main_window = std::make_unique<ui::MainWindow>(*m_random, m_clock, ui::Pace::free);
        m_main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main_window.get()));
    }
    void cleanup() { m_main_window.reset(); }

    void quit_data();
    void quit();
    void quit_during_a_shot();
    void close_while_a_box_is_up_data();
    void close_while_a_box_is_up();
    void ended_window_stops_the_game();
    void events_after_the_end_do_nothing();

private:
    std::unique_ptr<test::ScriptedRandom> m_random;
    test::FakeClock m_clock;
    std::unique_ptr<ui::MainWindow> m_main_window;
};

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
        m_main_window->menuBar()->findChild<QAction*>("m_quit")->trigger();
    QVERIFY(m_main_window->engine().ended());
    QVERIFY(!m_main_window->isVisible());
}

void ProgramEnd::quit_during_a_shot()
{
    // Every draw 0.5 gives red the first shot, with the focus in rangle.
    QTest::keyClick(m_main_window.get(), Qt::Key_A);
    QAction* quit = m_main_window->menuBar()->findChild<QAction*>("m_quit");
    // Chosen while the ball flies: it runs at the flight's first yield.
    QTimer::singleShot(0, quit, &QAction::trigger);
    QTest::keyClick(m_main_window->control(Control::red_angle), Qt::Key_Return);
    QVERIFY(m_main_window->engine().ended());
    // The shot stopped at once: no explosion, and the turn never passed.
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
    bool closed = false;
    {
        const test::WhenBoxUp close([&](QMessageBox&) {
            if (closed)
                return;
            closed = true;
            QVERIFY(m_main_window->windowHandle()->close());
        });
        if (credits) {
            m_main_window->menuBar()->findChild<QAction*>("m_credits")->trigger();
        } else {
            QVERIFY_THROWS_EXCEPTION(game::ProgramEnded,
                                     m_main_window->engine().show_message(game::MessageKind::green_destroyed));
        }
    }
    QVERIFY(closed);
    QVERIFY(m_main_window->engine().ended());
    QVERIFY(!m_main_window->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void ProgramEnd::ended_window_stops_the_game()
{
    ui::WidgetWindow& w = m_main_window->engine();
    w.end_program();
    QVERIFY_THROWS_EXCEPTION(game::ProgramEnded, w.yield());
    bool shown = false;
    w.set_message_handler([&](const QString&, const QString&) { shown = true; });
    QVERIFY_THROWS_EXCEPTION(game::ProgramEnded, w.show_message(game::MessageKind::red_destroyed));
    QVERIFY(!shown);
}

void ProgramEnd::events_after_the_end_do_nothing()
{
    m_main_window->engine().end_program();
    m_main_window->show();
    QTest::keyClick(m_main_window.get(), Qt::Key_A);
    QCOMPARE(m_random->draws(), 0);
    QVERIFY(test::shown(*m_main_window, Control::title));
}

QTEST_MAIN(ProgramEnd)
#include "test_program_end.moc"
