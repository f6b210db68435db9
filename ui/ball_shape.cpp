/*
 * Draws a smooth, filled circle or ellipse that fills a widget of fixed size.
 */
#include "ui/ball_shape.h"

#include "ui/surface.h"

#include <QPainter>

namespace ui {

BallShape::BallShape(QSize size, game::Colour outline, game::Colour fill, QWidget* parent)
    : QWidget(parent), m_outline(to_qcolor(outline)), m_fill(to_qcolor(fill))
{
    setFixedSize(size);
}

void BallShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_outline, 1));
    painter.setBrush(m_fill);
    // The pen straddles the ellipse's edge; half a pixel of inset keeps its outer half within the
    // widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace ui
