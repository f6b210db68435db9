// The two cannons, keyed on the sky colour. Both are drawn as the green one
// (barrel up to the right, pole on the left) and the red one is mirrored.

#include "pictures.h"
#include "pixel_art.h"

#include <cmath>
#include <vector>

namespace tools {

using namespace colour;

namespace {

struct Flag {
    QRgb light;
    QRgb dark;
};

QImage draw_cannon(int width, int height, Flag flag)
{
    Canvas canvas(width, height, aqua);
    const int bottom = height - 1;

    // Pole: the full height at the left edge, a gold knob on top.
    canvas.paint(canvas.box(0, 3, 2, height), black);
    canvas.paint(canvas.box(1, 4, 1.9, height - 1.5), grey);
    canvas.art(0, 0, {".#.", "#Y#", "#Y#"}, {{'#', black}, {'Y', amber}});

    // Swallow-tailed flag, waving a little; the cloth turning away is darker.
    const auto wave = [](double x) { return 1.3 * std::sin(x / 3.2); };
    std::vector<QPointF> cloth;
    for (double x = 2; x <= 23; x += 1)
        cloth.emplace_back(x, 4 + wave(x));
    cloth.emplace_back(16, 11 + wave(16));
    for (double x = 23; x >= 2; x -= 1)
        cloth.emplace_back(x, 18 + wave(x));
    const Mask cloth_mask = canvas.polygon(cloth);
    canvas.paint_outlined(cloth_mask, flag.light, black);
    const Mask fold = canvas.shape([&](double x, double) { return std::cos(x / 3.2) < -0.8; });
    canvas.paint(cloth_mask.eroded() & fold, flag.dark);

    // Barrel first, so the base covers its breech.
    const QPointF breech(18.0, bottom - 9.0);
    const QPointF muzzle(29.5, bottom - 26.5);
    const QPointF along = (muzzle - breech) / std::hypot(muzzle.x() - breech.x(), muzzle.y() - breech.y());
    const QPointF across(-along.y(), along.x());
    const auto band = [&](double from, double to, double half_from, double half_to) {
        const QPointF a = breech + along * from;
        const QPointF b = breech + along * to;
        return canvas.polygon({a + across * half_from, b + across * half_to, b - across * half_to,
                               a - across * half_from});
    };
    const double length = std::hypot(muzzle.x() - breech.x(), muzzle.y() - breech.y());
    const Mask barrel = band(0, length - 3.0, 4.8, 3.7) | band(length - 3.0, length, 4.6, 4.6);
    canvas.paint_outlined(barrel, silver, black);
    const Mask inside = barrel.eroded();
    canvas.paint(inside - inside.shifted(1, 1), white);
    canvas.paint(inside - inside.shifted(-1, -1), grey);
    canvas.paint(band(length - 3.6, length - 2.6, 4.6, 4.6) & inside, grey);

    // The base: a black half-dome standing on the bottom row.
    const Mask dome = canvas.ellipse(19.5, bottom + 1, 14.0, 13.0) | canvas.box(5.5, bottom - 2, 33.5, height);
    canvas.paint(dome, black);
    canvas.paint(canvas.ellipse(19.5, bottom + 1, 11.5, 10.5).rim() & canvas.box(8, 0, 20, bottom - 4), dark_grey);
    for (int x : {10, 16, 23, 29})
        canvas.dot(x, bottom - 2, dark_grey);
    return canvas.image();
}

}  // namespace

QImage draw_green_cannon()
{
    return draw_cannon(35, 67, {lime, green});
}

QImage draw_red_cannon()
{
    return draw_cannon(36, 66, {red, maroon}).mirrored(true, false);
}

}  // namespace tools
