#include "ui/design.h"

#include <array>

namespace ui {

namespace {

using game::Control;

constexpr FontDesign label_font{Face::sans, 11, true, true};
constexpr FontDesign button_font{Face::sans, 18, true, false};
constexpr FontDesign score_font{Face::sans, 11, true, false};
constexpr FontDesign wind_font{Face::comic, 12, true, false};
constexpr FontDesign title_font{Face::comic, 48, true, false};
constexpr FontDesign subtitle_font{Face::comic, 27, true, false};

constexpr std::optional<Control> window{};

// clang-format off
constexpr std::array controls{
    //           control           kind           in               left    top     width   height  text              font           back         centred bordered shown
    ControlDesign{Control::gpanel,    Kind::panel,    window,          75,     15,     2910,   1110,   "GREEN'S INPUT", default_font,  Back::sky,    false, false, false},
    ControlDesign{Control::gangle,    Kind::text_box, Control::gpanel, 945,    270,    1140,   285,    "20",            default_font,  Back::white,  false, false, true},
    ControlDesign{Control::gvelocity, Kind::text_box, Control::gpanel, 945,    660,    1140,   285,    "50",            default_font,  Back::white,  false, false, true},
    ControlDesign{Control::Command1,  Kind::button,   Control::gpanel, 2220,   270,    540,    675,    "X",             button_font,   Back::system, false, false, true},
    ControlDesign{Control::Label1,    Kind::label,    Control::gpanel, 210,    330,    570,    255,    "Angle",         label_font,    Back::none,   false, false, true},
    ControlDesign{Control::Label2,    Kind::label,    Control::gpanel, 150,    675,    720,    300,    "Velocity",      label_font,    Back::none,   false, false, true},
    ControlDesign{Control::rpanel,    Kind::panel,    window,          9015,   15,     2910,   1110,   "RED'S INPUT",   default_font,  Back::sky,    false, false, false},
    ControlDesign{Control::rangle,    Kind::text_box, Control::rpanel, 945,    255,    1140,   285,    "20",            default_font,  Back::white,  false, false, true},
    ControlDesign{Control::rvelocity, Kind::text_box, Control::rpanel, 945,    660,    1140,   285,    "50",            default_font,  Back::white,  false, false, true},
    ControlDesign{Control::Command2,  Kind::button,   Control::rpanel, 2205,   270,    540,    675,    "X",             button_font,   Back::system, false, false, true},
    ControlDesign{Control::Label4,    Kind::label,    Control::rpanel, 210,    330,    570,    255,    "Angle",         label_font,    Back::none,   false, false, true},
    ControlDesign{Control::Label3,    Kind::label,    Control::rpanel, 150,    675,    720,    300,    "Velocity",      label_font,    Back::none,   false, false, true},
    ControlDesign{Control::scor1,     Kind::text_box, window,          435,    8475,   975,    300,    "0",             score_font,    Back::system, true,  false, false},
    ControlDesign{Control::scor2,     Kind::text_box, window,          10560,  8490,   975,    300,    "0",             score_font,    Back::system, true,  false, false},
    ControlDesign{Control::windbar,   Kind::label,    window,          4305,   8475,   3375,   375,    windbar_start_text, wind_font,  Back::system, true,  true,  true},
    ControlDesign{Control::intro1,    Kind::label,    window,          4665,   3075,   2895,   1215,   "ZWACK",         title_font,    Back::none,   true,  false, true},
    ControlDesign{Control::intro2,    Kind::label,    window,          5130,   4140,   1935,   630,    "!! PLIFF !!",   subtitle_font, Back::none,   true,  false, true},
};

constexpr std::array sprites{
    //          control           picture                       left   top    width  height shown
    SpriteDesign{Control::Image1_0,  &assets::sun_picture,         840,   120,   1185,  1080,  true},
    SpriteDesign{Control::Image1_1,  &assets::bird_picture,        1920,  1440,  330,   210,   true},
    SpriteDesign{Control::Image1_2,  &assets::bird_picture,        840,   1920,  330,   210,   true},
    SpriteDesign{Control::Image1_3,  &assets::cloud_small_picture, 8160,  960,   570,   375,   true},
    SpriteDesign{Control::Image1_4,  &assets::cloud_small_picture, 4920,  1320,  570,   375,   true},
    SpriteDesign{Control::Image1_5,  &assets::cloud_small_picture, 7320,  1560,  570,   375,   true},
    SpriteDesign{Control::Image1_6,  &assets::cloud_large_picture, 6000,  360,   1125,  660,   true},
    SpriteDesign{Control::Image1_7,  &assets::cloud_picture,       3120,  960,   1020,  525,   true},
    SpriteDesign{Control::Image1_8,  &assets::bird_picture,        6120,  1680,  330,   210,   true},
    SpriteDesign{Control::Image1_9,  &assets::bird_picture,        3960,  1680,  330,   210,   true},
    SpriteDesign{Control::Image1_10, &assets::bird_picture,        5040,  2280,  330,   210,   true},
    SpriteDesign{Control::Image1_11, &assets::bird_picture,        8880,  1800,  330,   210,   true},
    SpriteDesign{Control::lcanon,    &assets::lcanon_picture,      3495,  4320,  525,   1005,  true},
    SpriteDesign{Control::rcanon,    &assets::rcanon_picture,      8040,  4335,  540,   990,   true},
    SpriteDesign{Control::explo,     &assets::explo_picture,       11190, 2040,  540,   525,   false},
    SpriteDesign{Control::fire,      &assets::fire_picture,        5490,  6060,  1200,  1065,  true},
};
// clang-format on

constexpr std::array stacking{
    Control::Image1_0, Control::rcanon, Control::lcanon,
    Control::Image1_1, Control::Image1_2, Control::Image1_3, Control::Image1_4,
    Control::Image1_5, Control::Image1_6, Control::Image1_7, Control::Image1_8,
    Control::Image1_9, Control::Image1_10, Control::Image1_11,
    Control::fire, Control::ball, Control::windbar, Control::intro1, Control::intro2,
    Control::explo,
    Control::gpanel, Control::rpanel, Control::scor1, Control::scor2,
};

constexpr std::array focus{
    Control::gangle, Control::gvelocity, Control::Command1, Control::Command2,
    Control::rangle, Control::rvelocity, Control::scor1, Control::scor2,
};

constexpr std::array<std::string_view, game::control_count> names{
    "gpanel", "gangle", "gvelocity", "Command1", "Label1", "Label2",
    "rpanel", "rangle", "rvelocity", "Command2", "Label4", "Label3",
    "scor1", "scor2", "windbar", "intro1", "intro2",
    "lcanon", "rcanon", "explo", "fire", "ball",
    "Image1(0)", "Image1(1)", "Image1(2)", "Image1(3)", "Image1(4)", "Image1(5)",
    "Image1(6)", "Image1(7)", "Image1(8)", "Image1(9)", "Image1(10)", "Image1(11)",
};

} // namespace

std::span<const ControlDesign> control_designs() { return controls; }
std::span<const SpriteDesign> sprite_designs() { return sprites; }
std::span<const game::Control> stacking_back_to_front() { return stacking; }
std::span<const game::Control> focus_order() { return focus; }

std::string_view control_name(game::Control control)
{
    return names[static_cast<std::size_t>(control)];
}

} // namespace ui
