// The small explosion and the large blast, keyed on white: neither may hold
// a pixel of pure white.

#include "pictures.h"
#include "pixel_art.h"

#include <cmath>
#include <initializer_list>
#include <tuple>
#include <vector>

namespace tools {

using namespace colour;

namespace {

constexpr double half_turn = 3.14159265358979;

// A star of spikes round (cx, cy); reach[i] is the tip of spike i.
Mask star(const Canvas& canvas, double cx, double cy, const std::vector<double>& reach, double waist,
          double scale, double turn)
{
    std::vector<QPointF> points;
    const size_t n = reach.size();
    for (size_t i = 0; i < n; ++i) {
        const double tip = turn + 2 * half_turn * static_cast<double>(i) / static_cast<double>(n);
        const double dip = tip + half_turn / static_cast<double>(n);
        points.emplace_back(cx + std::cos(tip) * reach[i] * scale, cy + std::sin(tip) * reach[i] * scale);
        points.emplace_back(cx + std::cos(dip) * waist * scale, cy + std::sin(dip) * waist * scale);
    }
    return canvas.polygon(points);
}

// A spark: a small plus sign, or a single dot.
void spark(Canvas& canvas, int x, int y, bool big)
{
    if (big) {
        canvas.art(x - 1, y - 1, {".r.", "rYr", ".r."}, {{'r', red}, {'Y', yellow}});
    } else {
        canvas.dot(x, y, orange);
    }
}

// One flame tongue: tip at (tip_x, tip_y), widest at the bottom row, its
// middle leaning from base_x at the bottom to tip_x at the tip.
Mask tongue(const Canvas& canvas, double base_x, double tip_x, double tip_y, double half_width)
{
    const double bottom = canvas.height();
    return canvas.shape([=](double x, double y) {
        if (y < tip_y)
            return false;
        const double depth = (y - tip_y) / (bottom - tip_y);
        const double middle = tip_x + (base_x - tip_x) * depth;
        return std::abs(x - middle) <= half_width * std::pow(depth, 0.75);
    });
}

}  // namespace

QImage draw_explosion()
{
    Canvas canvas(36, 35, white);
    const double cx = 17.5;
    const double cy = 17.5;
    const std::vector<double> reach{16.8, 13.0, 15.5, 12.5, 16.5, 13.5, 15.0, 12.0, 16.2, 13.0};
    const Mask outer = star(canvas, cx, cy, reach, 9.0, 1.0, -half_turn / 2);
    canvas.paint_outlined(outer, yellow, red);
    const Mask middle = star(canvas, cx, cy, reach, 9.0, 0.6, -half_turn / 2 + 0.3);
    canvas.paint(middle & outer.eroded(), orange);
    canvas.paint(canvas.ellipse(cx, cy, 5.0, 4.6), red);
    canvas.paint(canvas.ellipse(cx - 0.5, cy - 0.5, 1.6, 1.4), amber);

    for (auto [x, y, big] : std::initializer_list<std::tuple<int, int, bool>>{
             {4, 5, true}, {31, 4, true}, {33, 29, true}, {3, 30, true}, {12, 1, false},
             {1, 12, false}, {34, 18, false}, {12, 33, false}, {23, 33, true}, {25, 1, false}})
        spark(canvas, x, y, big);
    return canvas.image();
}

QImage draw_blast()
{
    Canvas canvas(80, 71, white);
    struct Tongue {
        double base_x, tip_x, tip_y, half_width;
    };
    const Tongue tongues[] = {
        {10, 3, 36, 9},   {20, 14, 14, 10}, {30, 27, 3, 10},  {39, 40, 18, 9},
        {48, 50, 1, 11},  {58, 62, 16, 10}, {66, 72, 8, 10},  {72, 78, 38, 7},
        {34, 33, 28, 12}, {55, 56, 30, 12},
    };
    Mask flames = canvas.box(4, 56, 76, canvas.height());
    for (const Tongue& t : tongues)
        flames = flames | tongue(canvas, t.base_x, t.tip_x, t.tip_y, t.half_width);
    canvas.paint_outlined(flames, yellow, red, Beyond::inside);
    canvas.paint(flames.eroded(5, Beyond::inside), orange);
    canvas.paint(flames.eroded(12, Beyond::inside), red);

    for (auto [x, y, big] : std::initializer_list<std::tuple<int, int, bool>>{
             {8, 22, true}, {38, 6, true}, {70, 26, false}, {60, 4, false}, {18, 4, false}, {76, 14, true}})
        spark(canvas, x, y, big);
    return canvas.image();
}

}  // namespace tools
