/*
 * Keeps the game's drawing in an off-screen picture and copies it to the window at each repaint.
 * The drawing calls turn twips into pixels, paint through drawable() and schedule a repaint of
 * what they touched. The picture is made by the first drawing and rebuilt when the screen's pixel
 * ratio changes.
 */
#include "ui/surface.h"

#include "game/layout.h"
#include "ui/twips.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace ui {

namespace {

const QColor back_colour = to_qcolor(game::sky_cyan);

QPointF pixel_centre(game::TwipPoint p)
{
    return {to_pixel(p.x) + 0.5, to_pixel(p.y) + 0.5};
}

} // namespace

Surface::Surface(QWidget* parent) : QWidget(parent)
{
    setFixedSize(to_pixel(game::client_width_twips), to_pixel(game::client_height_twips));
    // Qt no longer clears the background, so paint() has to cover the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& Surface::drawable()
{
    match_pixel_ratio();
    return m_picture;
}

void Surface::match_pixel_ratio()
{
    const qreal ratio = devicePixelRatioF();
    if (!m_picture.isNull() && m_picture.devicePixelRatio() == ratio)
        return;
    // Sized in device pixels: 400 by 300 at a ratio of 1.5 makes 600 by 450. A new QImage is
    // uninitialised, hence the fill before the old picture is scaled in.
    QImage picture(size() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(back_colour);
    if (!m_picture.isNull()) {
        QPainter painter(&picture);
        painter.drawImage(QRectF(rect()), m_picture);
    }
    m_picture = std::move(picture);
}

void Surface::clear()
{
    if (!m_persistent)
        return;
    drawable().fill(back_colour);
    update();
}

void Surface::fill_box(game::TwipPoint corner1, game::TwipPoint corner2, game::Colour colour)
{
    if (!m_persistent)
        return;
    const int x1 = to_pixel(corner1.x);
    const int y1 = to_pixel(corner1.y);
    const int x2 = to_pixel(corner2.x);
    const int y2 = to_pixel(corner2.y);
    // A QRect made from two points includes both, so columns 10 and 14 give a width of 5. Sorting
    // lets the corners come in any order.
    const QRect box(QPoint(std::min(x1, x2), std::min(y1, y2)),
                    QPoint(std::max(x1, x2), std::max(y1, y2)));
    QPainter painter(&drawable());
    painter.fillRect(box, to_qcolor(colour));
    update(box);
}

void Surface::fill_disc(game::TwipPoint centre, float radius, game::Colour colour)
{
    if (!m_persistent)
        return;
    const QPointF middle = pixel_centre(centre);
    const double r = to_pixels(radius);
    QPainter painter(&drawable());
    painter.setPen(QPen(to_qcolor(colour), 1));
    painter.setBrush(to_qcolor(colour));
    painter.drawEllipse(middle, r, r);
    // The margin of 2 leaves room for the outline, which reaches beyond the radius.
    update(QRectF(middle.x() - r - 2, middle.y() - r - 2, 2 * r + 4, 2 * r + 4).toAlignedRect());
}

void Surface::paintEvent(QPaintEvent* event)
{
    paint(*event);
    // Emptied before the call, so a repaint set off by the callback cannot run it again.
    if (on_first_paint)
        std::exchange(on_first_paint, nullptr)();
}

void Surface::paint(const QPaintEvent& event)
{
    QPainter painter(this);
    if (m_picture.isNull()) {
        // Nothing drawn yet: the title screen's empty surface.
        painter.fillRect(event.rect(), back_colour);
        return;
    }
    match_pixel_ratio();
    const qreal ratio = m_picture.devicePixelRatio();
    const QRect area = event.rect();
    // The source is in device pixels: at ratio 2, an area at (10, 20) is read from (20, 40).
    painter.drawImage(area, m_picture, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}

} // namespace ui
