#pragma once
// The window's fonts in pixel sizes, so text keeps its size against the
// 15-twips-a-pixel layout whatever the screen's DPI.

#include "game/layout.h"

#include <QFont>

namespace ui {

// The face asked for first, then fallbacks so the game starts without it.
QFont make_font(const game::FontDesign& design);

} // namespace ui
