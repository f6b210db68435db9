// Every picture loads from the resource path the window asks for, at its
// exact size. A sprite is plain RGB whose transparent colour is exactly the
// see-through background and nothing else; an icon carries hard-edged alpha.
// The scalable window icon shows what the pixel sizes show.

#include "assets/assets.h"
#include "assets/sprite_pictures.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <vector>

namespace {

QRgb rgb(assets::Rgb c)
{
    return qRgb(c.red, c.green, c.blue);
}

bool same_colour(QRgb a, QRgb b)
{
    return qRed(a) == qRed(b) && qGreen(a) == qGreen(b) && qBlue(a) == qBlue(b);
}

// Key pixels not reachable from the border through other key pixels: these
// would be holes punched into the drawing.
std::vector<QPoint> enclosed_key_pixels(const QImage& image, QRgb key)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<char> reached(static_cast<size_t>(w * h), 0);
    std::vector<QPoint> stack;
    const auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h || reached[static_cast<size_t>(y * w + x)])
            return;
        if (!same_colour(image.pixel(x, y), key))
            return;
        reached[static_cast<size_t>(y * w + x)] = 1;
        stack.emplace_back(x, y);
    };
    for (int x = 0; x < w; ++x) {
        visit(x, 0);
        visit(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        visit(0, y);
        visit(w - 1, y);
    }
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        visit(p.x() - 1, p.y());
        visit(p.x() + 1, p.y());
        visit(p.x(), p.y() - 1);
        visit(p.x(), p.y() + 1);
    }
    std::vector<QPoint> enclosed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (same_colour(image.pixel(x, y), key) && !reached[static_cast<size_t>(y * w + x)])
                enclosed.emplace_back(x, y);
    return enclosed;
}

QRect drawn_area(const QImage& image, const std::function<bool(QRgb)>& drawn)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (drawn(image.pixel(x, y)))
                area |= QRect(x, y, 1, 1);
    return area;
}

enum class Footing { free, stands_on_bottom };

// Sharp in every launcher: the desktop sizes up to 256 pixels.
constexpr int window_icon_sizes[] = {16, 32, 48, 64, 128, 256};

bool inside_one_colour(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    for (const QPoint n : {QPoint(x - 1, y), QPoint(x + 1, y), QPoint(x, y - 1), QPoint(x, y + 1)})
        if (image.valid(n) && image.pixel(n) != c)
            return false;
    return true;
}

// Pixels of `picture` whose colour, or clearness, appears nowhere in the
// matching neighbourhood of `reference`, a picture of the same drawing at
// another size: a shape missing, moved or in another colour leaves such
// pixels, an edge that fell a pixel further does not. Smoothed edges are
// left out.
int unmatched_pixels(const QImage& picture, const QImage& reference)
{
    const double ratio = double(reference.width()) / picture.width();
    const double reach = 1.5 * std::max(1.0, ratio);
    const bool finer = ratio < 1;
    const auto matches = [](QRgb a, QRgb b) {
        if (qAlpha(a) == 0 || qAlpha(b) == 0)
            return qAlpha(a) == qAlpha(b);
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                         std::abs(qBlue(a) - qBlue(b))}) <= 48;
    };
    int unmatched = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qAlpha(p) != 0 && qAlpha(p) != 255)
                continue;
            // A smoothed edge between two colours is opaque, and neither.
            if (finer && !inside_one_colour(picture, x, y))
                continue;
            const double cx = (x + 0.5) * ratio;
            const double cy = (y + 0.5) * ratio;
            bool found = false;
            for (int ry = std::max(0, int(cy - reach)); !found && ry < std::min(reference.height(), int(cy + reach) + 1); ++ry)
                for (int rx = std::max(0, int(cx - reach)); !found && rx < std::min(reference.width(), int(cx + reach) + 1); ++rx)
                    found = matches(p, reference.pixel(rx, ry));
            unmatched += found ? 0 : 1;
        }
    }
    return unmatched;
}

}  // namespace

Q_DECLARE_METATYPE(Footing)

class TestAssets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { assets::init(); }

    void sprite_data();
    void sprite();
    void sprite_table_matches_data();
    void sprite_table_matches();
    void icon_data();
    void icon();
    void window_icon_table_holds_every_size();
    void scalable_icon_shows_the_pixel_icon_data();
    void scalable_icon_shows_the_pixel_icon();
    void cursor_is_drawn_round_its_hot_spot();
};

