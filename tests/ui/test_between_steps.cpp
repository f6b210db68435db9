// What can happen between two steps of a shot in the real window: the
// player's events run there, as the shot's steps are timer events. For each
// event at the flight's first step, a middle one, its last and in the
// explosion's pause: New ends the shot at once with no crater, turn or
// point after it; Credits holds the ball where it is until its box closes,
// and the shot then lands as it would have; Quit ends the program with
// nothing moving after it; a fire trigger does nothing; typing goes into a
// score box and leaves the shot as it was. A round's box holds the game in
// the same way. Every flight step moves the ball in the window before the
// next step begins, and no step runs inside another.
//
// Every draw is 0.5: the known battlefield, red to start. Red's dud (20 and
// 10) hands green the turn; green's 72 and 15 blasts a crater into the
// rising flank at its last step. The benchmarks' battlefield for green's
// 253-step shot lets every step of a long flight be watched.

#include "box_up.h"
#include "fake_clock.h"
#include "run_until.h"
#include "scripted_random.h"
#include "event_watch.h"
#include "shown.h"
#include "ui/main_window.h"
#include "ui/surface.h"
#include "ui/twips.h"
#include "wait_for_shot.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using game::Control;
using game::Side;

namespace {

enum class Between {
    nothing,
    new_game,
    credits_closed_by_the_player,
    credits_taken_by_a_recorder,
    quit,
    click_on_both_x,
    enter_in_an_entry_box,
    typing_in_a_score_box,
    typing_in_an_entry_box,
};

enum class Moment { first_step, middle_step, last_step, explosion_pause };

// What a shot left behind, and how it got there.
struct Flown {
    // The ball's place after every step that moved it.
    std::vector<game::TwipPoint> ball;
    // The flight's last step; the explosion is the step after it.
    int flight_steps = 0;
    int ticks = 0;
    game::TwipPoint explosion{};
    std::vector<game::LandPoint> land_before;
    std::vector<game::LandPoint> land;
    QImage picture;
    Side turn = Side::green;
    QString green_score;
    QString red_score;
    int draws = 0;
    QStringList messages;
};

// How the calls into the game (the fire trigger, each step) and the
// window's moves of the ball came, in order.
enum class Logged { call_begins, ball_moved, call_ends };

// The benchmarks' battlefield over which green's 20 and 50 flies its whole
// range of 253 steps without striking anything: wind 20 to the right, a
// narrow low mountain just right of green's cannon, the right ground far
// below; green starts. Draws counted from 1; every one not set is 0.5.
std::vector<float> long_flight_draws()
{
    constexpr float highest_draw = 0.99999994f;
    std::vector<float> draws(game::round_draw_count, 0.5f);
    for (const auto& [n, r] : {std::pair{1, 0.0f}, {2, 0.0f}, {27, 0.0f}, {28, highest_draw}, {30, 0.0f},
                               {31, 0.0f}, {32, 0.0f}, {34, 0.0f}, {35, 0.0f}})
        draws[static_cast<std::size_t>(n - 1)] = r;
    return draws;
}
constexpr int long_flight_steps = 253;

const char* between_name(Between between)
{
    switch (between) {
    case Between::nothing: return "nothing";
    case Between::new_game: return "New";
    case Between::credits_closed_by_the_player: return "Credits, closed by the player";
    case Between::credits_taken_by_a_recorder: return "Credits, taken by a recorder";
    case Between::quit: return "Quit";
    case Between::click_on_both_x: return "a click on both X";
    case Between::enter_in_an_entry_box: return "Enter in the shooter's velocity box";
    case Between::typing_in_a_score_box: return "typing in a score box";
    case Between::typing_in_an_entry_box: return "typing in an entry box";
    }
    return "";
}

const char* moment_name(Moment moment)
{
    switch (moment) {
    case Moment::first_step: return "first step";
    case Moment::middle_step: return "middle step";
    case Moment::last_step: return "last step";
    case Moment::explosion_pause: return "explosion pause";
    }
    return "";
}

} // namespace

Q_DECLARE_METATYPE(Between)
Q_DECLARE_METATYPE(Moment)
Q_DECLARE_METATYPE(ui::Pace)

class BetweenSteps : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName("Zwack Pliff"); }
    void cleanup()
    {
        m_main_window.reset();
        m_messages.clear();
    }

    void what_comes_between_data();
    void what_comes_between();
    void every_step_moves_the_ball_before_the_next();
    void round_box_holds_the_game();

