// What a round leaves on the screen, with every draw 0.5: green ground
// below the outline and sky above it, each cannon standing on its ground,
// sprites that let the surface show through their transparent colour, and a
// new battlefield that keeps nothing of the crater discs drawn before it.

#include "fake_clock.h"
#include "scripted_random.h"
#include "shown.h"
#include "game/layout.h"
#include "ui/colours.h"
#include "ui/sprite_picture.h"
#include "ui/main_window.h"
#include "ui/sprite.h"
#include "ui/surface.h"
#include "ui/twips.h"

#include <QtTest>

#include <cstddef>
#include <memory>
#include <vector>

using game::Control;

Q_DECLARE_METATYPE(game::Control)

namespace {

const QColor green(0, 128, 0);
const QColor cyan(0, 255, 255);

} // namespace

class BattlefieldPicture : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_main_window = std::make_unique<ui::MainWindow>(m_rounds, m_clock, ui::Pace::free);
        m_main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main_window.get()));
        QCOMPARE(m_main_window->game().apply(game::NewGame{}), game::Applied::done);
    }
    void cleanup() { m_main_window.reset(); }

    void ground_and_sky();
    void ground_after_a_crater();
    void cannons_on_their_ground_data();
    void cannons_on_their_ground();
    void transparent_colour_shows_surface_data();
    void transparent_colour_shows_surface();

private:
    void check_ground_and_sky();
    [[nodiscard]] QColor on_screen(QImage& grab, float x, float y) const;

    test::ScriptedRandom m_random{0.5f};
    test::FakeClock m_clock;
    game::RandomRounds m_rounds{m_random, m_clock};
    std::unique_ptr<ui::MainWindow> m_main_window;
};

// The grabbed colour at a playfield point, or an invalid colour where a
// control covers it.
QColor BattlefieldPicture::on_screen(QImage& grab, float x, float y) const
{
    const QPoint p(ui::to_pixel(x), ui::to_pixel(y));
    if (m_main_window->surface().childAt(p) != nullptr)
        return {};
    return grab.pixelColor(p * grab.devicePixelRatio());
}

void BattlefieldPicture::check_ground_and_sky()
{
    QImage grab = m_main_window->surface().grab().toImage();
    const std::vector<game::LandPoint>& outline = m_main_window->game().round().battlefield.terrain.points;
    QCOMPARE(outline.size(), std::size_t{155});

    int sampled = 0;
    auto expect = [&](float x, float y, const QColor& colour) {
        const QColor seen = on_screen(grab, x, y);
        if (!seen.isValid())
            return;
        ++sampled;
        QVERIFY2(seen == colour, qPrintable(QString("at %1, %2: %3").arg(x).arg(y).arg(seen.name())));
    };
    // Along the mountain's outline: ground 60 twips below, sky 60 above.
    for (std::size_t i = 0; i < outline.size(); i += 7) {
        const game::LandPoint p = outline[i];
        expect(p.x, p.y + 60, green);
        expect(p.x, p.y - 60, cyan);
    }
    // The flat grounds: left at 5750, right at about 5625.
    for (float x : {300.0f, 1500.0f, 3000.0f}) {
        expect(x, 5750 + 30, green);
        expect(x, 5750 - 30, cyan);
        expect(x, 8900, green);
    }
    for (float x : {9000.0f, 11000.0f, 11900.0f}) {
        expect(x, 5625 + 30, green);
        expect(x, 5625 - 30, cyan);
    }
    // High in the sky, and under the summit.
    expect(6000, 2500, cyan);
    expect(6521, 3250 + 300, green);
    QVERIFY(sampled > 40);
}

void BattlefieldPicture::ground_and_sky()
{
    check_ground_and_sky();
}

void BattlefieldPicture::ground_after_a_crater()
{
    // A crater's disc in the left ground, where the next battlefield has
    // ground again: the new round's picture must not keep it.
    m_main_window->widget_window().fill_disc({1500, 5780}, 210, game::sky_cyan);
    m_main_window->widget_window().fill_disc({6521, 3550}, 210, game::sky_cyan);
    QCOMPARE(m_main_window->game().apply(game::NewGame{}), game::Applied::done);
    check_ground_and_sky();
}

void BattlefieldPicture::cannons_on_their_ground_data()
{
    QTest::addColumn<Control>("cannon");
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("top");
    QTest::newRow("lcanon") << Control::green_cannon << 2000.0f << 4745.0f;
    QTest::newRow("rcanon") << Control::red_cannon << 10120.0f << 4635.0f;
}

void BattlefieldPicture::cannons_on_their_ground()
{
    QFETCH(Control, cannon);
    QFETCH(float, left);
    QFETCH(float, top);
    QCOMPARE(m_main_window->game().place(cannon), (game::TwipPoint{left, top}));
    QCOMPARE(m_main_window->control(cannon)->pos(), QPoint(ui::to_pixel(left), ui::to_pixel(top)));

    // Under every column of the sprite, the ground begins on the row just
    // below its bottom edge.
    const QRect place = m_main_window->control(cannon)->geometry();
    const QImage& picture = m_main_window->surface().picture();
    const qreal ratio = picture.devicePixelRatio();
    for (int x = place.left(); x <= place.right(); ++x) {
        QCOMPARE(picture.pixelColor((QPointF(x, place.bottom() + 1) * ratio).toPoint()), green);
        QCOMPARE(picture.pixelColor((QPointF(x, place.bottom()) * ratio).toPoint()), cyan);
    }
}

void BattlefieldPicture::transparent_colour_shows_surface_data()
{
    QTest::addColumn<Control>("sprite");
    for (const game::ControlLayout& design : game::window_layout())
        if (design.kind == game::ControlKind::picture)
            QTest::newRow(game::object_name(design.control).data()) << design.control;
}

void BattlefieldPicture::transparent_colour_shows_surface()
{
    QFETCH(Control, sprite);
    auto* widget = static_cast<ui::Sprite*>(m_main_window->control(sprite));
    const assets::SpritePicture* design = ui::sprite_picture(sprite);
    QVERIFY(design != nullptr);
    const QImage original(QString::fromUtf8(design->resource.data()));
    QVERIFY2(!original.isNull(), "the sprite picture is not compiled in");

    // Over the left ground, clear of the cannons and the score box.
    m_main_window->widget_window().move(sprite, {1500, 7500});
    m_main_window->widget_window().set_visible(sprite, true);
    widget->raise();
    QImage grab = m_main_window->surface().grab().toImage();
    const QColor key = ui::to_qcolor(design->transparent);
    const qreal ratio = grab.devicePixelRatio();
    int keyed = 0;
    for (int y = 0; y < original.height(); ++y) {
        for (int x = 0; x < original.width(); ++x) {
            const QColor source = original.pixelColor(x, y);
            const QColor seen = grab.pixelColor((QPointF(widget->x() + x, widget->y() + y) * ratio).toPoint());
            if (source.rgb() == key.rgb()) {
                ++keyed;
                QCOMPARE(seen, green);
            } else {
                QCOMPARE(seen.rgb(), source.rgb());
            }
        }
    }
    QVERIFY(keyed > 0);
}

QTEST_MAIN(BattlefieldPicture)
#include "test_battlefield_picture.moc"
