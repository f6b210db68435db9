/*
 * Holds the main window's design as constant tables: controls, pictures, stacking, focus order and
 * names, all tied together by the game::Control value. The accessors hand out views of these
 * tables, which live as long as the program, so a caller may keep them. The ball appears in the
 * stacking and the names but has no design row. A new control therefore needs its name and its
 * place in the stacking or in a panel, as well as a row.
 */
#include "ui/design.h"

#include <array>

namespace ui {

namespace {

using game::Control;

// Shared by role: label_font serves the four panel labels, button_font both "X" buttons and
// score_font both scores, so a change reaches both sides alike. The other three serve one label
// each.
constexpr FontDesign label_font{Face::sans, 11, true, true};
constexpr FontDesign button_font{Face::sans, 18, true, false};
constexpr FontDesign score_font{Face::sans, 11, true, false};
constexpr FontDesign wind_font{Face::comic, 12, true, false};
constexpr FontDesign title_font{Face::comic, 48, true, false};
constexpr FontDesign subtitle_font{Face::comic, 27, true, false};

// Empty means the control sits directly in the window. Otherwise the position counts from the
// panel named in that column: red_angle at 945 inside red_panel at 9015 lies at 9960 across the
// window. Moving a panel thus moves its contents, and their rows stay as they are.
constexpr std::optional<Control> window{};

// clang-format off
constexpr std::array controls{
    //           control           kind           in               left    top     width   height  text              font           back         centred bordered shown
    ControlDesign{Control::green_panel,    Kind::panel,    window,          75,     15,     2910,   1110,   "GREEN'S INPUT", default_font,  Back::sky,    false, false, false},
    ControlDesign{Control::green_angle,    Kind::text_box, Control::green_panel, 945,    270,    1140,   285,    "20",            default_font,  Back::white,  false, false, true},
    ControlDesign{Control::green_velocity, Kind::text_box, Control::green_panel, 945,    660,    1140,   285,    "50",            default_font,  Back::white,  false, false, true},
    ControlDesign{Control::green_fire,  Kind::button,   Control::green_panel, 2220,   270,    540,    675,    "X",             button_font,   Back::system, false, false, true},
    ControlDesign{Control::green_angle_label,    Kind::label,    Control::green_panel, 210,    330,    570,    255,    "Angle",         label_font,    Back::none,   false, false, true},
    ControlDesign{Control::green_velocity_label,    Kind::label,    Control::green_panel, 150,    675,    720,    300,    "Velocity",      label_font,    Back::none,   false, false, true},
    ControlDesign{Control::red_panel,    Kind::panel,    window,          9015,   15,     2910,   1110,   "RED'S INPUT",   default_font,  Back::sky,    false, false, false},
    ControlDesign{Control::red_angle,    Kind::text_box, Control::red_panel, 945,    255,    1140,   285,    "20",            default_font,  Back::white,  false, false, true},
    ControlDesign{Control::red_velocity, Kind::text_box, Control::red_panel, 945,    660,    1140,   285,    "50",            default_font,  Back::white,  false, false, true},
    ControlDesign{Control::red_fire,  Kind::button,   Control::red_panel, 2205,   270,    540,    675,    "X",             button_font,   Back::system, false, false, true},
    ControlDesign{Control::red_angle_label,    Kind::label,    Control::red_panel, 210,    330,    570,    255,    "Angle",         label_font,    Back::none,   false, false, true},
    ControlDesign{Control::red_velocity_label,    Kind::label,    Control::red_panel, 150,    675,    720,    300,    "Velocity",      label_font,    Back::none,   false, false, true},
    ControlDesign{Control::green_score,     Kind::text_box, window,          435,    8475,   975,    300,    "0",             score_font,    Back::system, true,  false, false},
    ControlDesign{Control::red_score,     Kind::text_box, window,          10560,  8490,   975,    300,    "0",             score_font,    Back::system, true,  false, false},
    ControlDesign{Control::wind_label,   Kind::label,    window,          4305,   8475,   3375,   375,    windbar_start_text, wind_font,  Back::system, true,  true,  true},
    ControlDesign{Control::title,    Kind::label,    window,          4665,   3075,   2895,   1215,   "ZWACK",         title_font,    Back::none,   true,  false, true},
    ControlDesign{Control::subtitle,    Kind::label,    window,          5130,   4140,   1935,   630,    "!! PLIFF !!",   subtitle_font, Back::none,   true,  false, true},
};

// Rows hold the address of a picture, so several can share one, as the six birds do. The cannons
// differ in height but stand on one line: 4320 + 1005 and 4335 + 990 both give 5325, so a new
// height needs a new top as well. Only the explosion starts hidden.
constexpr std::array sprites{
    //          control           picture                       left   top    width  height shown
    SpriteDesign{Control::sky_0,  &assets::sun_picture,         840,   120,   1185,  1080,  true},
    SpriteDesign{Control::sky_1,  &assets::bird_picture,        1920,  1440,  330,   210,   true},
    SpriteDesign{Control::sky_2,  &assets::bird_picture,        840,   1920,  330,   210,   true},
    SpriteDesign{Control::sky_3,  &assets::cloud_small_picture, 8160,  960,   570,   375,   true},
    SpriteDesign{Control::sky_4,  &assets::cloud_small_picture, 4920,  1320,  570,   375,   true},
    SpriteDesign{Control::sky_5,  &assets::cloud_small_picture, 7320,  1560,  570,   375,   true},
    SpriteDesign{Control::sky_6,  &assets::cloud_large_picture, 6000,  360,   1125,  660,   true},
    SpriteDesign{Control::sky_7,  &assets::cloud_picture,       3120,  960,   1020,  525,   true},
    SpriteDesign{Control::sky_8,  &assets::bird_picture,        6120,  1680,  330,   210,   true},
    SpriteDesign{Control::sky_9,  &assets::bird_picture,        3960,  1680,  330,   210,   true},
    SpriteDesign{Control::sky_10, &assets::bird_picture,        5040,  2280,  330,   210,   true},
    SpriteDesign{Control::sky_11, &assets::bird_picture,        8880,  1800,  330,   210,   true},
    SpriteDesign{Control::green_cannon,    &assets::lcanon_picture,      3495,  4320,  525,   1005,  true},
    SpriteDesign{Control::red_cannon,    &assets::rcanon_picture,      8040,  4335,  540,   990,   true},
    SpriteDesign{Control::explosion,     &assets::explo_picture,       11190, 2040,  540,   525,   false},
    SpriteDesign{Control::blast,      &assets::fire_picture,        5490,  6060,  1200,  1065,  true},
};
// clang-format on

constexpr std::array stacking{
    Control::sky_0, Control::red_cannon, Control::green_cannon,
    Control::sky_1, Control::sky_2, Control::sky_3, Control::sky_4,
    Control::sky_5, Control::sky_6, Control::sky_7, Control::sky_8,
    Control::sky_9, Control::sky_10, Control::sky_11,
    Control::blast, Control::ball, Control::wind_label, Control::title, Control::subtitle,
    Control::explosion,
    Control::green_panel, Control::red_panel, Control::green_score, Control::red_score,
};

// Holds the six text boxes and two buttons; labels and panels take no part. The order is not side
// by side: after green's "X" comes red's "X", and only then red's angle and velocity.
constexpr std::array focus{
    Control::green_angle, Control::green_velocity, Control::green_fire, Control::red_fire,
    Control::red_angle, Control::red_velocity, Control::green_score, Control::red_score,
};

// Indexed by the value of game::Control, so the order has to follow that enumeration and not the
// tables above. One name too many does not compile, but one too few does: the names after the gap
// shift by one and the last is empty.
constexpr std::array<std::string_view, game::control_count> names{
    "gpanel", "gangle", "gvelocity", "Command1", "Label1", "Label2",
    "rpanel", "rangle", "rvelocity", "Command2", "Label4", "Label3",
    "scor1", "scor2", "windbar", "intro1", "intro2",
    "lcanon", "rcanon", "explo", "fire", "ball",
    "Image1(0)", "Image1(1)", "Image1(2)", "Image1(3)", "Image1(4)", "Image1(5)",
    "Image1(6)", "Image1(7)", "Image1(8)", "Image1(9)", "Image1(10)", "Image1(11)",
};

} // namespace

// The panels and scores start hidden while the contents of the panels are marked shown: in Qt a
// child appears only with its parent, so showing a panel is enough to bring up its boxes, button
// and labels.
std::span<const ControlDesign> control_designs() { return controls; }
std::span<const SpriteDesign> sprite_designs() { return sprites; }
// Later entries cover earlier ones: the sun lies behind the cannons, the birds and clouds in front
// of them, and the panels and scores above everything else. The ten controls inside the panels are
// left out, since they are drawn with their panel.
std::span<const game::Control> stacking_back_to_front() { return stacking; }
std::span<const game::Control> focus_order() { return focus; }

// The index is not checked, so the value has to be below game::control_count. The view points at a
// string literal and stays valid.
std::string_view control_name(game::Control control)
{
    return names[static_cast<std::size_t>(control)];
}

} // namespace ui