private:
    // The first round from the title, with a recorder for boxes or without,
    // on the battlefield of `draws` (none: every draw 0.5).
    void start(bool recorder, std::vector<float> draws = {}, ui::Pace pace = ui::Pace::free);
    [[nodiscard]] QLineEdit* box(Control c) const { return static_cast<QLineEdit*>(m_main_window->control(c)); }
    [[nodiscard]] QAction* action(const char* name) const
    {
        return m_main_window->menuBar()->findChild<QAction*>(name);
    }
    void fire(Side side, const char* angle, const char* velocity);
    // Red's dud, then green's crater shot with `between` before step
    // `at` (the flight's steps from 1, the explosion the one after).
    Flown crater_shot(Between between, int at, ui::Pace pace);
    void act(Between between);
    [[nodiscard]] Flown left_behind(Flown flown) const;

    std::unique_ptr<test::ScriptedRandom> m_random;
    test::FakeClock m_clock;
    std::unique_ptr<game::RandomRounds> m_rounds;
    std::unique_ptr<ui::MainWindow> m_main_window;
    QStringList m_messages;
    std::optional<Flown> m_alone_free;
    std::optional<Flown> m_alone_steady;

    // What the row's event saw and left, for its checks.
    struct Acted {
        bool done = false;
        int ball_moves_before = 0;
        int ticks_after = 0;
        int explosions_after = 0;
        int balls_shown_after = 0;
        QImage picture;
        std::vector<game::LandPoint> land;
        QPoint ball_at;
        std::optional<int> step;
        int draws = 0;
    } m_acted;
};

void BetweenSteps::start(bool recorder, std::vector<float> draws, ui::Pace pace)
{
    m_main_window.reset();
    // Each run from the same moment: the explosion's pause then takes the
    // same steps.
    m_clock.set_elapsed(1000.0);
    m_random = std::make_unique<test::ScriptedRandom>(std::move(draws), 0.5f);
    m_rounds = std::make_unique<game::RandomRounds>(*m_random, m_clock);
    m_main_window = std::make_unique<ui::MainWindow>(*m_rounds, m_clock, pace);
    if (recorder)
        m_main_window->widget_window().set_message_handler(
            [this](const QString& text, const QString&) { m_messages << text; });
    m_main_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main_window.get()));
    QTest::keyClick(m_main_window->windowHandle(), Qt::Key_A);
}

void BetweenSteps::fire(Side side, const char* angle, const char* velocity)
{
    const game::SideControls own = game::controls_of(side);
    box(own.angle)->setText(angle);
    box(own.velocity)->setText(velocity);
    QTest::keyClick(box(own.velocity), Qt::Key_Return);
    QCOMPARE(m_main_window->game().waiting(), game::Waiting::step);
}

void BetweenSteps::act(Between between)
{
    const game::SideControls green = game::controls_of(Side::green);
    const game::SideControls red = game::controls_of(Side::red);
    switch (between) {
    case Between::nothing:
        break;
    case Between::new_game:
        action("m_new")->trigger();
        break;
    case Between::credits_closed_by_the_player:
    case Between::credits_taken_by_a_recorder:
        action("m_credits")->trigger();
        break;
    case Between::quit:
        action("m_quit")->trigger();
        break;
    case Between::click_on_both_x:
        QTest::mouseClick(m_main_window->control(green.fire), Qt::LeftButton);
        QTest::mouseClick(m_main_window->control(red.fire), Qt::LeftButton);
        break;
    case Between::enter_in_an_entry_box:
        QTest::keyClick(box(green.velocity), Qt::Key_Return);
        break;
    case Between::typing_in_a_score_box:
        // A click into the box, as a player does, then every digit replaced.
        QTest::mouseClick(box(red.score), Qt::LeftButton);
        QTest::keyClick(box(red.score), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box(red.score), "9");
        break;
    case Between::typing_in_an_entry_box:
        QTest::keyClicks(box(green.angle), "9");
        break;
    }
}

Flown BetweenSteps::left_behind(Flown flown) const
{
    const game::Game& game = m_main_window->game();
    flown.land = game.round().battlefield.terrain.points;
    flown.picture = m_main_window->surface().picture().copy();
    flown.turn = game.round().turn;
    flown.green_score = box(Control::green_score)->text();
    flown.red_score = box(Control::red_score)->text();
    flown.draws = m_random->draws();
    flown.messages = m_messages;
    return flown;
}

