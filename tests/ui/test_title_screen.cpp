// The title screen and the events into the game: a character key reaching
// the window or a click on a title label starts the first round, a key that
// produces no character does nothing, and the entry boxes fire on Enter
// while still taking every other key as typed text.

#include "fake_clock.h"
#include "scripted_random.h"
#include "shown.h"
#include "wait_for_shot.h"
#include "ui/main_window.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

using game::Control;

Q_DECLARE_METATYPE(game::Control)

class TitleScreen : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_random = std::make_unique<test::ScriptedRandom>(0.5f);
        m_rounds = std::make_unique<game::RandomRounds>(*m_random, m_clock);
        m_main_window = std::make_unique<ui::MainWindow>(*m_rounds, m_clock, ui::Pace::free);
        m_main_window->widget_window().set_message_handler([this](const QString& text, const QString&) {
            m_messages << text;
        });
        m_main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main_window.get()));
    }
    void cleanup()
    {
        m_main_window.reset();
        m_messages.clear();
    }

    void key_at_title_data();
    void key_at_title();
    void second_key_does_nothing();
    void click_on_title_data();
    void click_on_title();
    void new_from_menu();
    void entry_box_keys();
    void enter_fires();
    void button_fires();
    void green_start_leaves_focus_with_window();

private:
    [[nodiscard]] bool round_started() const;
    [[nodiscard]] bool at_title() const;

    std::unique_ptr<test::ScriptedRandom> m_random;
    test::FakeClock m_clock;
    std::unique_ptr<game::RandomRounds> m_rounds;
    std::unique_ptr<ui::MainWindow> m_main_window;
    QStringList m_messages;
};

bool TitleScreen::round_started() const
{
    // A round takes 34 draws for the battlefield and one for the first player.
    return m_random->draws() == 35 && !test::shown(*m_main_window, Control::title) && !test::shown(*m_main_window, Control::subtitle)
        && test::shown(*m_main_window, Control::green_panel) != test::shown(*m_main_window, Control::red_panel) && test::shown(*m_main_window, Control::green_score)
        && test::shown(*m_main_window, Control::red_score) && !test::shown(*m_main_window, Control::blast);
}

bool TitleScreen::at_title() const
{
    return m_random->draws() == 0 && test::shown(*m_main_window, Control::title) && test::shown(*m_main_window, Control::subtitle)
        && !test::shown(*m_main_window, Control::green_panel) && !test::shown(*m_main_window, Control::red_panel) && !test::shown(*m_main_window, Control::green_score);
}

void TitleScreen::key_at_title_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("starts");
    QTest::newRow("letter") << int(Qt::Key_A) << true;
    QTest::newRow("digit") << int(Qt::Key_7) << true;
    QTest::newRow("enter") << int(Qt::Key_Return) << true;
    QTest::newRow("space") << int(Qt::Key_Space) << true;
    QTest::newRow("shift") << int(Qt::Key_Shift) << false;
    QTest::newRow("arrow") << int(Qt::Key_Left) << false;
    QTest::newRow("function key") << int(Qt::Key_F5) << false;
}

void TitleScreen::key_at_title()
{
    QFETCH(int, key);
    QFETCH(bool, starts);
    QVERIFY(at_title());
    // Nothing at the title can hold the focus, so the key reaches the window.
    QTest::keyClick(m_main_window->windowHandle(), Qt::Key(key));
    QCOMPARE(round_started(), starts);
    QCOMPARE(at_title(), !starts);
}

void TitleScreen::second_key_does_nothing()
{
    QTest::keyClick(m_main_window.get(), Qt::Key_Z);
    QVERIFY(round_started());
    const std::string wind = m_main_window->widget_window().text(Control::wind_label);
    QTest::keyClick(m_main_window.get(), Qt::Key_Z);
    QTest::keyClick(m_main_window.get(), Qt::Key_Return);
    QCOMPARE(m_random->draws(), 35);
    QCOMPARE(m_main_window->widget_window().text(Control::wind_label), wind);
}

void TitleScreen::click_on_title_data()
{
    QTest::addColumn<Control>("label");
    QTest::newRow("intro1") << Control::title;
    QTest::newRow("intro2") << Control::subtitle;
}

