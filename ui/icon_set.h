#pragma once
// An icon of several sizes from a table of its pictures.

#include "assets/sprite_pictures.h"
#include "ui/qt_text.h"

#include <QIcon>

#include <limits>
#include <span>

namespace ui {

// The sizes up to `largest` pixels, or all of them.
inline QIcon icon_set(std::span<const assets::IconPicture> pictures, int largest = std::numeric_limits<int>::max())
{
    QIcon icon;
    for (const assets::IconPicture& picture : pictures)
        if (picture.size <= largest)
            icon.addFile(to_qstring(picture.resource), QSize(picture.size, picture.size));
    return icon;
}

} // namespace ui
