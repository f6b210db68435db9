// The title screen and the events into the game: a character key reaching
// the window or a click on a title label starts the first round, a key that
// produces no character does nothing, and the entry boxes fire on Enter
// while still taking every other key as typed text.

#include "fakes.h"
#include "ui/form1.h"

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
        m_form = std::make_unique<ui::Form1>(*m_random, m_clock, ui::Pace::free);
        m_form->engine().set_message_handler([this](const QString& text, const QString&) {
            m_messages << text;
        });
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    void cleanup()
    {
        m_form.reset();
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
    test::SteppingClock m_clock;
    std::unique_ptr<ui::Form1> m_form;
    QStringList m_messages;
};

bool TitleScreen::round_started() const
{
    const ui::FormWindow& w = m_form->engine();
    // A round takes 34 draws for the battlefield and one for the first player.
    return m_random->draws() == 35 && !w.visible(Control::intro1) && !w.visible(Control::intro2)
        && w.visible(Control::gpanel) != w.visible(Control::rpanel) && w.visible(Control::scor1)
        && w.visible(Control::scor2) && !w.visible(Control::fire);
}

bool TitleScreen::at_title() const
{
    const ui::FormWindow& w = m_form->engine();
    return m_random->draws() == 0 && w.visible(Control::intro1) && w.visible(Control::intro2)
        && !w.visible(Control::gpanel) && !w.visible(Control::rpanel) && !w.visible(Control::scor1);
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
    QTest::keyClick(m_form->windowHandle(), Qt::Key(key));
    QCOMPARE(round_started(), starts);
    QCOMPARE(at_title(), !starts);
}

void TitleScreen::second_key_does_nothing()
{
    QTest::keyClick(m_form.get(), Qt::Key_Z);
    QVERIFY(round_started());
    const std::string wind = m_form->engine().text(Control::windbar);
    QTest::keyClick(m_form.get(), Qt::Key_Z);
    QTest::keyClick(m_form.get(), Qt::Key_Return);
    QCOMPARE(m_random->draws(), 35);
    QCOMPARE(m_form->engine().text(Control::windbar), wind);
}

void TitleScreen::click_on_title_data()
{
    QTest::addColumn<Control>("label");
    QTest::newRow("intro1") << Control::intro1;
    QTest::newRow("intro2") << Control::intro2;
}

void TitleScreen::click_on_title()
{
    QFETCH(Control, label);
    QWidget* w = m_form->control(label);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QVERIFY(round_started());
    // The title cannot be clicked again: both labels are hidden.
    QVERIFY(!m_form->control(Control::intro1)->isVisible());
    QVERIFY(!m_form->control(Control::intro2)->isVisible());
}

void TitleScreen::new_from_menu()
{
    QAction* new_game = m_form->menuBar()->findChild<QAction*>("m_new");
    QVERIFY(new_game != nullptr);
    new_game->trigger();
    QVERIFY(round_started());
    QCOMPARE(m_form->engine().text(Control::scor1), std::string("0"));
    QCOMPARE(m_form->engine().text(Control::scor2), std::string("0"));
}

void TitleScreen::entry_box_keys()
{
    // Every draw 0.5 picks red, with the focus in rangle.
    QTest::keyClick(m_form.get(), Qt::Key_A);
    QVERIFY(m_form->engine().visible(Control::rpanel));
    auto* rangle = static_cast<QLineEdit*>(m_form->control(Control::rangle));
    QTest::keyClicks(rangle, "5x");
    QTest::keyClick(rangle, Qt::Key_Shift);
    QCOMPARE(rangle->text(), QString("205x"));
    QCOMPARE(m_form->game().module1().turn, 2.5f);
}

void TitleScreen::enter_fires()
{
    QTest::keyClick(m_form.get(), Qt::Key_A);
    auto* rvelocity = static_cast<QLineEdit*>(m_form->control(Control::rvelocity));
    QTest::keyClick(rvelocity, Qt::Key_Return);
    // The shot ran and passed the turn to green; Enter typed nothing.
    QCOMPARE(m_form->game().module1().turn, 2.0f);
    QVERIFY(m_form->engine().visible(Control::gpanel));
    QVERIFY(!m_form->engine().visible(Control::rpanel));
    QCOMPARE(rvelocity->text(), QString("50"));
    QVERIFY(!m_form->engine().visible(Control::ball));
    QCOMPARE(m_messages.size(), 0);
}

void TitleScreen::button_fires()
{
    QTest::keyClick(m_form.get(), Qt::Key_A);
    QTest::mouseClick(m_form->control(Control::Command2), Qt::LeftButton);
    QCOMPARE(m_form->game().module1().turn, 2.0f);
    QVERIFY(m_form->engine().visible(Control::gpanel));
    QVERIFY(m_form->control(Control::Command1)->isEnabled());
}

void TitleScreen::green_start_leaves_focus_with_window()
{
    // Every draw 0.25: green starts, and the focus is not moved into its
    // panel, not even when the window is activated again.
    m_random = std::make_unique<test::ScriptedRandom>(0.25f);
    m_form = std::make_unique<ui::Form1>(*m_random, m_clock, ui::Pace::free);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTest::keyClick(m_form.get(), Qt::Key_A);
    QVERIFY(m_form->engine().visible(Control::gpanel));
    QCOMPARE(QApplication::focusWidget(), m_form.get());

    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(QApplication::focusWidget(), m_form.get());

    // Keys then reach the window, and do nothing.
    QTest::keyClicks(QApplication::focusWidget(), "45");
    QCOMPARE(m_form->engine().text(Control::gangle), std::string("20"));
    QCOMPARE(m_form->engine().text(Control::scor1), std::string("0"));
}

QTEST_MAIN(TitleScreen)
#include "test_title_screen.moc"
