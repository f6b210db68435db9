// The menu commands through the window's own menus: New starts a fresh game
// from the title, after a won round and in the middle of a shot, which ends
// there; Credits shows its box and changes nothing; Quit in mid-flight stops
// the shot at once; the Network submenu cannot be opened.

#include "at_every_pass.h"
#include "run_until.h"
#include "fake_clock.h"
#include "scripted_random.h"
#include "event_watch.h"
#include "shown.h"
#include "wait_for_shot.h"
#include "ui/main_window.h"
#include "ui/surface.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using game::Control;

namespace {

// Every draw of a round is the same value; each new round, which reseeds
// first, takes the next value of the list and the last one stays.
class RoundRandom final : public game::RandomSource {
public:
    explicit RoundRandom(std::vector<float> rounds) : m_rounds(std::move(rounds)) {}
    void reseed(float) override
    {
        if (m_round + 1 < m_rounds.size())
            ++m_round;
    }
    float next() override
    {
        ++m_draws;
        return m_rounds[m_round];
    }
    [[nodiscard]] int draws() const { return m_draws; }

private:
    std::vector<float> m_rounds;
    std::size_t m_round = static_cast<std::size_t>(-1);
    int m_draws = 0;
};


struct Message {
    QString text;
    QString title;
};

constexpr std::array entry_controls{Control::red_angle,   Control::red_velocity, Control::green_angle,
                                    Control::green_velocity, Control::green_fire,  Control::red_fire};

// With every draw 0.5 red starts, and red's shot at 25 and 88 destroys the
// green cannon.
constexpr float red_starts = 0.5f;
constexpr float green_starts = 0.25f;

} // namespace

class Menus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As the program names itself: the title of a box without one.
        QCoreApplication::setApplicationName("Zwack Pliff");
    }
    void cleanup()
    {
        m_main_window.reset();
        m_messages.clear();
    }

    void new_at_title();
    void new_after_a_round_data();
    void new_after_a_round();
    void credits_data();
    void credits();
    void network_submenu_disabled();
    void new_hides_the_box_with_the_focus();
    void escape_gives_the_focus_back_data();
    void escape_gives_the_focus_back();
    void new_during_a_flight_data();
    void new_during_a_flight();
    void quit_during_a_flight_data();
    void quit_during_a_flight();
    void f10_opens_the_game_menu_data();
    void f10_opens_the_game_menu();
    void keys_for_new_and_quit_data();
    void keys_for_new_and_quit();

private:
    void open(std::vector<float> rounds);
    [[nodiscard]] QAction* action(const char* name) const;
    // Opens the menu with the mouse and clicks the command, as a player does.
    void choose(const char* name);
    [[nodiscard]] QLineEdit* box(Control c) const { return static_cast<QLineEdit*>(m_main_window->control(c)); }
    [[nodiscard]] bool all_entry_controls(bool enabled) const;
    [[nodiscard]] std::string text(Control c) const { return m_main_window->widget_window().text(c); }

    std::unique_ptr<RoundRandom> m_random;
    test::FakeClock m_clock;
    std::unique_ptr<game::RandomRounds> m_rounds;
    std::unique_ptr<ui::MainWindow> m_main_window;
    std::vector<Message> m_messages;
};

void Menus::open(std::vector<float> rounds)
{
    m_main_window.reset();
    m_random = std::make_unique<RoundRandom>(std::move(rounds));
    m_rounds = std::make_unique<game::RandomRounds>(*m_random, m_clock);
    m_main_window = std::make_unique<ui::MainWindow>(*m_rounds, m_clock, ui::Pace::free);
    m_main_window->widget_window().set_message_handler([this](const QString& text, const QString& title) {
        m_messages.push_back({text, title});
    });
    m_main_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main_window.get()));
}

QAction* Menus::action(const char* name) const
{
    auto* found = m_main_window->menuBar()->findChild<QAction*>(name);
    Q_ASSERT(found != nullptr);
    return found;
}

void Menus::choose(const char* name)
{
    QMenuBar* bar = m_main_window->menuBar();
    QAction* command = action(name);
    if (bar->actions().contains(command)) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(command).center());
        return;
    }
    auto* game_menu = bar->findChild<QMenu*>("m_game");
    QVERIFY(game_menu != nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(game_menu->menuAction()).center());
    QVERIFY(QTest::qWaitForWindowExposed(game_menu));
    QTest::mouseClick(game_menu, Qt::LeftButton, {}, game_menu->actionGeometry(command).center());
    QVERIFY(!game_menu->isVisible());
}

