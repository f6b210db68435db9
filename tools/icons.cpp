// The window icon (a dog typing at a computer), the dialog icon (a cat's
// face) and the title cursor (a grinning gunner in his helmet). Icons keep
// real alpha; each size is drawn for itself so that it reads at that size.
// The window icon is also drawn as shapes for the scalable icon.

#include "icon_shapes.h"
#include "pictures.h"
#include "pixel_art.h"
#include "svg_icon.h"

#include <cmath>
#include <string>

namespace tools {

using namespace colour;

namespace {

void draw_computer(IconSurface& surface)
{
    using S = Shape;
    // Monitor on its stand, a screen full of green text.
    surface.paint_outlined(S::box(30, 25, 40, 30), silver, black);
    surface.paint_outlined(S::box(23, 3, 47, 27), silver, black);
    surface.paint_outlined(S::box(26.5, 6.5, 43.5, 22.5), navy, black);
    surface.paint(S::box(44.5, 23.5, 45.5, 24.5), lime);
    for (int i = 0; i < 4; ++i) {
        const double y = 9 + i * 3.3;
        const double end = 31 + ((i * 7) % 10);
        surface.paint(S::box(29, y, end, y + 1.4), lime);
    }
    // Keyboard in front, a row of dark keys.
    const Shape keyboard = S::polygon({{17, 33}, {45, 33}, {47.5, 41.5}, {15, 41.5}});
    surface.paint_outlined(keyboard, silver, black);
    for (double x = 19; x < 45; x += 3.2)
        surface.paint(S::box(x, 35.5, x + 1.5, 36.8).within(keyboard), grey);
    for (double x = 18; x < 45; x += 3.2)
        surface.paint(S::box(x, 38.5, x + 1.5, 39.8).within(keyboard), grey);
}

void draw_dog(IconSurface& surface)
{
    using S = Shape;
    // Sitting body with a red collar, then the head in profile looking at
    // the screen, one ear flopping.
    surface.paint_outlined(S::ellipse(9, 40, 9, 9), tan, black);
    surface.paint_outlined(S::box(6, 23, 14, 33), tan, black);
    Canvas* const small = surface.small_pixels();
    surface.paint_outlined(small ? S::box(5.5, 27, 14.5, 32) : S::box(5.5, 28, 14.5, 31), red, black);
    const Shape head = S::ellipse(11, 16.5, 8.5, 8) | S::ellipse(18.5, 20.5, 6.5, 4.3);
    surface.paint_outlined(head, tan, black);
    surface.paint(S::ellipse(19, 22.3, 5.2, 2.2).within(head), peach);
    surface.paint(S::ellipse(24.2, 19.3, 2.0, 1.7), black);
    surface.paint(S::segment({18, 24.6}, {23, 24.2}, 0.9), black);
    const Shape tongue = S::ellipse(21, 26.2, 1.8, 2.2) - S::box(0, 0, 48, 24.9);
    if (small)
        surface.paint(tongue, pink);
    else
        surface.paint_outlined(tongue, pink, black);
    const Shape ear = S::polygon({{4.5, 10}, {12, 9.5}, {10, 27}, {5.5, 28}, {2.5, 21}});
    surface.paint_outlined(ear, brown, black);
    if (small) {
        const Grid grid(*small);
        small->art(grid.at(14), grid.at(12.5), {"###", "#w#", "#w#", "###"}, {{'#', black}, {'w', white}});
        small->dot(grid.at(14) + 2, grid.at(12.5) + 2, black);
    } else {
        surface.paint_outlined(S::ellipse(15.5, 14.5, 2.4, 2.8), white, black);
        surface.paint(S::ellipse(16.6, 15.0, 1.2, 1.5), black);
    }
    surface.paint(S::segment({13.5, 10.8}, {17.5, 10.3}, 1.0), brown);
    // Front leg reaching the keys.
    const Shape leg = S::segment({10, 35}, {20, 35}, 6) | S::ellipse(21.5, 35, 3.6, 2.8);
    surface.paint_outlined(leg, tan, black);
}

void draw_window_icon_on(IconSurface& surface)
{
    draw_computer(surface);
    draw_dog(surface);
}

}  // namespace

// At 16 pixels shapes no longer survive sampling: every pixel is placed.
QImage draw_window_icon_16()
{
    Canvas canvas(16, 16, clear);
    canvas.art(0, 0, {
                         "................",
                         ".kkkkk...kkkkkkk",
                         "kbbtttk..ksssssk",
                         "kbbtwwtk.ksnnnsk",
                         "kbbtwktkkksnllsk",
                         "kbbtttttkksnnnsk",
                         "kbbtpppkkksnlnsk",
                         ".kbkkkkk.ksssssk",
                         ".kbkttk..kkkkkkk",
                         "..krrrk....ksk..",
                         ".kttttk...kkkkk.",
                         "kttttkkkkkkkkkkk",
                         "kttttttttkgsgsgk",
                         "kttttkkkkksgsgsk",
                         "ktttttk.kkkkkkkk",
                         ".kkkkkk.........",
                     },
               {{'k', black}, {'b', brown}, {'t', tan}, {'p', peach}, {'w', white}, {'r', red},
                {'s', silver}, {'g', grey}, {'n', navy}, {'l', lime}});
    return canvas.image();
}

QImage draw_window_icon(int size)
{
    if (size <= 16)
        return draw_window_icon_16();
    PixelSurface surface(size);
    draw_window_icon_on(surface);
    return surface.image();
}

QByteArray draw_window_icon_svg()
{
    SvgSurface surface;
    draw_window_icon_on(surface);
    return surface.document();
}

namespace {

// A left half drawn pixel by pixel and mirrored onto the right half.
void symmetric_art(Canvas& canvas, std::initializer_list<std::string_view> halves, const Palette& palette)
{
    int y = 0;
    for (std::string_view half : halves) {
        std::string row(half);
        row.append(half.rbegin(), half.rend());
        canvas.art(0, y++, {row}, palette);
    }
}

QImage draw_dialog_icon_16()
{
    Canvas canvas(16, 16, clear);
    symmetric_art(canvas,
                  {
                      "..k.....",
                      ".kok....",
                      ".kpok...",
                      ".kppokkk",
                      "koooooob",
                      "kooooboo",
                      "kooooooo",
                      "koogkgoo",
                      "koogkgoo",
                      "kooooooo",
                      "koowwwwp",
                      "kkkwwwwk",
                      ".kowwwkw",
                      ".koowwww",
                      "..kkoooo",
                      "....kkkk",
                  },
                  {{'k', black}, {'o', orange}, {'b', brown}, {'p', pink}, {'g', lime}, {'w', white}});
    return canvas.image();
}

// Mirror of a point on the 48-pixel grid.
QPointF other(QPointF p)
{
    return {48 - p.x(), p.y()};
}

}  // namespace

QImage draw_dialog_icon(int size)
{
    if (size <= 16)
        return draw_dialog_icon_16();
    Canvas canvas(size, size, clear);
    const Grid grid(canvas);
    const bool small = size < 40;

    // Whiskers first, so the face hides their roots.
    for (double dy : {-2.5, 0.0, 2.5}) {
        const QPointF root(17, 34);
        const QPointF tip(1.5, 34 + dy * 1.6);
        canvas.paint(grid.segment(root, tip, small ? 1.5 : 1.0) | grid.segment(other(root), other(tip), small ? 1.5 : 1.0),
                     black);
    }
    for (bool right : {false, true}) {
        const auto side = [&](QPointF p) { return right ? other(p) : p; };
        const Mask ear = grid.polygon({side({5, 24}), side({8, 2.5}), side({22, 13})});
        canvas.paint_outlined(ear, orange, black);
        const Mask inner = grid.polygon({side({9.5, 20}), side({10.5, 8.5}), side({18, 14.5})});
        canvas.paint(inner & ear.eroded(), pink);
    }
    const Mask head = grid.ellipse(24, 28.5, 19.5, 16);
    canvas.paint_outlined(head, orange, black);
    for (double x : {18.5, 24.0, 29.5})
        canvas.paint(grid.polygon({{x - 2, 13}, {x + 2, 13}, {x, 19.5}}) & head.eroded(), brown);
    canvas.paint(grid.polygon({{5, 27}, {10, 28}, {5, 30}}) & head.eroded(), brown);
    canvas.paint(grid.polygon({{43, 27}, {38, 28}, {43, 30}}) & head.eroded(), brown);

    // Eyes: green with a slit and a glint.
    for (double cx : {16.0, 32.0}) {
        canvas.paint_outlined(grid.ellipse(cx, 25, 4.6, 5.0), lime, black);
        canvas.paint(grid.ellipse(cx, 25, 1.1, 4.0), black);
        canvas.dot(grid.at(cx - 2.2), grid.at(22.5), white);
    }
    // Muzzle, nose and the smile.
    const Mask muzzle = grid.ellipse(19.5, 35.5, 6, 5) | grid.ellipse(28.5, 35.5, 6, 5);
    canvas.paint(muzzle & head.eroded(), white);
    canvas.paint_outlined(grid.polygon({{20.5, 30}, {27.5, 30}, {24, 34}}), pink, black);
    canvas.paint(grid.segment({24, 34}, {24, 36}, 1.0), black);
    for (bool right : {false, true}) {
        const auto side = [&](QPointF p) { return right ? other(p) : p; };
        canvas.paint(grid.segment(side({24, 36}), side({22, 38}), 1.0) |
                         grid.segment(side({22, 38}), side({19.5, 36.5}), 1.0),
                     black);
    }
    return canvas.image();
}

QImage draw_title_cursor()
{
    Canvas canvas(32, 32, clear);
    // Ears, face, then the helmet pulled down to the eyebrows.
    canvas.paint_outlined(canvas.ellipse(5.5, 20, 3, 3.5) | canvas.ellipse(26.5, 20, 3, 3.5), peach, black);
    const Mask face = canvas.ellipse(16, 20, 10.5, 9.5);
    canvas.paint_outlined(face, peach, black);
    canvas.paint(canvas.ellipse(9.5, 23.5, 2, 1.4) | canvas.ellipse(22.5, 23.5, 2, 1.4), pink);

    // The grin: open, with a row of teeth.
    const Mask grin = canvas.ellipse(16, 22.5, 7, 5.5) - canvas.box(0, 0, 32, 22.6);
    canvas.paint_outlined(grin, maroon, black);
    canvas.paint(canvas.box(10, 23, 22, 24.8) & grin.eroded(), white);
    canvas.paint(canvas.ellipse(16, 27.5, 3, 1.5) & grin.eroded(), red);

    // Eyes under the brim.
    canvas.art(10, 16, {"kkk", "kwk", "kwk"}, {{'k', black}, {'w', white}});
    canvas.art(19, 16, {"kkk", "kwk", "kwk"}, {{'k', black}, {'w', white}});
    canvas.dot(12, 18, black);
    canvas.dot(21, 18, black);

    const Mask dome = canvas.ellipse(16, 14, 12, 11.5) - canvas.box(0, 14.5, 32, 32);
    canvas.paint_outlined(dome, olive, black);
    canvas.paint(canvas.ellipse(9.5, 9, 2.5, 1.5) & dome.eroded(), pale_yellow);
    const Mask brim = canvas.box(2, 12.5, 30, 15.5);
    canvas.paint_outlined(brim, olive, black);
    canvas.paint(canvas.box(3, 14, 29, 14.8) & brim.eroded(), green);
    canvas.art(14, 7, {"..r..", ".rrr.", "rrrrr", ".r.r."}, {{'r', red}});
    return canvas.image();
}

}  // namespace tools