void TitleScreen::click_on_title()
{
    QFETCH(Control, label);
    QWidget* w = m_main_window->control(label);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QVERIFY(round_started());
    // The title cannot be clicked again: both labels are hidden.
    QVERIFY(!m_main_window->control(Control::title)->isVisible());
    QVERIFY(!m_main_window->control(Control::subtitle)->isVisible());
}

void TitleScreen::new_from_menu()
{
    QAction* new_game = m_main_window->menuBar()->findChild<QAction*>("m_new");
    QVERIFY(new_game != nullptr);
    new_game->trigger();
    QVERIFY(round_started());
    QCOMPARE(m_main_window->widget_window().text(Control::green_score), std::string("0"));
    QCOMPARE(m_main_window->widget_window().text(Control::red_score), std::string("0"));
}

void TitleScreen::entry_box_keys()
{
    // Every draw 0.5 picks red, with the focus in rangle and its "20"
    // selected: what is typed replaces it.
    QTest::keyClick(m_main_window.get(), Qt::Key_A);
    QVERIFY(test::shown(*m_main_window, Control::red_panel));
    auto* rangle = static_cast<QLineEdit*>(m_main_window->control(Control::red_angle));
    QTest::keyClicks(rangle, "5x");
    QTest::keyClick(rangle, Qt::Key_Shift);
    QCOMPARE(rangle->text(), QString("5x"));
    QCOMPARE(m_main_window->game().round().turn, game::Side::red);
}

void TitleScreen::enter_fires()
{
    QTest::keyClick(m_main_window.get(), Qt::Key_A);
    auto* rvelocity = static_cast<QLineEdit*>(m_main_window->control(Control::red_velocity));
    QTest::keyClick(rvelocity, Qt::Key_Return);
    QVERIFY(test::wait_for_shot(*m_main_window));
    // The shot ran and passed the turn to green; Enter typed nothing.
    QCOMPARE(m_main_window->game().round().turn, game::Side::green);
    QVERIFY(test::shown(*m_main_window, Control::green_panel));
    QVERIFY(!test::shown(*m_main_window, Control::red_panel));
    QCOMPARE(rvelocity->text(), QString("50"));
    QVERIFY(!test::shown(*m_main_window, Control::ball));
    QCOMPARE(m_messages.size(), 0);
}

void TitleScreen::button_fires()
{
    QTest::keyClick(m_main_window.get(), Qt::Key_A);
    QTest::mouseClick(m_main_window->control(Control::red_fire), Qt::LeftButton);
    QVERIFY(test::wait_for_shot(*m_main_window));
    QCOMPARE(m_main_window->game().round().turn, game::Side::green);
    QVERIFY(test::shown(*m_main_window, Control::green_panel));
    QVERIFY(m_main_window->control(Control::green_fire)->isEnabled());
}

void TitleScreen::green_start_leaves_focus_with_window()
{
    // Every draw 0.25: green starts, and the focus is not moved into its
    // panel, not even when the window is activated again.
    m_main_window.reset();
    m_random = std::make_unique<test::ScriptedRandom>(0.25f);
    m_rounds = std::make_unique<game::RandomRounds>(*m_random, m_clock);
    m_main_window = std::make_unique<ui::MainWindow>(*m_rounds, m_clock, ui::Pace::free);
    m_main_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main_window.get()));
    QTest::keyClick(m_main_window.get(), Qt::Key_A);
    QVERIFY(test::shown(*m_main_window, Control::green_panel));
    QCOMPARE(QApplication::focusWidget(), m_main_window.get());

    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    m_main_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main_window.get()));
    QCOMPARE(QApplication::focusWidget(), m_main_window.get());

    // Keys then reach the window, and do nothing.
    QTest::keyClicks(QApplication::focusWidget(), "45");
    QCOMPARE(m_main_window->widget_window().text(Control::green_angle), std::string("20"));
    QCOMPARE(m_main_window->widget_window().text(Control::green_score), std::string("0"));
}

QTEST_MAIN(TitleScreen)
#include "test_title_screen.moc"