Flown BetweenSteps::crater_shot(Between between, int at, ui::Pace pace)
{
    start(between == Between::credits_taken_by_a_recorder);
    [&] {
        QCOMPARE(m_main_window->game().round().turn, Side::red);
        fire(Side::red, "20", "10");
    }();
    if (QTest::currentTestFailed() || !test::wait_for_shot(*m_main_window))
        return {};
    m_main_window->shot_timer().set_pace(pace);
    box(Control::green_score)->setText("3");
    box(Control::red_score)->setText("5");
    m_acted = {};

    game::Game& game = m_main_window->game();
    ui::ShotTimer& timer = m_main_window->shot_timer();
    Flown flown;
    flown.land_before = game.round().battlefield.terrain.points;
    int step = 0;
    game::TwipPoint last = game.place(Control::ball);
    const test::ShowWatch explosion(*m_main_window->control(Control::explosion),
                                    [&] { m_acted.explosions_after += m_acted.done; });
    const test::ShowWatch ball(*m_main_window->control(Control::ball),
                               [&] { m_acted.balls_shown_after += m_acted.done; });
    timer.before_step = [&] {
        ++flown.ticks;
        if (m_acted.done)
            ++m_acted.ticks_after;
        step = game.flight_step().value_or(0);
        if (m_acted.done || between == Between::nothing || step != at)
            return;
        m_acted.done = true;
        m_acted.ball_moves_before = static_cast<int>(flown.ball.size());
        m_acted.step = game.flight_step();
        act(between);
        m_acted.picture = m_main_window->surface().picture().copy();
        m_acted.land = game.round().battlefield.terrain.points;
        m_acted.ball_at = m_main_window->control(Control::ball)->pos();
        m_acted.draws = m_random->draws();
    };
    const std::function<void()> window_after_step = timer.after_step;
    timer.after_step = [&] {
        if (window_after_step)
            window_after_step();
        if (game.place(Control::ball) != last) {
            last = game.place(Control::ball);
            flown.ball.push_back(last);
        }
        if (flown.flight_steps == 0 && test::shown(*m_main_window, Control::explosion)) {
            flown.flight_steps = step;
            flown.explosion = game.place(Control::explosion);
        }
    };

    fire(Side::green, "72", "15");
    if (between == Between::credits_closed_by_the_player) [&] {
        QMessageBox* credits = test::wait_for_box();
        QVERIFY2(credits != nullptr, "no credits box");
        QCOMPARE(game.waiting(), game::Waiting::box);
        // Held while it is open: the loop runs on, and the shot with it
        // would show here.
        const int ticks = flown.ticks;
        const QPoint ball_at = m_main_window->control(Control::ball)->pos();
        for (int pass = 0; pass < 50; ++pass)
            QCoreApplication::processEvents();
        QCOMPARE(flown.ticks, ticks);
        QVERIFY(!timer.running());
        QCOMPARE(game.flight_step(), m_acted.step);
        QCOMPARE(m_main_window->control(Control::ball)->pos(), ball_at);
        QCOMPARE(flown.ball.size(), std::size_t(m_acted.ball_moves_before));
        QTest::keyClick(credits, Qt::Key_Return);
        QCOMPARE(game.waiting(), game::Waiting::step);
    }();
    (void)test::run_until([&] { return game.waiting() != game::Waiting::step; }, std::chrono::seconds(20));
    // Whatever else was due runs: a step would show here.
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents();
    timer.before_step = nullptr;
    timer.after_step = window_after_step;
    return left_behind(std::move(flown));
}

void BetweenSteps::what_comes_between_data()
{
    QTest::addColumn<Between>("between");
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<ui::Pace>("pace");
    for (Between between : {Between::new_game, Between::credits_closed_by_the_player,
                            Between::credits_taken_by_a_recorder, Between::quit, Between::click_on_both_x,
                            Between::enter_in_an_entry_box, Between::typing_in_a_score_box,
                            Between::typing_in_an_entry_box})
        for (Moment moment : {Moment::first_step, Moment::middle_step, Moment::last_step, Moment::explosion_pause})
            for (ui::Pace pace : {ui::Pace::free, ui::Pace::steady})
                QTest::addRow("%s at the %s, %s", between_name(between), moment_name(moment),
                              pace == ui::Pace::free ? "free pace" : "steady pace")
                    << between << moment << pace;
}

