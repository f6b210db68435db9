#pragma once
// Hard-edged pixel drawing: shapes are sampled at pixel centres, so every
// pixel gets exactly one palette colour and nothing is blended. That keeps a
// sprite's transparent colour exact and its edges crisp.

#include <QImage>
#include <QPointF>

#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

// What lies beyond the picture's border when a shape is eroded: a shape cut
// off by the border (a base standing on the bottom row) gets no outline there
// when the outside counts as inside.
enum class Beyond { outside, inside };

// A set of pixels of one picture.
class Mask {
public:
    Mask(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool at(int x, int y) const;
    void set(int x, int y, bool on);
    bool empty() const;

    Mask operator|(const Mask& other) const;
    Mask operator&(const Mask& other) const;
    Mask operator-(const Mask& other) const;
    Mask operator~() const;

    // Pixels of the mask whose four neighbours all belong to it.
    Mask eroded(Beyond beyond = Beyond::outside) const;
    Mask eroded(int times, Beyond beyond = Beyond::outside) const;
    // The mask grown by one pixel into its four neighbours.
    Mask dilated() const;
    // Pixels of the mask with a neighbour outside it: a one-pixel rim.
    Mask rim(Beyond beyond = Beyond::outside) const { return *this - eroded(beyond); }
    Mask shifted(int dx, int dy) const;
    Mask mirrored() const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_on;
};

using Palette = std::vector<std::pair<char, QRgb>>;

class Canvas {
public:
    Canvas(int width, int height, QRgb background);

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    // Shapes sized to this canvas.
    Mask shape(const std::function<bool(double x, double y)>& inside) const;
    Mask ellipse(double cx, double cy, double rx, double ry) const;
    Mask box(double left, double top, double right, double bottom) const;
    Mask polygon(std::initializer_list<QPointF> points) const;
    Mask polygon(const std::vector<QPointF>& points) const;
    Mask segment(QPointF from, QPointF to, double thickness) const;
    Mask none() const { return Mask(width(), height()); }

    void paint(const Mask& mask, QRgb colour);
    // Fill with a one-pixel line round the edge.
    void paint_outlined(const Mask& mask, QRgb fill, QRgb line, Beyond beyond = Beyond::outside);
    void dot(int x, int y, QRgb colour);
    // Hand-placed pixels: one string per row, '.' or ' ' leaves a pixel alone.
    void art(int left, int top, std::initializer_list<std::string_view> rows, const Palette& palette);
    QRgb pixel(int x, int y) const { return m_image.pixel(x, y); }
    Mask where(QRgb colour) const;
    void mirror();

    QImage image() const { return m_image; }

private:
    QImage m_image;
};

// The classic sixteen colours and the few extra shades the pictures use.
namespace colour {
inline constexpr QRgb black = 0xff000000;
inline constexpr QRgb maroon = 0xff800000;
inline constexpr QRgb green = 0xff008000;
inline constexpr QRgb olive = 0xff808000;
inline constexpr QRgb navy = 0xff000080;
inline constexpr QRgb purple = 0xff800080;
inline constexpr QRgb teal = 0xff008080;
inline constexpr QRgb silver = 0xffc0c0c0;
inline constexpr QRgb grey = 0xff808080;
inline constexpr QRgb red = 0xffff0000;
inline constexpr QRgb lime = 0xff00ff00;
inline constexpr QRgb yellow = 0xffffff00;
inline constexpr QRgb blue = 0xff0000ff;
inline constexpr QRgb fuchsia = 0xffff00ff;
inline constexpr QRgb aqua = 0xff00ffff;
inline constexpr QRgb white = 0xffffffff;

inline constexpr QRgb orange = 0xffff8000;
inline constexpr QRgb amber = 0xffffc000;
inline constexpr QRgb pale_yellow = 0xffffff80;
inline constexpr QRgb brown = 0xff804000;
inline constexpr QRgb tan = 0xffc08040;
inline constexpr QRgb peach = 0xffffc080;
inline constexpr QRgb dark_grey = 0xff404040;
inline constexpr QRgb pink = 0xffff8080;
inline constexpr QRgb clear = 0x00000000;
}  // namespace colour

}  // namespace tools
