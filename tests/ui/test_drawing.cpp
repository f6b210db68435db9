// The window's operations as the game calls them: filled boxes and discs
// land on the pixels the twip mapping gives, nothing is drawn while
// persistent drawing is off, a sprite moved to a place in twips stands on
// the nearest whole pixel, and a missing picture leaves an empty sprite of
// its designed size.

#include "fake_clock.h"
#include "scripted_random.h"
#include "shown.h"
#include "ui/main_window.h"
#include "ui/sprite.h"
#include "ui/surface.h"
#include "ui/twips.h"

#include <QLabel>
#include <QtTest>

#include <memory>

using game::Control;
using game::TwipPoint;

// Test tables store their cells by meta type, so Control has to be declared as one before
// geometry_data can make a column of it.
Q_DECLARE_METATYPE(game::Control)

namespace {

const QColor cyan(0, 255, 255);
const QColor red(255, 0, 0);
// The same value as red in the game's own type: boxes are drawn with this one and looked for with
// the other, so the two must change together.
constexpr game::Colour red_colour{255, 0, 0};
constexpr game::Colour blue_colour{0, 0, 255};

// Takes logical pixels, while the picture may hold several device pixels for each: at a ratio of
// 2, (10, 20) reads (20, 40).
QColor at(const ui::Surface& surface, int x, int y)
{
    const QImage& picture = surface.picture();
    return picture.pixelColor((QPointF(x, y) * picture.devicePixelRatio()).toPoint());
}

// The smallest rectangle holding every pixel of `colour`.
QRect extent(const ui::Surface& surface, const QColor& colour)
{
    // Uniting a null rectangle with another gives the other, so the first match starts the box,
    // and no match returns QRect(), which persistent_drawing_off compares against. Holes inside
    // the box go unseen here.
    QRect found;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (at(surface, x, y) == colour)
                found |= QRect(x, y, 1, 1);
    return found;
}

} // namespace

class Drawing : public QObject {
    Q_OBJECT

private slots:
    void fill_box_data();
    void fill_box();
    void disc_data();
    void disc();
    void persistent_drawing_off();
    void clear();
    void geometry_data();
    void geometry();
    void texts();
    void missing_picture();
    void message_box_title_data();
    void message_box_title();

private:
    test::ScriptedRandom m_random{0.5f};
    test::FakeClock m_clock;
    game::RandomRounds m_rounds{m_random, m_clock};
};

void Drawing::fill_box_data()
{
    // Corners are in twips; a QRect made of two points includes both, so 150 to 450 twips is
    // columns 10 to 30, 21 of them.
    QTest::addColumn<QPointF>("corner1");
    QTest::addColumn<QPointF>("corner2");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("whole pixels") << QPointF(150, 300) << QPointF(450, 600) << QRect(QPoint(10, 20), QPoint(30, 40));
    QTest::newRow("corners swapped") << QPointF(450, 600) << QPointF(150, 300) << QRect(QPoint(10, 20), QPoint(30, 40));
    // In pixels the corners are 10.49, 19.51 and 29.49, 40.49, so rounding moves both down and up;
    // plain truncation would give 19 for the top row.
    QTest::newRow("fractions round to nearest") << QPointF(157.4f, 292.6f) << QPointF(442.4f, 607.4f)
                                                << QRect(QPoint(10, 20), QPoint(29, 40));
    // The corners fall on 0.5, 1.5 and 2.5 pixels. Rounding halves to even would give 0, 2 and 2
    // where 1, 2 and 3 are wanted.
    QTest::newRow("half a pixel rounds up") << QPointF(7.5f, 22.5f) << QPointF(37.5f, 37.5f)
                                            << QRect(QPoint(1, 2), QPoint(3, 3));
    QTest::newRow("one pixel") << QPointF(3000, 3000) << QPointF(3000, 3000) << QRect(200, 200, 1, 1);
    // 12000 and 9000 twips map to 800 and 600, one past the last column and row, so the visible
    // part ends at 799 and 599. The top is 8000 / 15 = 533.3, hence 533.
    QTest::newRow("reaches the edges") << QPointF(0, 9000) << QPointF(12000, 8000)
                                       << QRect(QPoint(0, 533), QPoint(799, 599));
}

void Drawing::fill_box()
{
    QFETCH(QPointF, corner1);
    QFETCH(QPointF, corner2);
    QFETCH(QRect, pixels);
    ui::Surface surface;
    // The table's values were written as floats, so going through QPointF and back to float leaves
    // them unchanged, halves included.
    surface.fill_box(TwipPoint{float(corner1.x()), float(corner1.y())},
                     TwipPoint{float(corner2.x()), float(corner2.y())}, red_colour);
    QCOMPARE(extent(surface, red), pixels);
    // Solid: every pixel inside is the box's colour.
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            QCOMPARE(at(surface, x, y), red);
}

void Drawing::disc_data()
{
    QTest::addColumn<bool>("over_ground");
    QTest::newRow("on the empty sky") << false;
    QTest::newRow("over a box, as a crater") << true;
}