void BetweenSteps::what_comes_between()
{
    QFETCH(Between, between);
    QFETCH(Moment, moment);
    QFETCH(ui::Pace, pace);

    // The shot left to itself, once for each pace.
    std::optional<Flown>& left_alone = pace == ui::Pace::free ? m_alone_free : m_alone_steady;
    if (!left_alone)
        left_alone = crater_shot(Between::nothing, 0, pace);
    const Flown& alone = *left_alone;
    QVERIFY(alone.flight_steps > 4);
    QCOMPARE(alone.ball.size(), std::size_t(alone.flight_steps));
    // Its last step blasts the crater.
    QVERIFY(alone.land != alone.land_before);
    const int n = alone.flight_steps;
    const int at = moment == Moment::first_step    ? 1
                   : moment == Moment::middle_step ? n / 2
                   : moment == Moment::last_step   ? n
                                                   : n + 1;

    const Flown flown = crater_shot(between, at, pace);
    QVERIFY(m_acted.done);
    const game::Game& game = m_main_window->game();
    const bool exploding = moment == Moment::explosion_pause;

    switch (between) {
    case Between::new_game:
        // The shot ended at New: nothing of it moved, showed or was blasted
        // after it, and the new round is the one that counts.
        QCOMPARE(game.waiting(), game::Waiting::move);
        QCOMPARE(flown.ball.size(), std::size_t(m_acted.ball_moves_before));
        QCOMPARE(m_acted.explosions_after, 0);
        QCOMPARE(m_acted.balls_shown_after, 0);
        QVERIFY(!test::shown(*m_main_window, Control::ball));
        QVERIFY(!test::shown(*m_main_window, Control::explosion));
        QCOMPARE(m_main_window->control(Control::ball)->pos(), m_acted.ball_at);
        QCOMPARE(flown.picture, m_acted.picture);
        QCOMPARE(flown.land, m_acted.land);
        QCOMPARE(flown.land, game.round().battlefield.terrain.points);
        QCOMPARE(flown.draws, 70);
        QCOMPARE(flown.green_score, QString("0"));
        QCOMPARE(flown.red_score, QString("0"));
        // The new round's own pick, and no turn passed after it.
        QCOMPARE(flown.turn, Side::red);
        QVERIFY(test::shown(*m_main_window, Control::red_panel));
        QVERIFY(!test::shown(*m_main_window, Control::green_panel));
        QVERIFY(flown.messages.isEmpty());
        break;
    case Between::quit:
        // The program ended there: no step after it, nothing moved.
        QVERIFY(m_main_window->widget_window().ended());
        QCOMPARE(game.waiting(), game::Waiting::ended);
        QVERIFY(!m_main_window->shot_timer().running());
        QCOMPARE(m_acted.ticks_after, 0);
        QCOMPARE(flown.ball.size(), std::size_t(m_acted.ball_moves_before));
        QCOMPARE(m_main_window->control(Control::ball)->pos(), m_acted.ball_at);
        QCOMPARE(m_acted.explosions_after, 0);
        QCOMPARE(test::shown(*m_main_window, Control::explosion), exploding);
        QCOMPARE(flown.picture, m_acted.picture);
        QCOMPARE(flown.land, m_acted.land);
        QCOMPARE(flown.turn, Side::green);
        QCOMPARE(flown.green_score, QString("3"));
        QCOMPARE(flown.red_score, QString("5"));
        QCOMPARE(flown.draws, 35);
        break;
    case Between::credits_closed_by_the_player:
    case Between::credits_taken_by_a_recorder:
    case Between::click_on_both_x:
    case Between::enter_in_an_entry_box:
    case Between::typing_in_a_score_box:
    case Between::typing_in_an_entry_box:
        // The shot went on to the same landing, crater and turn.
        QCOMPARE(game.waiting(), game::Waiting::move);
        QCOMPARE(flown.ball, alone.ball);
        QCOMPARE(flown.flight_steps, alone.flight_steps);
        QCOMPARE(flown.explosion, alone.explosion);
        QCOMPARE(flown.land, alone.land);
        QCOMPARE(flown.picture, alone.picture);
        QCOMPARE(flown.turn, alone.turn);
        QCOMPARE(flown.draws, alone.draws);
        QCOMPARE(flown.green_score, alone.green_score);
        QCOMPARE(flown.red_score, between == Between::typing_in_a_score_box ? QString("9") : alone.red_score);
        QCOMPARE(box(Control::green_angle)->text(), QString("72"));
        QCOMPARE(box(Control::green_velocity)->text(), QString("15"));
        if (between == Between::credits_taken_by_a_recorder)
            QCOMPARE(flown.messages.size(), 1);
        else
            QVERIFY(flown.messages.isEmpty());
        if (between != Between::credits_closed_by_the_player)
            QCOMPARE(flown.ticks, alone.ticks);
        break;
    case Between::nothing:
        QFAIL("a row without an event");
    }
}

