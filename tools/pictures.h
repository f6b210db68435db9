#pragma once
// One function per picture of the game. Each returns the finished picture at
// its exact size: sprites with their transparent colour painted in, icons and
// the cursor with real alpha.

#include <QByteArray>
#include <QImage>

namespace tools {

QImage draw_sun();
QImage draw_bird();
QImage draw_cloud_small();
QImage draw_cloud_large();
QImage draw_cloud();
QImage draw_green_cannon();
QImage draw_red_cannon();
QImage draw_explosion();
QImage draw_blast();

QImage draw_window_icon(int size);
// The window icon as a scalable SVG document.
QByteArray draw_window_icon_svg();
QImage draw_dialog_icon(int size);
QImage draw_title_cursor();

}  // namespace tools
