// Whole shots through the real window on one known battlefield: a crater
// blasted into the rising flank, a ball that comes down on the far flat
// ground, and a shot that destroys the enemy cannon and starts a new round.
//
// Every draw is 0.5, which always builds the same battlefield: left ground
// S = 4000 wide and G = 3250 high, flank W1 = 2500 by H1 = 2500, summit at
// (6521, 3250), the green cannon at Left 2000, the red one at Left 10120, a wind of 45 to
// the right, and red to start. The entries were found once by firing every
// angle from 20 to 90 with every velocity from 5 to 120 on the game core
// over the in-memory window and keeping the first of each kind.

#include "at_every_pass.h"
#include "fake_clock.h"
#include "scripted_random.h"
#include "shown.h"
#include "wait_for_shot.h"
#include "ui/main_window.h"
#include "ui/surface.h"
#include "ui/twips.h"

#include <QImage>
#include <QLineEdit>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

using game::Control;
using game::LandPoint;

namespace {

struct Panel {
    Control panel;
    Control angle;
    Control velocity;
    Control cannon; // the side's own cannon
};

constexpr Panel green{Control::green_panel, Control::green_angle, Control::green_velocity, Control::green_cannon};
constexpr Panel red{Control::red_panel, Control::red_angle, Control::red_velocity, Control::red_cannon};

const Panel& other(const Panel& side) { return side.panel == green.panel ? red : green; }

const QColor sky(0, 255, 255);
const QColor ground(0, 128, 0);

// Green's shot at 72 and 15 comes down steeply at the foot of the rising
// flank, its ball's top-left corner already inside the ground.
constexpr const char* crater_angle = "72";
constexpr const char* crater_velocity = "15";

// Red's first shot: too short to leave the cannon (its range is below one
// twip), so it changes nothing and hands green the turn.
constexpr const char* dud_angle = "20";
constexpr const char* dud_velocity = "10";

QColor at(const QImage& picture, int x, int y)
{
    return picture.pixelColor((QPointF(x, y) * picture.devicePixelRatio()).toPoint());
}

} // namespace

class WholeShots : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        m_main_window.reset();
        m_messages.clear();
    }

    void crater_in_the_rising_flank();
    void far_flat_ground_data();
    void far_flat_ground();
    void enemy_cannon_destroyed_data();
    void enemy_cannon_destroyed();

private:
    // The first round, started from the title with a key, on the known battlefield.
    void start();
    // Types both entries into the side's boxes, as a player does, and fires
    // with Enter in the velocity box; returns with the shot started.
    void fire(const Panel& side, const char* angle, const char* velocity);
    // Red's turn comes first; this hands it to green without touching anything.
    void red_passes();
    [[nodiscard]] bool waiting_for(const Panel& side) const;
    [[nodiscard]] std::vector<LandPoint> land() const;
    [[nodiscard]] const game::GameState& state() const { return m_main_window->game().state(); }
    [[nodiscard]] const game::Round& round() const { return m_main_window->game().round(); }
    [[nodiscard]] const QImage& picture() const { return m_main_window->surface().picture(); }

    std::unique_ptr<test::ScriptedRandom> m_random;
    test::FakeClock m_clock;
    std::unique_ptr<game::RandomRounds> m_rounds;
    std::unique_ptr<ui::MainWindow> m_main_window;
    QStringList m_messages;
};

void WholeShots::start()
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

    const game::Battlefield& field = round().battlefield;
    QCOMPARE(field.terrain.peak, (LandPoint{6521, 3250}));
    QCOMPARE(field.terrain.points.size(), std::size_t{155});
    QCOMPARE(field.terrain.points.front(), (LandPoint{4001, 5750}));
    QCOMPARE(field.terrain.points.back(), (LandPoint{8622, 5625}));
    QCOMPARE(m_main_window->game().place(Control::green_cannon).x, 2000.0f);
    QCOMPARE(m_main_window->game().place(Control::red_cannon).x, 10120.0f);
    QCOMPARE(field.wind.speed, 45.0f);
    QCOMPARE(field.wind.direction, 2.5f);
    QVERIFY(waiting_for(red));
}