void BetweenSteps::every_step_moves_the_ball_before_the_next()
{
    start(false, long_flight_draws());
    QCOMPARE(m_main_window->game().round().turn, Side::green);
    game::Game& game = m_main_window->game();
    ui::ShotTimer& timer = m_main_window->shot_timer();
    QWidget& ball = *m_main_window->control(Control::ball);

    std::vector<Logged> log;
    int steps = 0;
    int game_moves = 0;
    int placed_where_the_game_put_it = 0;
    game::TwipPoint last = game.place(Control::ball);
    const test::EventWatch moves(ball, QEvent::Move, [&] { log.push_back(Logged::ball_moved); });
    timer.before_step = [&] {
        ++steps;
        log.push_back(Logged::call_begins);
    };
    const std::function<void()> window_after_step = timer.after_step;
    timer.after_step = [&] {
        if (window_after_step)
            window_after_step();
        log.push_back(Logged::call_ends);
        const game::TwipPoint now = game.place(Control::ball);
        if (now == last)
            return;
        last = now;
        ++game_moves;
        // The window has moved it by the time the step returns.
        placed_where_the_game_put_it += ball.pos() == QPoint(ui::to_pixel(now.x), ui::to_pixel(now.y));
    };
    // The fire trigger shows the ball where it was last moved to.
    log.push_back(Logged::call_begins);
    fire(Side::green, "20", "50");
    log.push_back(Logged::call_ends);
    QVERIFY(test::wait_for_shot(*m_main_window));
    timer.before_step = nullptr;
    timer.after_step = window_after_step;

    // Every one of the flight's steps moved the ball in the window.
    QCOMPARE(game_moves, long_flight_steps);
    QCOMPARE(placed_where_the_game_put_it, long_flight_steps);
    int begun = 0;
    int ended = 0;
    int moved_in_steps = 0;
    int most_in_one_call = 0;
    int in_this_call = 0;
    bool inside = false;
    for (const Logged entry : log) {
        switch (entry) {
        case Logged::call_begins:
            QVERIFY2(!inside, "a call into the game began inside another");
            inside = true;
            in_this_call = 0;
            ++begun;
            break;
        case Logged::ball_moved:
            QVERIFY2(inside, "the ball moved between two calls into the game");
            // The first call is the fire trigger's.
            moved_in_steps += begun > 1;
            most_in_one_call = std::max(most_in_one_call, ++in_this_call);
            break;
        case Logged::call_ends:
            QVERIFY(inside);
            inside = false;
            ++ended;
            break;
        }
    }
    QVERIFY(!inside);
    QCOMPARE(begun, ended);
    QCOMPARE(begun, steps + 1);
    // One window move of the ball per flight step, then a pause after the
    // flight that moves nothing.
    QCOMPARE(most_in_one_call, 1);
    QCOMPARE(moved_in_steps, long_flight_steps);
    QVERIFY(steps > long_flight_steps);
}

void BetweenSteps::round_box_holds_the_game()
{
    // Red's 25 and 88 destroys the green cannon at the flight's last step;
    // its box is the player's to close.
    start(false);
    QCOMPARE(m_main_window->game().round().turn, Side::red);
    game::Game& game = m_main_window->game();
    ui::ShotTimer& timer = m_main_window->shot_timer();
    int ticks = 0;
    timer.before_step = [&] { ++ticks; };
    fire(Side::red, "25", "88");
    QMessageBox* lost = test::wait_for_box();
    QVERIFY(lost != nullptr);
    QCOMPARE(m_main_window->widget_window().message_up(), std::optional(game::MessageKind::green_destroyed));
    QCOMPARE(game.waiting(), game::Waiting::box);

    const int ticks_at_box = ticks;
    for (int pass = 0; pass < 50; ++pass)
        QCoreApplication::processEvents();
    // Nothing goes on while it is open: no step, no point, no new round.
    QCOMPARE(ticks, ticks_at_box);
    QVERIFY(!timer.running());
    QVERIFY(test::shown(*m_main_window, Control::blast));
    QCOMPARE(box(Control::red_score)->text(), QString("0"));
    QCOMPARE(m_random->draws(), 35);

    QTest::keyClick(lost, Qt::Key_Return);
    QVERIFY(test::wait_for_shot(*m_main_window));
    timer.before_step = nullptr;
    QCOMPARE(ticks, ticks_at_box);
    QCOMPARE(m_main_window->widget_window().message_up(), std::nullopt);
    QCOMPARE(box(Control::red_score)->text(), QString("1"));
    QCOMPARE(m_random->draws(), 70);
    QVERIFY(!test::shown(*m_main_window, Control::blast));
    // The new round picks red, and the winning shot passes the turn.
    QCOMPARE(game.round().turn, Side::green);
}

QTEST_MAIN(BetweenSteps)
#include "test_between_steps.moc"
