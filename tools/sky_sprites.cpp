// The sun, the bird and the three clouds, all keyed on the sky colour.

#include "pictures.h"
#include "pixel_art.h"

#include <cmath>
#include <vector>

namespace tools {

using namespace colour;

namespace {

// Pi, in radians.
constexpr double half_turn = 3.14159265358979;

// A puff of a cloud: centre and radii in pixels.
struct Puff {
    double cx, cy, rx, ry;
};

QImage draw_cloud_of(int width, int height, const std::vector<Puff>& puffs)
{
    // The first puff must be the wide base: the seam loop starts at the second one. All puffs are
    // joined before outlining, so the black line runs round the whole cloud and not between the
    // puffs.
    Canvas canvas(width, height, aqua);
    Mask body = canvas.none();
    for (const Puff& p : puffs)
        body = body | canvas.ellipse(p.cx, p.cy, p.rx, p.ry);
    canvas.paint_outlined(body, white, black);
    // Light from the upper left: a grey band along the lower right inside.
    const Mask inner = body.eroded();
    // The copy of the inside is moved up and left, then shrunk. What it fails to cover is about
    // two pixels along a straight right edge and three along the bottom.
    const Mask shade = inner - inner.shifted(-1, -2).eroded();
    // Keeps the shade out of the upper part: at height 25 the limit is 11.25, so row 11, with its
    // centre at 11.5, is the first allowed.
    const Mask lower = canvas.shape([&](double, double y) { return y > height * 0.45; });
    // The last term thins the band to about one pixel at the right and two at the bottom.
    canvas.paint(shade & lower & ~body.shifted(-2, -3), silver);
    // The seams between the upper puffs, one curved stroke each.
    for (size_t i = 1; i < puffs.size(); ++i) {
        const Puff& p = puffs[i];
        // Low puffs get no seam. At height 25 the limit is 13.75, so the small cloud's puff at
        // 14.5 is skipped while those at 13.0 and 10.0 are drawn.
        if (p.cy > height * 0.55)
            continue;
        // Limiting the arc to the inside keeps silver off the black outline and the sky.
        const Mask arc = canvas.ellipse(p.cx, p.cy, p.rx, p.ry).rim() & inner;
        const Mask left_low = canvas.shape([&](double x, double y) {
            return x < p.cx - p.rx * 0.35 && y > p.cy + p.ry * 0.1 && y < p.cy + p.ry * 0.75;
        });
        canvas.paint(arc & left_low, silver);
    }
    return canvas.image();
}

}  // namespace

QImage draw_sun()
{
    Canvas canvas(79, 72, aqua);
    const double cx = 39.5;
    const double cy = 36.0;

    Mask rays = canvas.none();
    for (int i = 0; i < 8; ++i) {
        // Steps of 45 degrees; y grows downwards, so i = 2 points down. Even rays lie along the
        // axes and reach further than the diagonal ones.
        const double a = i * half_turn / 4;
        const double reach = (i % 2 == 0) ? 35.5 : 33.5;
        const double ux = std::cos(a);
        const double uy = std::sin(a);
        // The base of a ray lies inside the disc: its corners are about 17.6 from the centre, the
        // disc's radius is 20.5. The disc painted later therefore hides the bases and their
        // outlines.
        const double inner = 17.0;
        const double half_width = 4.5;
        rays = rays | canvas.polygon({
                          {cx + ux * inner - uy * half_width, cy + uy * inner + ux * half_width},
                          {cx + ux * reach, cy + uy * reach},
                          {cx + ux * inner + uy * half_width, cy + uy * inner - ux * half_width},
                      });
    }
    canvas.paint_outlined(rays, yellow, black);

    const Mask disc = canvas.ellipse(cx, cy, 20.5, 20.5);
    canvas.paint_outlined(disc, yellow, black);
    // The crescent is cut from the eroded disc so that the black outline survives.
    const Mask inside = disc.eroded();
    // A warm crescent on the lower right, a glint on the upper left.
    canvas.paint(inside - canvas.ellipse(cx - 2.5, cy - 2.5, 18.5, 18.5), amber);
    canvas.paint(canvas.ellipse(cx - 8, cy - 9, 4.5, 3.0), pale_yellow);
    canvas.paint(canvas.ellipse(cx - 13, cy - 3, 1.5, 2.5), pale_yellow);
    return canvas.image();
}

QImage draw_bird()
{
    // The canvas matches the 14 rows of 22 characters exactly; the dots stay sky.
    Canvas canvas(22, 14, aqua);
    canvas.art(0, 0, {
                         "......................",
                         ".#..................#.",
                         ".#..................#.",
                         ".##................##.",
                         "..##..............##..",
                         "..###............###..",
                         "...###..........###...",
                         "...#####......#####...",
                         "....######..######....",
                         "......##########......",
                         "........######........",
                         ".........####.........",
                         "..........##..........",
                         "......................",
                     },
               {{'#', black}});
    return canvas.image();
}

QImage draw_cloud_small()
{
    // Base first, then the upper puffs from left to right. The radii stop short of the canvas
    // border, so the outline is never cut off.
    return draw_cloud_of(38, 25, {
                                     {18.5, 17.5, 17.5, 6.8},
                                     {12.0, 13.0, 8.0, 7.5},
                                     {22.0, 10.0, 9.0, 9.0},
                                     {30.0, 14.5, 6.5, 6.0},
                                 });
}

QImage draw_cloud_large()
{
    return draw_cloud_of(75, 44, {
                                     {37.5, 32.0, 36.5, 10.5},
                                     {13.0, 27.0, 11.0, 10.0},
                                     {27.0, 17.0, 13.0, 12.5},
                                     {44.0, 14.5, 14.0, 13.5},
                                     {59.0, 23.0, 11.5, 11.0},
                                 });
}

QImage draw_cloud()
{
    return draw_cloud_of(68, 35, {
                                     {34.0, 25.0, 33.0, 9.0},
                                     {14.0, 19.0, 10.5, 9.5},
                                     {30.0, 12.5, 13.0, 11.5},
                                     {47.0, 14.0, 11.0, 10.5},
                                     {57.0, 21.0, 9.5, 8.5},
                                 });
}

}  // namespace tools