bool Menus::all_entry_controls(bool enabled) const
{
    return std::ranges::all_of(entry_controls,
                               [&](Control c) { return m_main_window->control(c)->isEnabled() == enabled; });
}

void Menus::new_at_title()
{
    open({red_starts});
    QVERIFY(test::shown(*m_main_window, Control::title));
    choose("m_new");
    // The first round, exactly as a key at the title starts it.
    QCOMPARE(m_random->draws(), 35);
    QVERIFY(!test::shown(*m_main_window, Control::title));
    QVERIFY(!test::shown(*m_main_window, Control::subtitle));
    QVERIFY(test::shown(*m_main_window, Control::red_panel));
    QCOMPARE(m_main_window->focusWidget(), m_main_window->control(Control::red_angle));
    for (Control score : {Control::green_score, Control::red_score}) {
        QVERIFY(m_main_window->control(score)->isVisible());
        QCOMPARE(text(score), std::string("0"));
    }
}

void Menus::new_after_a_round_data()
{
    QTest::addColumn<bool>("won");
    QTest::newRow("a round won by red") << true;
    QTest::newRow("scores typed into the boxes") << false;
}

void Menus::new_after_a_round()
{
    QFETCH(bool, won);
    // New's round draws differently, so it gets a battlefield of its own.
    if (won)
        open({red_starts, red_starts, green_starts});
    else
        open({red_starts, green_starts});
    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_A);
    if (won) {
        box(Control::red_angle)->setText("25");
        box(Control::red_velocity)->setText("88");
        QTest::keyClick(box(Control::red_angle), Qt::Key_Return);
        QVERIFY(test::wait_for_shot(*m_main_window));
        QCOMPARE(m_messages.size(), std::size_t(1));
        QCOMPARE(m_messages[0].text, QString::fromUtf8(game::texts::green_destroyed.data()));
        QCOMPARE(text(Control::red_score), std::string("1"));
        QCOMPARE(m_random->draws(), 70);
    } else {
        // The score boxes take typing like any text box.
        for (const auto& [score, typed] : {std::pair{Control::green_score, "3"}, std::pair{Control::red_score, "12"}}) {
            QTest::mouseClick(box(score), Qt::LeftButton);
            QTest::keyClick(box(score), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box(score), typed);
        }
        QCOMPARE(text(Control::red_score), std::string("12"));
    }
    const std::string wind = text(Control::wind_label);

    choose("m_new");

    QCOMPARE(text(Control::green_score), std::string("0"));
    QCOMPARE(text(Control::red_score), std::string("0"));
    QCOMPARE(m_random->draws(), won ? 105 : 70);
    QVERIFY(text(Control::wind_label) != wind);
    // Every draw 0.25 picks green, whose panel shows with fresh entries.
    QVERIFY(test::shown(*m_main_window, Control::green_panel));
    QVERIFY(!test::shown(*m_main_window, Control::red_panel));
    QCOMPARE(text(Control::green_angle), std::string("20"));
    QCOMPARE(text(Control::green_velocity), std::string("50"));
    QVERIFY(all_entry_controls(true));
}

void Menus::credits_data()
{
    QTest::addColumn<bool>("in_a_round");
    QTest::newRow("at the title") << false;
    QTest::newRow("in a round") << true;
}

void Menus::credits()
{
    QFETCH(bool, in_a_round);
    open({red_starts});
    if (in_a_round) {
        QTest::keyClick(m_main_window->windowHandle(), Qt::Key_A);
        QTest::keyClicks(box(Control::red_angle), "5");
    }
    const QImage picture = m_main_window->surface().picture();
    const std::string wind = text(Control::wind_label);
    const std::string angle = text(Control::red_angle);
    const game::Side turn = m_main_window->game().round().turn;
    QWidget* focus = m_main_window->focusWidget();
    const int draws = m_random->draws();

    for (int i = 0; i < 3; ++i)
        choose("m_credits");

    QCOMPARE(m_messages.size(), std::size_t(3));
    for (const Message& m : m_messages) {
        QVERIFY(m.text.contains("ZWACK PLIFF"));
        QVERIFY(m.text.contains("tek-demo"));
        QVERIFY(!m.text.contains('\n'));
        QVERIFY(!m.title.isEmpty());
        QVERIFY(m.title != QGuiApplication::applicationDisplayName());
        QVERIFY(m.title != "Zwack Pliff");
        QCOMPARE(m.text, m_messages[0].text);
        QCOMPARE(m.title, m_messages[0].title);
    }
    QCOMPARE(m_random->draws(), draws);
    QCOMPARE(test::shown(*m_main_window, Control::title), !in_a_round);
    QCOMPARE(text(Control::wind_label), wind);
    QCOMPARE(text(Control::red_angle), angle);
    QCOMPARE(m_main_window->game().round().turn, turn);
    QCOMPARE(m_main_window->focusWidget(), focus);
    QCOMPARE(m_main_window->surface().picture(), picture);
    QCOMPARE(text(Control::green_score), std::string("0"));
}

