#pragma once
// A picture sprite: its picture at natural size, never stretched, with its
// one transparent colour turned into transparency when it is loaded.

#include "assets/sprite_pictures.h"

#include <QImage>
#include <QSize>
#include <QWidget>

namespace ui {

// The picture with every pixel of exactly `transparent` made see-through,
// or a null image when it cannot be read.
QImage load_keyed_picture(const QString& resource, QColor transparent);

class Sprite final : public QWidget {
public:
    // A picture that fails to load leaves an empty sprite of `fallback` pixels.
    Sprite(const assets::SpritePicture& picture, QSize fallback, QWidget* parent = nullptr);

    [[nodiscard]] const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace ui