void Drawing::disc()
{
    QFETCH(bool, over_ground);
    ui::Surface surface;
    // The ground starts at 2250 / 15 = 150, well above the disc's top near 180, so the whole disc
    // lies on it.
    if (over_ground)
        surface.fill_box({0, 9000}, {12000, 2250}, game::ground_green);
    // Centre (100, 200) in pixels, radius 20.
    surface.fill_disc({1500, 3000}, 300, blue_colour);

    const QRect disc = extent(surface, QColor(0, 0, 255));
    QVERIFY(qAbs(disc.center().x() - 100) <= 1);
    QVERIFY(qAbs(disc.center().y() - 200) <= 1);
    // A radius of 20 on both sides of the centre pixel makes 41; the slack leaves room for how the
    // round edge is rasterised.
    QVERIFY(qAbs(disc.width() - 41) <= 2);
    QVERIFY(qAbs(disc.height() - 41) <= 2);
    // Outline and interior in the one colour: nothing of the box shows through.
    for (QPoint p : {QPoint(100, 200), QPoint(115, 200), QPoint(100, 186), QPoint(90, 210), QPoint(119, 200)})
        QCOMPARE(at(surface, p.x(), p.y()), QColor(0, 0, 255));
    // The points lie 23 to 24 pixels from the centre. (117, 217) is still within the disc's
    // bounding square, so a filled square would fail there.
    const QColor around = over_ground ? QColor(0, 128, 0) : cyan;
    for (QPoint p : {QPoint(123, 200), QPoint(100, 177), QPoint(117, 217)})
        QCOMPARE(at(surface, p.x(), p.y()), around);
}

void Drawing::persistent_drawing_off()
{
    ui::Surface surface;
    surface.fill_box({0, 0}, {1500, 1500}, red_colour);
    surface.set_persistent_drawing(false);
    surface.fill_box({3000, 3000}, {4500, 4500}, red_colour);
    surface.fill_disc({6000, 6000}, 300, red_colour);
    // Clearing counts as drawing too: if it worked while off, the first box would be gone from the
    // check below.
    surface.clear();
    // What was drawn before stays; nothing drawn while off was kept.
    QCOMPARE(extent(surface, red), QRect(QPoint(0, 0), QPoint(100, 100)));
    surface.set_persistent_drawing(true);
    surface.clear();
    QCOMPARE(extent(surface, red), QRect());
}

void Drawing::clear()
{
    ui::Surface surface;
    // Covers the whole surface first, so that cyan on every edge afterwards can only come from
    // clear().
    surface.fill_box({0, 0}, {12000, 9000}, game::ground_green);
    surface.clear();
    QCOMPARE(extent(surface, cyan), QRect(0, 0, 800, 600));
}

void Drawing::geometry_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("top");
    QTest::addColumn<QPoint>("pixel");
    QTest::newRow("whole") << Control::sky_3 << 1500.0f << 750.0f << QPoint(100, 50);
    QTest::newRow("fractions") << Control::ball << 11325.4f << 1455.6f << QPoint(755, 97);
    QTest::newRow("halves round up") << Control::explosion << 7.5f << 22.5f << QPoint(1, 2);
    // 7.49 / 15 is 0.4993 and 22.49 / 15 is 1.4993, the near side of the row above.
    QTest::newRow("just below a half") << Control::green_cannon << 7.49f << 22.49f << QPoint(0, 1);
    // Places outside the surface are kept, not clamped: -7.6 / 15 = -0.51 becomes -1 and -100 / 15
    // = -6.67 becomes -7.
    QTest::newRow("off the left edge") << Control::red_cannon << -7.6f << -100.0f << QPoint(-1, -7);
    QTest::newRow("past the right edge") << Control::red_cannon << 11990.0f << 9500.0f << QPoint(799, 633);
}

void Drawing::geometry()
{
    QFETCH(Control, control);
    QFETCH(float, left);
    QFETCH(float, top);
    QFETCH(QPoint, pixel);
    ui::MainWindow main_window(m_rounds, m_clock, ui::Pace::free);
    const QSize size = main_window.control(control)->size();
    main_window.widget_window().move(control, {left, top});
    QCOMPARE(main_window.control(control)->pos(), pixel);
    QCOMPARE(main_window.control(control)->size(), size);
}

void Drawing::texts()
{
    ui::MainWindow main_window(m_rounds, m_clock, ui::Pace::free);
    ui::WidgetWindow& w = main_window.widget_window();
    // Captions are plain text, whatever they hold.
    const std::string wind = "Wind Speed 45 km per hour <---";
    w.set_text(Control::wind_label, wind);
    QCOMPARE(w.text(Control::wind_label), wind);
    QCOMPARE(static_cast<QLabel*>(main_window.control(Control::wind_label))->textFormat(), Qt::PlainText);
    // Nothing limits a text box.
    const std::string long_entry(100000, '7');
    w.set_text(Control::green_angle, long_entry);
    QCOMPARE(w.text(Control::green_angle), long_entry);
}

void Drawing::missing_picture()
{
    const assets::SpritePicture missing{"missing", ":/sprites/no_such_picture.png", 35, 67, assets::sky_key};
    ui::Sprite sprite(missing, QSize(35, 67));
    QVERIFY(sprite.picture().isNull());
    QCOMPARE(sprite.size(), QSize(35, 67));
    sprite.grab(); // paints nothing, and does not fail
}

void Drawing::message_box_title_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("own title") << int(game::MessageKind::credits)
                               << QString::fromUtf8(game::texts::credits.data(), game::texts::credits.size())
                               << "Go on, Krendle Interactive, sue me!";
    QTest::newRow("no title") << int(game::MessageKind::red_destroyed) << "Red is history" << "Zwack Pliff";
}

void Drawing::message_box_title()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCoreApplication::setApplicationName("Zwack Pliff");
    ui::MainWindow main_window(m_rounds, m_clock, ui::Pace::free);
    QStringList seen;
    main_window.widget_window().set_message_handler([&](const QString& text, const QString& caption) {
        seen << text << caption;
    });
    // A box the recorder takes has closed by then: the game goes straight on.
    QVERIFY(!main_window.widget_window().show_message(static_cast<game::MessageKind>(kind)));
    QCOMPARE(seen, QStringList({text, shown}));
}

QTEST_MAIN(Drawing)
#include "test_drawing.moc"