void WholeShots::fire(const Panel& side, const char* angle, const char* velocity)
{
    for (auto [box, text] : {std::pair{side.angle, angle}, std::pair{side.velocity, velocity}}) {
        auto* edit = static_cast<QLineEdit*>(m_main_window->control(box));
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QCOMPARE(edit->text(), QString(text));
    }
    QTest::keyClick(m_main_window->control(side.velocity), Qt::Key_Return);
}

void WholeShots::red_passes()
{
    const std::vector<LandPoint> before = land();
    fire(red, dud_angle, dud_velocity);
    QVERIFY(test::wait_for_shot(*m_main_window));
    QCOMPARE(land(), before);
    QVERIFY(waiting_for(green));
}

bool WholeShots::waiting_for(const Panel& side) const
{
    return test::shown(*m_main_window, side.panel) && !test::shown(*m_main_window, other(side).panel) && m_main_window->control(side.angle)->isEnabled();
}

std::vector<LandPoint> WholeShots::land() const
{
    return round().battlefield.terrain.points;
}

void WholeShots::crater_in_the_rising_flank()
{
    start();
    red_passes();
    const std::vector<LandPoint> land_before = land();
    const QImage picture_before = picture().copy();

    fire(green, crater_angle, crater_velocity);
    QVERIFY(test::wait_for_shot(*m_main_window));

    // The crater's centre: the ball's top-left corner where the flight ended.
    const game::TwipPoint ball = m_main_window->game().place(Control::ball);
    QVERIFY(ball.x < round().battlefield.terrain.peak.x - 150); // the flank that faces green
    const int cx = ui::to_pixel(ball.x);
    const int cy = ui::to_pixel(ball.y);
    QCOMPARE(m_main_window->control(Control::ball)->pos(), QPoint(cx, cy));
    QCOMPARE(at(picture_before, cx, cy), ground);
    QCOMPARE(at(picture(), cx, cy), sky);

    // Two neighbouring vertices of the rising flank moved right and down.
    const std::vector<LandPoint> land_after = land();
    QCOMPARE(land_after.size(), land_before.size());
    std::vector<std::size_t> moved;
    for (std::size_t k = 0; k < land_after.size(); ++k) {
        if (land_after[k] == land_before[k])
            continue;
        moved.push_back(k);
        QCOMPARE(land_after[k].x, static_cast<std::int16_t>(land_before[k].x + 200));
        QCOMPARE(land_after[k].y, static_cast<std::int16_t>(land_before[k].y + 200));
    }
    QCOMPARE(moved.size(), std::size_t{2});
    QCOMPARE(moved[1], moved[0] + 1);
    QVERIFY(moved[0] >= 1); // the second vertex or later: the first line tested runs through the second and third

    // Inside the disc (radius 14 pixels) the ground is sky now; away from it
    // the picture is as it was. The ring between is the disc's edge.
    int blasted = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const double r = std::hypot(x - cx, y - cy);
            const QColor was = at(picture_before, x, y);
            const QColor now = at(picture(), x, y);
            if (r <= 13) {
                QCOMPARE(now, sky);
                blasted += was == ground ? 1 : 0;
            } else if (r >= 16) {
                QCOMPARE(now, was);
            }
        }
    }
    QVERIFY2(blasted > 200, qPrintable(QString("only %1 ground pixels blasted").arg(blasted)));

    QVERIFY(waiting_for(red));
    QCOMPARE(round().turn, game::Side::red);
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_random->draws(), 35);
}

void WholeShots::far_flat_ground_data()
{
    QTest::addColumn<bool>("green_fires");
    QTest::addColumn<QString>("angle");
    QTest::addColumn<QString>("velocity");
    // At 45 degrees just fast enough to clear the far flank: the ball comes
    // down between the mountain's foot and the enemy cannon.
    QTest::newRow("red, onto green's ground") << false << "45" << "80";
    QTest::newRow("green, onto red's ground") << true << "45" << "46";
}

