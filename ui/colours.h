#pragma once
// The game's colours and the pictures' keys as Qt colours, one conversion each.

#include "assets/sprite_pictures.h"
#include "game/playfield.h"

#include <QColor>

namespace ui {

inline QColor to_qcolor(game::Colour colour)
{
    return {colour.red, colour.green, colour.blue};
}

inline QColor to_qcolor(assets::Rgb colour)
{
    return {colour.red, colour.green, colour.blue};
}

} // namespace ui
