#pragma once
// What the window's layout leaves to the toolkit side: the picture each
// sprite shows. Places, sizes, texts and fonts are in game/layout.h.

#include "assets/sprite_pictures.h"
#include "game/controls.h"

namespace ui {

// The picture of a sprite control, or null for any other control.
[[nodiscard]] const assets::SpritePicture* sprite_picture(game::Control control);

} // namespace ui