void WholeShots::far_flat_ground()
{
    QFETCH(bool, green_fires);
    QFETCH(QString, angle);
    QFETCH(QString, velocity);
    start();
    if (green_fires)
        red_passes();
    const Panel& side = green_fires ? green : red;
    const Control enemy = other(side).cannon;
    const std::vector<LandPoint> land_before = land();
    const QImage picture_before = picture().copy();
    const int draws_before = m_random->draws();

    int explosion_passes = 0;
    game::TwipPoint explo{};
    QPoint explo_at;
    {
        const test::AtEveryPass probe([&] {
            if (!test::shown(*m_main_window, Control::explosion))
                return;
            ++explosion_passes;
            explo = m_main_window->game().place(Control::explosion);
            explo_at = m_main_window->control(Control::explosion)->pos();
        });
        const QByteArray a = angle.toLatin1();
        const QByteArray v = velocity.toLatin1();
        fire(side, a.constData(), v.constData());
        QVERIFY(test::wait_for_shot(*m_main_window));
    }

    // Where the ball came down: beyond the mountain, below the enemy
    // cannon's bottom and out of its reach.
    const game::Game& game = m_main_window->game();
    const std::vector<LandPoint>& outline = round().battlefield.terrain.points;
    const game::TwipPoint ball = game.place(Control::ball);
    if (green_fires)
        QVERIFY(ball.x > outline.back().x);
    else
        QVERIFY(ball.x < outline.front().x);
    const game::SpriteBox cannon = game.sprite_box(enemy);
    QVERIFY(ball.y > cannon.bottom());
    QVERIFY(std::fabs(cannon.left + cannon.width / 2 - ball.x) > 250);

    // No crater: land and picture as they were.
    QCOMPARE(land(), land_before);
    QVERIFY(picture() == picture_before);

    // The explosion was shown where the ball ended, and is hidden again.
    QVERIFY(explosion_passes > 0);
    QVERIFY(!test::shown(*m_main_window, Control::explosion));
    QVERIFY(!test::shown(*m_main_window, Control::ball));
    QCOMPARE(explo.x, green_fires ? ball.x - 270 : ball.x - 255);
    QCOMPARE(explo.y, ball.y - 127.5f);
    QCOMPARE(explo_at, QPoint(ui::to_pixel(explo.x), ui::to_pixel(explo.y)));

    QVERIFY(waiting_for(other(side)));
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_random->draws(), draws_before);
}

void WholeShots::enemy_cannon_destroyed_data()
{
    QTest::addColumn<bool>("green_fires");
    QTest::addColumn<QString>("angle");
    QTest::addColumn<QString>("velocity");
    QTest::addColumn<QString>("message");
    QTest::newRow("red destroys lcanon") << false << "45" << "90" << "Green eats dust !";
    QTest::newRow("green destroys rcanon") << true << "45" << "56" << "Red is history";
}

void WholeShots::enemy_cannon_destroyed()
{
    QFETCH(bool, green_fires);
    QFETCH(QString, angle);
    QFETCH(QString, velocity);
    QFETCH(QString, message);
    start();
    if (green_fires)
        red_passes();
    const Panel& side = green_fires ? green : red;
    const int draws_before = m_random->draws();

    bool blast_at_message = false;
    m_main_window->widget_window().set_message_handler([&](const QString& text, const QString&) {
        m_messages << text;
        blast_at_message = test::shown(*m_main_window, Control::blast);
    });
    int explosion_passes = 0;
    {
        const test::AtEveryPass probe([&] {
            if (test::shown(*m_main_window, Control::explosion))
                ++explosion_passes;
        });
        const QByteArray a = angle.toLatin1();
        const QByteArray v = velocity.toLatin1();
        fire(side, a.constData(), v.constData());
        // The recorder takes the round's box, and the game goes straight on.
        QVERIFY(test::wait_for_shot(*m_main_window));
    }

    QCOMPARE(m_messages, QStringList{message});
    QVERIFY(blast_at_message);
    const ui::WidgetWindow& w = m_main_window->widget_window();
    QCOMPARE(w.text(green_fires ? Control::green_score : Control::red_score), std::string("1"));
    QCOMPARE(w.text(green_fires ? Control::red_score : Control::green_score), std::string("0"));
    QCOMPARE(m_random->draws(), draws_before + 35); // a new battlefield and a new pick
    QCOMPARE(explosion_passes, 0);
    QVERIFY(!test::shown(*m_main_window, Control::explosion));
    QVERIFY(!test::shown(*m_main_window, Control::blast));
    QVERIFY(!state().shot_in_flight);

    // The new round's pick (a draw of 0.5: red) and then the shot's own
    // passing of the turn: green is up.
    QCOMPARE(round().turn, game::Side::green);
    QVERIFY(waiting_for(green));
}

QTEST_MAIN(WholeShots)
#include "test_whole_shots.moc"