void TestAssets::sprite_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("key");
    QTest::addColumn<Footing>("footing");

    const QRgb sky = qRgb(0, 255, 255);
    const QRgb white = qRgb(255, 255, 255);
    QTest::newRow("sun") << ":/sprites/sun.png" << QSize(79, 72) << sky << Footing::free;
    QTest::newRow("bird") << ":/sprites/bird.png" << QSize(22, 14) << sky << Footing::free;
    QTest::newRow("cloud_small") << ":/sprites/cloud_small.png" << QSize(38, 25) << sky << Footing::free;
    QTest::newRow("cloud_large") << ":/sprites/cloud_large.png" << QSize(75, 44) << sky << Footing::free;
    QTest::newRow("cloud") << ":/sprites/cloud.png" << QSize(68, 35) << sky << Footing::free;
    QTest::newRow("green cannon") << ":/sprites/green_cannon.png" << QSize(35, 67) << sky << Footing::stands_on_bottom;
    QTest::newRow("red cannon") << ":/sprites/red_cannon.png" << QSize(36, 66) << sky << Footing::stands_on_bottom;
    QTest::newRow("explosion") << ":/sprites/explosion.png" << QSize(36, 35) << white << Footing::free;
    QTest::newRow("blast") << ":/sprites/blast.png" << QSize(80, 71) << white << Footing::stands_on_bottom;
}

void TestAssets::sprite()
{
    QFETCH(QString, resource);
    QFETCH(QSize, size);
    QFETCH(QRgb, key);
    QFETCH(Footing, footing);

    const QImage image(resource);
    QVERIFY2(!image.isNull(), qPrintable(resource + " does not load"));
    QCOMPARE(image.size(), size);
    // The window keys out one colour; alpha in the file would be a second,
    // competing notion of see-through.
    QVERIFY(!image.hasAlphaChannel());

    const int w = image.width();
    const int h = image.height();
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)}) {
        if (footing == Footing::stands_on_bottom && corner.y() == h - 1)
            continue;
        QVERIFY2(same_colour(image.pixel(corner), key),
                 qPrintable(QString("corner %1,%2 is not the transparent colour").arg(corner.x()).arg(corner.y())));
    }

    const std::vector<QPoint> holes = enclosed_key_pixels(image, key);
    QVERIFY2(holes.empty(), qPrintable(holes.empty() ? QString()
                                                     : QString("transparent pixel at %1,%2 is enclosed by the drawing")
                                                           .arg(holes.front().x())
                                                           .arg(holes.front().y())));

    // The drawing fills its picture: the window places sprites by their box.
    const QRect drawing = drawn_area(image, [&](QRgb c) { return !same_colour(c, key); });
    QVERIFY2(!drawing.isEmpty(), "nothing is drawn");
    QVERIFY2(drawing.width() * 4 >= w * 3 && drawing.height() * 4 >= h * 3,
             qPrintable(QString("drawing covers only %1x%2").arg(drawing.width()).arg(drawing.height())));

    // Hard edges in few colours: a blended edge would leave a halo of
    // near-transparent shades that the window does not key out.
    QSet<QRgb> colours;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            colours.insert(c & 0xffffff);
            if (same_colour(c, key))
                continue;
            const int distance = std::max({std::abs(qRed(c) - qRed(key)), std::abs(qGreen(c) - qGreen(key)),
                                           std::abs(qBlue(c) - qBlue(key))});
            QVERIFY2(distance > 48, qPrintable(QString("pixel %1,%2 is a near miss of the transparent colour")
                                                   .arg(x)
                                                   .arg(y)));
        }
    }
    QVERIFY2(colours.size() <= 16, qPrintable(QString("%1 colours").arg(colours.size())));

    if (footing == Footing::stands_on_bottom) {
        int standing = 0;
        for (int x = 0; x < w; ++x)
            standing += same_colour(image.pixel(x, h - 1), key) ? 0 : 1;
        QVERIFY2(standing * 2 >= w, "the drawing does not stand on the bottom row");
    }
}

void TestAssets::sprite_table_matches_data()
{
    sprite_data();
}

// The window and the tool read the shared table; it must say what the
// resources are.
void TestAssets::sprite_table_matches()
{
    QFETCH(QString, resource);
    QFETCH(QSize, size);
    QFETCH(QRgb, key);

    const auto& table = assets::sprite_pictures;
    const auto entry = std::find_if(table.begin(), table.end(), [&](const assets::SpritePicture& p) {
        return QString::fromUtf8(p.resource.data(), static_cast<qsizetype>(p.resource.size())) == resource;
    });
    QVERIFY2(entry != table.end(), qPrintable(resource + " is missing from the table"));
    QCOMPARE(QSize(entry->width, entry->height), size);
    QCOMPARE(rgb(entry->transparent), key);
}