void Menus::network_submenu_disabled()
{
    open({red_starts});
    QAction* network = action("network");
    QVERIFY(!network->isEnabled());
    QSignalSpy host(action("host"), &QAction::triggered);
    QSignalSpy connect(action("connect"), &QAction::triggered);

    // Pointed at and clicked in the open Game menu, it opens nothing.
    QMenuBar* bar = m_main_window->menuBar();
    auto* game_menu = bar->findChild<QMenu*>("m_game");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(game_menu->menuAction()).center());
    QVERIFY(QTest::qWaitForWindowExposed(game_menu));
    const QPoint at = game_menu->actionGeometry(network).center();
    QTest::mouseMove(game_menu, at);
    QTest::mouseClick(game_menu, Qt::LeftButton, {}, at);
    QTest::keyClick(game_menu, Qt::Key_Right);
    QVERIFY(!network->menu()->isVisible());
    game_menu->hide();

    QCOMPARE(host.count(), 0);
    QCOMPARE(connect.count(), 0);
    QVERIFY(test::shown(*m_main_window, Control::title));
}

void Menus::new_hides_the_box_with_the_focus()
{
    // Red's turn with the focus in red's angle box; New picks green and
    // hides red's panel. The focus used to pass on to green's score box.
    open({red_starts, green_starts});
    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_A);
    QCOMPARE(QApplication::focusWidget(), m_main_window->control(Control::red_angle));
    choose("m_new");
    QVERIFY(test::shown(*m_main_window, Control::green_panel));
    QCOMPARE(QApplication::focusWidget(), m_main_window.get());
    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_7);
    QCOMPARE(text(Control::green_score), std::string("0"));
    QCOMPARE(text(Control::red_score), std::string("0"));
    QCOMPARE(text(Control::green_angle), std::string("20"));
}

void Menus::escape_gives_the_focus_back_data()
{
    QTest::addColumn<float>("draw");
    QTest::newRow("red's turn, focus in red's angle box") << red_starts;
    QTest::newRow("green's fresh turn, focus on the window") << green_starts;
}

void Menus::escape_gives_the_focus_back()
{
    // A menu opened with the mouse and closed with Escape used to leave the
    // menu bar holding the keys, its title marked, and the next keys went
    // to it.
    QFETCH(float, draw);
    open({draw});
    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_A);
    QWidget* had_focus = draw == red_starts ? m_main_window->control(Control::red_angle) : m_main_window.get();
    QCOMPARE(QApplication::focusWidget(), had_focus);

    QMenuBar* bar = m_main_window->menuBar();
    auto* game_menu = bar->findChild<QMenu*>("m_game");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(game_menu->menuAction()).center());
    QVERIFY(QTest::qWaitForWindowExposed(game_menu));
    QTest::keyClick(game_menu, Qt::Key_Escape);
    QVERIFY(!game_menu->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), had_focus);
    QCOMPARE(bar->activeAction(), nullptr);

    // The next keys go where they went before the menu: red's handed-over
    // angle is still marked, and typing replaces it.
    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_7);
    QVERIFY(!game_menu->isVisible());
    if (draw == red_starts) {
        QCOMPARE(text(Control::red_angle), std::string("7"));
        QTest::keyClick(m_main_window->windowHandle(), Qt::Key_Return);
        QVERIFY(test::wait_for_shot(*m_main_window));
        QCOMPARE(m_main_window->game().round().turn, game::Side::green);
    } else {
        QCOMPARE(m_main_window->game().round().turn, game::Side::green);
        QCOMPARE(QApplication::focusWidget(), m_main_window.get());
    }
    QCOMPARE(text(Control::green_score), std::string("0"));
    QVERIFY(m_messages.empty());
}

void Menus::new_during_a_flight_data()
{
    QTest::addColumn<bool>("new_round_fired_at_once");
    QTest::newRow("New alone") << false;
    QTest::newRow("New, and the new round's X in the same instant") << true;
}

