/*
 * Turns drawings laid out in grid units into pixel masks or painter paths. Each Shape holds two
 * closures, one sampling through a Grid and one building a QPainterPath, and nothing is computed
 * until pixels() or path() is called. Combining shapes wraps the closures of both operands, so the
 * two forms stay in step. PixelSurface takes the pixel side, passing its own grid and line widths
 * to the shape and painting the resulting mask on its canvas.
 */
#include "icon_shapes.h"

#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace tools {

Mask Grid::ellipse(double cx, double cy, double rx, double ry) const
{
    return m_canvas.ellipse(cx * m_scale, cy * m_scale, rx * m_scale, ry * m_scale);
}

Mask Grid::box(double left, double top, double right, double bottom) const
{
    return m_canvas.box(left * m_scale, top * m_scale, right * m_scale, bottom * m_scale);
}

Mask Grid::polygon(const std::vector<QPointF>& points) const
{
    std::vector<QPointF> scaled;
    for (const QPointF& p : points)
        scaled.push_back(p * m_scale);
    return m_canvas.polygon(scaled);
}

Mask Grid::segment(QPointF from, QPointF to, double thickness) const
{
    return m_canvas.segment(from * m_scale, to * m_scale, thickness * m_scale);
}

// Rounds down to a whole pixel: on a 32-pixel canvas the scale is 2/3, so 14 becomes 9.33 and
// gives 9. The right edge, 48, gives the canvas width, one past the last column.
int Grid::at(double v) const
{
    return static_cast<int>(std::floor(v * m_scale));
}

QPainterPath eroded(const QPainterPath& path, double width)
{
    QPainterPathStroker band;
    // The stroke is centred on the edge, so only half of it lies inside the path; doubling the
    // width takes off the full amount.
    band.setWidth(2 * width);
    band.setJoinStyle(Qt::RoundJoin);
    return path.subtracted(band.createStroke(path));
}

Shape Shape::ellipse(double cx, double cy, double rx, double ry)
{
    return {[=](const Grid& grid, Lines) { return grid.ellipse(cx, cy, rx, ry); },
            [=](Lines) {
                QPainterPath path;
                path.addEllipse(QPointF(cx, cy), rx, ry);
                return path;
            }};
}

Shape Shape::box(double left, double top, double right, double bottom)
{
    return {[=](const Grid& grid, Lines) { return grid.box(left, top, right, bottom); },
            [=](Lines) {
                QPainterPath path;
                path.addRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
                return path;
            }};
}

Shape Shape::polygon(std::initializer_list<QPointF> points)
{
    // The list's backing array may be gone once the call returns, so the closures need their own
    // copy of the points.
    const std::vector<QPointF> corners(points);
    return {[=](const Grid& grid, Lines) { return grid.polygon(corners); },
            [=](Lines) {
                QPainterPath path;
                path.addPolygon(QPolygonF(QList<QPointF>(corners.begin(), corners.end())));
                // addPolygon() leaves the outline open, and stroking it in eroded() would then
                // miss the last edge.
                path.closeSubpath();
                return path;
            }};
}

Shape Shape::segment(QPointF from, QPointF to, double thickness)
{
    return {[=](const Grid& grid, Lines) { return grid.segment(from, to, thickness); },
            [=](Lines) {
                QPainterPath line(from);
                line.lineTo(to);
                QPainterPathStroker stroke;
                stroke.setWidth(thickness);
                stroke.setCapStyle(Qt::RoundCap);
                return stroke.createStroke(line).simplified();
            }};
}

Shape Shape::operator|(const Shape& other) const
{
    // Capturing this would keep only a pointer, which dangles when the left operand is a
    // temporary, as in a chain of | operators. The copy keeps the operand alive inside the
    // closures.
    const Shape a = *this;
    return {[=](const Grid& grid, Lines lines) { return a.pixels(grid, lines) | other.pixels(grid, lines); },
            [=](Lines lines) { return a.path(lines).united(other.path(lines)); }};
}

Shape Shape::operator-(const Shape& other) const
{
    const Shape a = *this;
    return {[=](const Grid& grid, Lines lines) { return a.pixels(grid, lines) - other.pixels(grid, lines); },
            [=](Lines lines) { return a.path(lines).subtracted(other.path(lines)); }};
}

// Only the other shape is eroded, by the outline thickness in force when the result is evaluated,
// so this shape can touch that outline but not cover it.
Shape Shape::within(const Shape& other) const
{
    const Shape a = *this;
    return {[=](const Grid& grid, Lines lines) {
                return a.pixels(grid, lines) & other.pixels(grid, lines).eroded(lines.pixels);
            },
            [=](Lines lines) { return a.path(lines).intersected(eroded(other.path(lines), lines.units)); }};
}

// The grid reads the canvas width and keeps a reference to it, so the canvas must be built first.
// Line thickness is size / 48 rounded, but at least 1: 32 gives 0.67 and so 1, 256 gives 5.33 and
// so 5.
PixelSurface::PixelSurface(int size)
    : m_canvas(size, size, colour::clear), m_grid(m_canvas),
      m_lines{std::max(1, static_cast<int>(std::lround(size / icon_grid))), 1}
{
}

void PixelSurface::paint(const Shape& shape, QRgb colour)
{
    m_canvas.paint(shape.pixels(m_grid, m_lines), colour);
}

void PixelSurface::paint_outlined(const Shape& shape, QRgb fill, QRgb line)
{
    const Mask mask = shape.pixels(m_grid, m_lines);
    // The whole shape goes down in the line colour and the eroded inside is painted over it, so
    // the order matters. Parts too thin to survive the erosion stay in the line colour.
    m_canvas.paint(mask, line);
    m_canvas.paint(mask.eroded(m_lines.pixels), fill);
}

}  // namespace tools