void TestAssets::icon_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("size");

    for (int size : window_icon_sizes)
        QTest::addRow("icon_%d", size) << QString(":/icons/icon_%1.png").arg(size) << size;
    for (int size : {16, 32, 48})
        QTest::addRow("dialog_icon_%d", size) << QString(":/icons/dialog_icon_%1.png").arg(size) << size;
    QTest::newRow("title_cursor") << ":/cursors/title_cursor.png" << 32;
}

void TestAssets::icon()
{
    QFETCH(QString, resource);
    QFETCH(int, size);

    const QImage image(resource);
    QVERIFY2(!image.isNull(), qPrintable(resource + " does not load"));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());

    int clear = 0;
    int opaque = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            // All or nothing, as a 16- or 256-colour icon's mask is.
            QVERIFY2(alpha == 0 || alpha == 255,
                     qPrintable(QString("pixel %1,%2 is half transparent").arg(x).arg(y)));
            (alpha == 0 ? clear : opaque) += 1;
            if (alpha == 255)
                colours.insert(image.pixel(x, y));
        }
    }
    QVERIFY2(clear > 0, "no transparent pixel: the icon would be a square");
    QVERIFY2(opaque * 3 >= size * size, qPrintable(QString("only %1 opaque pixels").arg(opaque)));
    QVERIFY2(colours.size() <= 16, qPrintable(QString("%1 colours").arg(colours.size())));
}

// The window's icon set is this table: a size missing here is one the
// window manager has to scale.
void TestAssets::window_icon_table_holds_every_size()
{
    std::vector<int> sizes;
    for (const assets::IconPicture& icon : assets::window_icons) {
        sizes.push_back(icon.size);
        const QString resource = QString::fromUtf8(icon.resource.data(), static_cast<qsizetype>(icon.resource.size()));
        QCOMPARE(QImage(resource).size(), QSize(icon.size, icon.size));
    }
    QCOMPARE(sizes, std::vector<int>(std::begin(window_icon_sizes), std::end(window_icon_sizes)));
}

void TestAssets::scalable_icon_shows_the_pixel_icon_data()
{
    QTest::addColumn<int>("size");
    for (int size : {32, 48, 64, 128, 256})
        QTest::addRow("%d", size) << size;
}

// The SVG a launcher scales shows what the PNG icons show: rendered at a
// PNG's size it covers the same pixels in the same colours, up to its
// smooth edges.
void TestAssets::scalable_icon_shows_the_pixel_icon()
{
    QFETCH(int, size);
    const QString file = QStringLiteral(ZWACK_ASSETS_DIR "/") +
                         QString::fromUtf8(assets::scalable_window_icon.data(),
                                           static_cast<qsizetype>(assets::scalable_window_icon.size()));
    QSvgRenderer renderer(file);
    QVERIFY2(renderer.isValid(), qPrintable(file + " does not load"));
    QCOMPARE(renderer.viewBoxF().width(), renderer.viewBoxF().height());

    // Drawn finer than the PNG, so that every part shows its own colour
    // between the smoothed edges.
    const int fine = 4 * size;
    QImage drawn(fine, fine, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    renderer.render(&painter);
    painter.end();

    const QImage pixels = QImage(QString(":/icons/icon_%1.png").arg(size)).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!pixels.isNull());
    const int missing = unmatched_pixels(pixels, drawn);
    const int extra = unmatched_pixels(drawn, pixels);
    // The drawings agree to about a thousandth; a collar in another colour
    // or a missing eyebrow is several.
    QVERIFY2(missing * 400 <= size * size,
             qPrintable(QString("%1 of %2 pixels of the PNG are not in the SVG").arg(missing).arg(size * size)));
    QVERIFY2(extra * 400 <= fine * fine,
             qPrintable(QString("%1 of %2 pixels of the SVG are not in the PNG").arg(extra).arg(fine * fine)));
}

void TestAssets::cursor_is_drawn_round_its_hot_spot()
{
    const QImage image(":/cursors/title_cursor.png");
    QVERIFY(!image.isNull());
    const QPoint hot(assets::title_cursor_hot_x, assets::title_cursor_hot_y);
    QCOMPARE(hot, QPoint(16, 16));
    QCOMPARE(qAlpha(image.pixel(hot)), 255);
    const QRect drawing = drawn_area(image, [](QRgb c) { return qAlpha(c) != 0; });
    const QPointF centre = QRectF(drawing).center();
    QVERIFY2(std::abs(centre.x() - hot.x()) <= 1.5 && std::abs(centre.y() - hot.y()) <= 1.5,
             qPrintable(QString("drawing centred on %1,%2").arg(centre.x()).arg(centre.y())));
}

QTEST_MAIN(TestAssets)
#include "test_assets.moc"
