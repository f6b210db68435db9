/*
 * Maps sprite controls to picture constants defined elsewhere, several controls to one picture
 * where they look alike. Callers borrow the pointer and must check it for null.
 */
#include "ui/sprite_picture.h"

namespace ui {

const assets::SpritePicture* sprite_picture(game::Control control)
{
    using game::Control;
    switch (control) {
    case Control::sky_0:
        return &assets::sun_picture;
    case Control::sky_1:
    case Control::sky_2:
    case Control::sky_8:
    case Control::sky_9:
    case Control::sky_10:
    case Control::sky_11:
        return &assets::bird_picture;
    case Control::sky_3:
    case Control::sky_4:
    case Control::sky_5:
        return &assets::cloud_small_picture;
    case Control::sky_6:
        return &assets::cloud_large_picture;
    case Control::sky_7:
        return &assets::cloud_picture;
    case Control::green_cannon:
        return &assets::green_cannon_picture;
    case Control::red_cannon:
        return &assets::red_cannon_picture;
    case Control::explosion:
        return &assets::explosion_picture;
    case Control::blast:
        return &assets::blast_picture;
    // This also catches controls added later: a new sprite gives null, without the usual warning
    // about an unhandled value, until it has a case here.
    default:
        return nullptr;
    }
}

} // namespace ui
