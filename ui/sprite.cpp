/*
 * Loads pictures with one colour cut out and shows them in widgets of fixed size. Sprites share a
 * cache of finished pictures, so painting only has to copy one.
 */
#include "ui/sprite.h"

#include "ui/colours.h"

#include <QHash>
#include <QPainter>

namespace ui {

QImage load_keyed_picture(const QString& resource, QColor transparent)
{
    // Six birds and three small clouds share their pictures: decode each once.
    static QHash<QString, QImage> keyed;
    // The colour belongs to the key: the same resource with another colour cut out is a different
    // picture.
    const QString key_name = resource + QLatin1Char('#') + transparent.name();
    if (const auto known = keyed.constFind(key_name); known != keyed.constEnd())
        return *known;
    QImage picture(resource);
    // Failures are not cached, so a later call tries the resource again.
    if (picture.isNull())
        return {};
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparent.rgb();
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // QColor::rgb() has full alpha, so the pixel's alpha is forced to match: 0x00ff00ff
            // counts as 0xffff00ff.
            if ((line[x] | 0xff000000u) == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    // Only after the comparison, because premultiplying changes the colour values of translucent
    // pixels.
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    keyed.insert(key_name, picture);
    return picture;
}

Sprite::Sprite(const assets::SpritePicture& picture, QSize fallback, QWidget* parent)
    : QWidget(parent)
{
    const QColor key = to_qcolor(picture.transparent);
    m_picture = load_keyed_picture(QString::fromUtf8(picture.resource.data(),
                                                     static_cast<qsizetype>(picture.resource.size())),
                                   key);
    // Natural size: one picture pixel is one logical pixel.
    setFixedSize(m_picture.isNull() ? fallback : m_picture.size());
}

void Sprite::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
}

} // namespace ui
