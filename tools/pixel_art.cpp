/*
 * Tests shapes at pixel centres, collects the hits as masks and paints each mask in one flat
 * colour. A Canvas shape method returns a Mask of the canvas's size; masks are then combined,
 * eroded, shifted or mirrored, each step giving a new Mask, and nothing shows until paint() writes
 * one into the image. Later paints overwrite earlier ones, so the order of calls decides what
 * stays visible. Reads outside a mask give false and writes there are dropped, which lets the
 * neighbour tests and shifts run over the border without checks of their own.
 */
#include "pixel_art.h"

#include <algorithm>
#include <cmath>

namespace tools {

Mask::Mask(int width, int height)
    : m_width(width), m_height(height), m_on(static_cast<size_t>(width * height), 0)
{
}

bool Mask::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    return m_on[static_cast<size_t>(y * m_width + x)] != 0;
}

void Mask::set(int x, int y, bool on)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_on[static_cast<size_t>(y * m_width + x)] = on ? 1 : 0;
}

// A mask without any pixels at all, of zero width or height, counts as empty too.
bool Mask::empty() const
{
    return std::none_of(m_on.begin(), m_on.end(), [](unsigned char on) { return on != 0; });
}

namespace {

// The result has the size of `a`. Where `b` is smaller, its missing pixels read as off; where it
// is larger, the surplus is ignored, so for masks of unequal size the order of the operands
// matters.
template<typename Op>
Mask combine(const Mask& a, const Mask& b, Op op)
{
    Mask out(a.width(), a.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            out.set(x, y, op(a.at(x, y), b.at(x, y)));
    return out;
}

}  // namespace

Mask Mask::operator|(const Mask& other) const
{
    return combine(*this, other, [](bool a, bool b) { return a || b; });
}

Mask Mask::operator&(const Mask& other) const
{
    return combine(*this, other, [](bool a, bool b) { return a && b; });
}

Mask Mask::operator-(const Mask& other) const
{
    return combine(*this, other, [](bool a, bool b) { return a && !b; });
}

Mask Mask::operator~() const
{
    return combine(*this, *this, [](bool a, bool) { return !a; });
}

Mask Mask::eroded(Beyond beyond) const
{
    // at() alone would treat everything past the border as off; this lookup lets `beyond` decide
    // instead.
    const auto in = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return beyond == Beyond::inside;
        return at(x, y);
    };
    // The result goes into a second mask because each pixel must see its neighbours as they were
    // before this pass.
    Mask out(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            out.set(x, y, at(x, y) && in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1));
    return out;
}

Mask Mask::eroded(int times, Beyond beyond) const
{
    // Zero or negative `times` returns an unchanged copy. Each pass takes one pixel off every
    // side, so a 5 by 5 square becomes 3 by 3 and then a single pixel.
    Mask out = *this;
    for (int i = 0; i < times; ++i)
        out = out.eroded(beyond);
    return out;
}

Mask Mask::dilated() const
{
    Mask out(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            out.set(x, y, at(x, y) || at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1));
    return out;
}

Mask Mask::shifted(int dx, int dy) const
{
    // Each target pixel looks back to its source: with dx = 2, column 5 reads column 3, so the
    // shape moves right. Positive dy moves it down. Pixels pushed over the border are lost, and
    // the vacated ones are off.
    Mask out(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            out.set(x, y, at(x - dx, y - dy));
    return out;
}

Mask Mask::mirrored() const
{
    Mask out(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            out.set(x, y, at(m_width - 1 - x, y));
    return out;
}

Canvas::Canvas(int width, int height, QRgb background)
    : m_image(width, height, QImage::Format_ARGB32)
{
    m_image.fill(background);
}

Mask Canvas::shape(const std::function<bool(double, double)>& inside) const
{
    Mask out(width(), height());
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            out.set(x, y, inside(x + 0.5, y + 0.5));
    return out;
}

Mask Canvas::ellipse(double cx, double cy, double rx, double ry) const
{
    return shape([=](double x, double y) {
        const double u = (x - cx) / rx;
        const double v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
    });
}

Mask Canvas::box(double left, double top, double right, double bottom) const
{
    return shape([=](double x, double y) { return x >= left && x <= right && y >= top && y <= bottom; });
}

Mask Canvas::polygon(std::initializer_list<QPointF> points) const
{
    return polygon(std::vector<QPointF>(points));
}

Mask Canvas::polygon(const std::vector<QPointF>& points) const
{
    // Even-odd rule at the pixel centre.
    return shape([&](double x, double y) {
        bool inside = false;
        // `j` trails `i` by one point and starts at the last, which adds the closing edge. With no
        // points the loop never runs, so the wrapped start value of `j` is not used.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const QPointF& a = points[i];
            const QPointF& b = points[j];
            // Only an edge with one end above the scan line and the other not above it counts. A
            // corner shared by two edges is thus not counted twice in passing, and a horizontal
            // edge is skipped, which keeps the division below away from zero.
            if ((a.y() > y) != (b.y() > y)) {
                // The x where the edge meets the scan line: from (0,0) to (10,10) at y = 2.5 it is
                // 2.5, and only pixel centres left of it toggle.
                const double cross = a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
                if (x < cross)
                    inside = !inside;
            }
        }
        return inside;
    });
}

Mask Canvas::segment(QPointF from, QPointF to, double thickness) const
{
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double length2 = dx * dx + dy * dy;
    return shape([=](double x, double y) {
        // The nearest point of the segment, as a fraction of its length. Clamping gives the ends
        // round caps; a segment of zero length becomes a disc around `from`.
        double t = length2 > 0 ? ((x - from.x()) * dx + (y - from.y()) * dy) / length2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = from.x() + t * dx - x;
        const double ey = from.y() + t * dy - y;
        return ex * ex + ey * ey <= thickness * thickness / 4;
    });
}

void Canvas::paint(const Mask& mask, QRgb colour)
{
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            if (mask.at(x, y))
                m_image.setPixel(x, y, colour);
}

void Canvas::paint_outlined(const Mask& mask, QRgb fill, QRgb line, Beyond beyond)
{
    // The whole shape gets the line colour first and the eroded shape covers its middle. Parts too
    // thin to survive erosion stay entirely in the line colour.
    paint(mask, line);
    paint(mask.eroded(beyond), fill);
}

void Canvas::dot(int x, int y, QRgb colour)
{
    if (x >= 0 && y >= 0 && x < width() && y < height())
        m_image.setPixel(x, y, colour);
}

void Canvas::art(int left, int top, std::initializer_list<std::string_view> rows, const Palette& palette)
{
    int y = top;
    for (std::string_view row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            // A character without a palette entry paints nothing; this is what leaves '.' and ' '
            // alone, so a palette that listed them would paint them.
            const auto found = std::find_if(palette.begin(), palette.end(),
                                            [&](const auto& entry) { return entry.first == row[i]; });
            if (found != palette.end())
                dot(left + static_cast<int>(i), y, found->second);
        }
        ++y;
    }
}

Mask Canvas::where(QRgb colour) const
{
    Mask out(width(), height());
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            out.set(x, y, m_image.pixel(x, y) == colour);
    return out;
}

void Canvas::mirror()
{
    // Swaps left and right only; the rows stay in place.
    m_image = m_image.mirrored(true, false);
}

}  // namespace tools