void Menus::new_during_a_flight()
{
    QFETCH(bool, new_round_fired_at_once);
    // Red starts the first round; the round New starts picks green.
    open({red_starts, green_starts});
    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_A);
    box(Control::green_score)->setText("4");
    box(Control::red_score)->setText("2");
    const std::string wind = text(Control::wind_label);
    const game::TwipPoint green_cannon = m_main_window->game().place(Control::green_cannon);
    const QPoint green_cannon_at = m_main_window->control(Control::green_cannon)->pos();
    const QImage picture = m_main_window->surface().picture();

    bool renewed = false;
    int explosions_after = 0;
    int balls_after = 0;
    QImage picture_after_new;
    QPoint ball_at_new;
    const test::ShowWatch explo(*m_main_window->control(Control::explosion), [&] { explosions_after += renewed; });
    const test::ShowWatch ball(*m_main_window->control(Control::ball), [&] { balls_after += renewed; });
    {
        const test::AtEveryPass probe([&] {
            if (renewed || !m_main_window->game().flight_step() || !test::shown(*m_main_window, Control::ball))
                return;
            renewed = true;
            action("m_new")->trigger();
            picture_after_new = m_main_window->surface().picture().copy();
            ball_at_new = m_main_window->control(Control::ball)->pos();

            QCOMPARE(text(Control::green_score), std::string("0"));
            QCOMPARE(text(Control::red_score), std::string("0"));
            QCOMPARE(m_random->draws(), 70);
            QVERIFY(text(Control::wind_label) != wind);
            QVERIFY(m_main_window->game().place(Control::green_cannon) != green_cannon);
            QVERIFY(m_main_window->control(Control::green_cannon)->pos() != green_cannon_at);
            QVERIFY(m_main_window->surface().picture() != picture);
            QVERIFY(!test::shown(*m_main_window, Control::ball));
            QVERIFY(test::shown(*m_main_window, Control::green_panel));
            QVERIFY(all_entry_controls(true));
            if (new_round_fired_at_once) {
                // The old shot ended at New: the click fires the new
                // round's own shot, the only one running.
                QTest::mouseClick(m_main_window->control(Control::green_fire), Qt::LeftButton);
                QCOMPARE(m_main_window->game().waiting(), game::Waiting::step);
                QCOMPARE(m_main_window->game().round().turn, game::Side::green);
                QVERIFY(all_entry_controls(false));
            }
        });
        QTest::keyClick(box(Control::red_angle), Qt::Key_Return);
        QVERIFY(test::run_until([&] { return renewed; }, std::chrono::seconds(5)));
        if (!new_round_fired_at_once)
            QCOMPARE(m_main_window->game().waiting(), game::Waiting::move);
        QVERIFY(test::wait_for_shot(*m_main_window));
    }
    QCOMPARE(text(Control::green_score), std::string("0"));
    QCOMPARE(text(Control::red_score), std::string("0"));
    QCOMPARE(m_random->draws(), 70);
    QVERIFY(m_messages.empty());

    if (!new_round_fired_at_once) {
        // The old shot stopped at New: its ball moved no more, nothing
        // exploded or was blasted, and the turn is the new round's own pick.
        QVERIFY(!m_main_window->game().state().shot_in_flight);
        QCOMPARE(explosions_after, 0);
        QCOMPARE(balls_after, 0);
        QVERIFY(!test::shown(*m_main_window, Control::explosion));
        QVERIFY(!test::shown(*m_main_window, Control::ball));
        QCOMPARE(m_main_window->control(Control::ball)->pos(), ball_at_new);
        QCOMPARE(m_main_window->surface().picture(), picture_after_new);
        QCOMPARE(m_main_window->game().round().turn, game::Side::green);
        QVERIFY(test::shown(*m_main_window, Control::green_panel));
        QVERIFY(!test::shown(*m_main_window, Control::red_panel));
        // As on a fresh round with green picked the window holds the keys.
        QCOMPARE(QApplication::focusWidget(), m_main_window.get());
        QVERIFY(all_entry_controls(true));

        // The new game's first shot flies and passes the turn.
        QTest::mouseClick(m_main_window->control(Control::green_fire), Qt::LeftButton);
        QVERIFY(test::wait_for_shot(*m_main_window));
    }
    // One ball shown after New: the new round's own shot's.
    QCOMPARE(balls_after, 1);
    QCOMPARE(m_main_window->game().round().turn, game::Side::red);
    QVERIFY(test::shown(*m_main_window, Control::red_panel));
    QCOMPARE(QApplication::focusWidget(), m_main_window->control(Control::red_angle));
}

