/*
 * Collects painted shapes as SVG path elements and wraps them into a document. Both paint methods
 * take a shape's outline for the shared line settings and pass it to add(), which appends one
 * element to the stored text. Later elements cover earlier ones, so the order of the paint calls
 * is the stacking order.
 */
#include "svg_icon.h"

#include <QColor>

namespace tools {

namespace {

// Hundredths of a grid unit: finer than a pixel at any icon size.
QByteArray number(double v)
{
    QByteArray text = QByteArray::number(v, 'f', 2);
    // There is always a decimal point to stop at, so 100.00 becomes 100 and not 1; 12.50 becomes
    // 12.5.
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    // Small negative values round to "-0.00" and are trimmed to "-0".
    return text == "-0" ? QByteArray("0") : text;
}

QByteArray point(double x, double y)
{
    return number(x) + ' ' + number(y);
}

QByteArray path_data(const QPainterPath& path)
{
    QByteArray d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // A new subpath first closes the one before it; the last is closed at the return.
            d += (d.isEmpty() ? "M" : "ZM") + point(e.x, e.y);
            break;
        case QPainterPath::LineToElement:
            d += 'L' + point(e.x, e.y);
            break;
        case QPainterPath::CurveToElement: {
            // A curve takes three elements: first control point, second control point, end. The
            // index then skips the two already read.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += 'C' + point(e.x, e.y) + ' ' + point(c2.x, c2.y) + ' ' + point(end.x, end.y);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return d.isEmpty() ? d : d + 'Z';
}

}  // namespace

void SvgSurface::add(const QPainterPath& path, QRgb colour)
{
    const QByteArray d = path_data(path);
    // Erosion can leave nothing to fill; then no element is written.
    if (d.isEmpty())
        return;
    const char* rule = path.fillRule() == Qt::OddEvenFill ? "evenodd" : "nonzero";
    // name() gives #rrggbb, so the alpha of the colour is not written.
    m_paths += "  <path fill=\"" + QColor(colour).name().toLatin1() + "\" fill-rule=\"" + rule + "\" d=\"" + d +
               "\"/>\n";
}

void SvgSurface::paint(const Shape& shape, QRgb colour)
{
    add(shape.path(m_lines), colour);
}

void SvgSurface::paint_outlined(const Shape& shape, QRgb fill, QRgb line)
{
    const QPainterPath path = shape.path(m_lines);
    // The full shape in the line colour goes first, and the eroded one leaves only its edge
    // showing.
    add(path, line);
    add(eroded(path, m_lines.units), fill);
}

QByteArray SvgSurface::document() const
{
    const QByteArray size = number(icon_grid);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" height=\"" + size +
           "\" viewBox=\"0 0 " + size + ' ' + size + "\">\n" + m_paths + "</svg>\n";
}

}  // namespace tools
