#pragma once
// What every picture of the game is: where it lives among the resources, its
// exact pixel size and, for a sprite, the one colour that is see-through.
// The drawing tool, the window and the tests all read this one table.
// No Qt here, so the game core may include it too.

#include <array>
#include <string_view>

namespace assets {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The sky: sky sprites and cannons are painted on it and keyed on it.
inline constexpr Rgb sky_key{0, 255, 255};
// Explosions are keyed on white so that they may hold every shade of sky.
inline constexpr Rgb white_key{255, 255, 255};

// A sprite picture is plain RGB; the window turns every pixel of exactly
// `transparent` into see-through at load time, and no other pixel.
struct SpritePicture {
    std::string_view name;      // file name without ".png"
    std::string_view resource;  // Qt resource path
    int width = 0;
    int height = 0;
    Rgb transparent;
};

inline constexpr SpritePicture sun_picture{"sun", ":/sprites/sun.png", 79, 72, sky_key};
inline constexpr SpritePicture bird_picture{"bird", ":/sprites/bird.png", 22, 14, sky_key};
inline constexpr SpritePicture cloud_small_picture{"cloud_small", ":/sprites/cloud_small.png", 38, 25, sky_key};
inline constexpr SpritePicture cloud_large_picture{"cloud_large", ":/sprites/cloud_large.png", 75, 44, sky_key};
inline constexpr SpritePicture cloud_picture{"cloud", ":/sprites/cloud.png", 68, 35, sky_key};
inline constexpr SpritePicture green_cannon_picture{"green_cannon", ":/sprites/green_cannon.png", 35, 67, sky_key};
inline constexpr SpritePicture red_cannon_picture{"red_cannon", ":/sprites/red_cannon.png", 36, 66, sky_key};
inline constexpr SpritePicture explosion_picture{"explosion", ":/sprites/explosion.png", 36, 35, white_key};
inline constexpr SpritePicture blast_picture{"blast", ":/sprites/blast.png", 80, 71, white_key};

inline constexpr std::array sprite_pictures{
    sun_picture,    bird_picture,   cloud_small_picture,
    cloud_large_picture, cloud_picture, green_cannon_picture,
    red_cannon_picture, explosion_picture,  blast_picture,
};

// Icons and the cursor carry real alpha.
struct IconPicture {
    std::string_view name;
    std::string_view resource;
    int size = 0;  // square
};

inline constexpr std::array window_icons{
    IconPicture{"icon_16", ":/icons/icon_16.png", 16},
    IconPicture{"icon_32", ":/icons/icon_32.png", 32},
    IconPicture{"icon_48", ":/icons/icon_48.png", 48},
    IconPicture{"icon_64", ":/icons/icon_64.png", 64},
    IconPicture{"icon_128", ":/icons/icon_128.png", 128},
    IconPicture{"icon_256", ":/icons/icon_256.png", 256},
};

// The window icon drawn as shapes, for launchers that scale it: a file in
// assets/ that is installed beside the PNG sizes, not a resource.
inline constexpr std::string_view scalable_window_icon = "icon.svg";

inline constexpr std::array dialog_icons{
    IconPicture{"dialog_icon_16", ":/icons/dialog_icon_16.png", 16},
    IconPicture{"dialog_icon_32", ":/icons/dialog_icon_32.png", 32},
    IconPicture{"dialog_icon_48", ":/icons/dialog_icon_48.png", 48},
};

// The title labels' cursor; the character is drawn round its hot spot.
inline constexpr IconPicture title_cursor_picture{"title_cursor", ":/cursors/title_cursor.png", 32};
inline constexpr int title_cursor_hot_x = 16;
inline constexpr int title_cursor_hot_y = 16;

}  // namespace assets