void Menus::quit_during_a_flight_data()
{
    QTest::addColumn<int>("at_step");
    QTest::newRow("first step") << 1;
    QTest::newRow("in mid-flight") << 20;
}

void Menus::quit_during_a_flight()
{
    QFETCH(int, at_step);
    open({red_starts});
    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_A);

    int steps_after = 0;
    bool quit = false;
    bool explo_shown_after = false;
    game::TwipPoint ball{};
    QPoint ball_at;
    const test::ShowWatch explo(*m_main_window->control(Control::explosion), [&] { explo_shown_after |= quit; });
    ui::ShotTimer& timer = m_main_window->shot_timer();
    // Chosen between two steps, where the player's events run.
    timer.before_step = [&] {
        if (quit) {
            ++steps_after;
            return;
        }
        if (m_main_window->game().flight_step() != at_step)
            return;
        ball = m_main_window->game().place(Control::ball);
        ball_at = m_main_window->control(Control::ball)->pos();
        quit = true;
        action("m_quit")->trigger();
    };
    QTest::keyClick(box(Control::red_angle), Qt::Key_Return);
    QVERIFY(test::run_until([&] { return quit && !timer.running(); }, std::chrono::seconds(5)));
    // Whatever else was due runs; none of it is the game.
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents();
    timer.before_step = nullptr;

    QVERIFY(m_main_window->widget_window().ended());
    QVERIFY(!m_main_window->isVisible());
    // No step after the quit: the ball stands where it was, and the flight
    // never reached its explosion or the passing of the turn.
    QCOMPARE(steps_after, 0);
    QVERIFY(!timer.running());
    QCOMPARE(m_main_window->game().waiting(), game::Waiting::ended);
    QVERIFY(!m_main_window->game().state().shot_in_flight);
    QCOMPARE(m_main_window->game().place(Control::ball), ball);
    QCOMPARE(m_main_window->control(Control::ball)->pos(), ball_at);
    QVERIFY(!explo_shown_after);
    QVERIFY(!test::shown(*m_main_window, Control::explosion));
    QCOMPARE(m_main_window->game().round().turn, game::Side::red);
    QVERIFY(all_entry_controls(false));
    QVERIFY(m_messages.empty());
}

void Menus::f10_opens_the_game_menu_data()
{
    QTest::addColumn<bool>("in_a_round");
    QTest::newRow("at the title, focus on the window") << false;
    QTest::newRow("red's turn, focus in red's angle box") << true;
}

void Menus::f10_opens_the_game_menu()
{
    QFETCH(bool, in_a_round);
    open({red_starts});
    if (in_a_round)
        QTest::keyClick(m_main_window->windowHandle(), Qt::Key_A);
    QWidget* had_focus = QApplication::focusWidget();
    auto* game_menu = m_main_window->menuBar()->findChild<QMenu*>("m_game");
    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_F10);
    QTRY_VERIFY(QApplication::activePopupWidget() == game_menu);
    QCOMPARE(m_main_window->menuBar()->activeAction(), game_menu->menuAction());
    // Escape closes it, and the keys go back where they were.
    QTest::keyClick(game_menu, Qt::Key_Escape);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    QTRY_COMPARE(QApplication::focusWidget(), had_focus);
    QCOMPARE(m_main_window->game().state().round_started, in_a_round);
}

void Menus::keys_for_new_and_quit_data()
{
    QTest::addColumn<bool>("in_a_box");
    QTest::newRow("focus on the window") << false;
    QTest::newRow("focus in red's angle box") << true;
}

void Menus::keys_for_new_and_quit()
{
    QFETCH(bool, in_a_box);
    open({red_starts, green_starts});
    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_A);
    if (!in_a_box)
        m_main_window->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget() == m_main_window->control(Control::red_angle), in_a_box);
    box(Control::green_score)->setText("4");
    const int round = m_main_window->game().round().number;

    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(m_main_window->game().round().number, round + 1);
    QCOMPARE(text(Control::green_score), std::string("0"));
    // Typed nowhere: the key was the command's.
    QCOMPARE(text(Control::red_angle), std::string("20"));

    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(m_main_window->widget_window().ended());

    // The menus look as they always did: no key beside their entries.
    for (const char* name : {"m_new", "m_quit", "m_credits", "host", "connect"})
        QVERIFY2(action(name)->shortcut().isEmpty(), name);
}

QTEST_MAIN(Menus)
#include "test_menus.moc"
