#pragma once
// The scalable icon: every shape kept as its exact outline and written as
// one filled SVG path, in the order it is painted. Plain filled paths only,
// no strokes, clips or masks, so that every icon renderer draws it alike.

#include "icon_shapes.h"

#include <QByteArray>

namespace tools {

class SvgSurface final : public IconSurface {
public:
    void paint(const Shape& shape, QRgb colour) override;
    void paint_outlined(const Shape& shape, QRgb fill, QRgb line) override;

    // The whole document, icon_grid units square.
    QByteArray document() const;

private:
    void add(const QPainterPath& path, QRgb colour);

    Lines m_lines;
    QByteArray m_paths;
};

}  // namespace tools
