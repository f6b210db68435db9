#pragma once
// The icons are laid out on a 48-unit grid. A Shape on that grid can be
// sampled into the pixels of an icon of any size, as every picture is, or
// kept as an exact outline for the scalable icon; an IconSurface is where
// one drawing goes, so the same drawing gives every size and the SVG.

#include "pixel_art.h"

#include <QPainterPath>
#include <QPointF>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tools {

inline constexpr double icon_grid = 48;

// Samples grid shapes into the pixels of one canvas.
class Grid {
public:
    explicit Grid(const Canvas& canvas) : m_canvas(canvas), m_scale(canvas.width() / icon_grid) {}

    Mask ellipse(double cx, double cy, double rx, double ry) const;
    Mask box(double left, double top, double right, double bottom) const;
    Mask polygon(const std::vector<QPointF>& points) const;
    Mask segment(QPointF from, QPointF to, double thickness) const;
    // The pixel that holds grid coordinate v.
    int at(double v) const;

private:
    const Canvas& m_canvas;
    double m_scale;
};

// How thick outlines are: a pixel of the smaller icons, a grid unit of the
// larger ones and of the scalable icon.
struct Lines {
    int pixels = 1;
    double units = 1;
};

class Shape {
public:
    static Shape ellipse(double cx, double cy, double rx, double ry);
    static Shape box(double left, double top, double right, double bottom);
    static Shape polygon(std::initializer_list<QPointF> points);
    // A stroke with round ends.
    static Shape segment(QPointF from, QPointF to, double thickness);

    Shape operator|(const Shape& other) const;
    Shape operator-(const Shape& other) const;
    // The part of this shape inside `other` and clear of other's outline.
    Shape within(const Shape& other) const;

    Mask pixels(const Grid& grid, Lines lines) const { return m_pixels(grid, lines); }
    QPainterPath path(Lines lines) const { return m_path(lines); }

private:
    using Pixels = std::function<Mask(const Grid&, Lines)>;
    using Path = std::function<QPainterPath(Lines)>;
    Shape(Pixels pixels, Path path) : m_pixels(std::move(pixels)), m_path(std::move(path)) {}

    Pixels m_pixels;
    Path m_path;
};

// The path less a band of `width` along its edge.
QPainterPath eroded(const QPainterPath& path, double width);

class IconSurface {
public:
    virtual ~IconSurface() = default;
    virtual void paint(const Shape& shape, QRgb colour) = 0;
    // Fill with an outline along the inside of the edge.
    virtual void paint_outlined(const Shape& shape, QRgb fill, QRgb line) = 0;
    // The canvas of an icon under 40 pixels, where some parts are drawn
    // simpler or placed pixel by pixel; null for larger and scalable icons.
    virtual Canvas* small_pixels() { return nullptr; }
};

// An icon of one pixel size.
class PixelSurface final : public IconSurface {
public:
    explicit PixelSurface(int size);

    void paint(const Shape& shape, QRgb colour) override;
    void paint_outlined(const Shape& shape, QRgb fill, QRgb line) override;
    Canvas* small_pixels() override { return m_canvas.width() < 40 ? &m_canvas : nullptr; }

    QImage image() const { return m_canvas.image(); }

private:
    Canvas m_canvas;
    Grid m_grid;
    Lines m_lines;
};

}  // namespace tools
