/*
 * Holds the window's design as constant tables: where each control sits, what it shows at the
 * start, the stacking, the focus order and the object names. Lookups by control are plain array
 * reads with the enum's value as the index, so the layout and name tables must both follow the
 * order of Control. The cannon helpers join sizes from the layout with places from a battlefield,
 * so a cannon's size has a single source. The tables are static constants, so the spans, views and
 * references handed out stay valid for the whole run.
 */
#include "game/layout.h"

#include <array>
#include <cstddef>

namespace game {

namespace {

constexpr FontDesign label_font{Face::sans, 11, true, true};
constexpr FontDesign button_font{Face::sans, 18, true, false};
constexpr FontDesign score_font{Face::sans, 11, true, false};
constexpr FontDesign wind_font{Face::comic, 12, true, false};
constexpr FontDesign title_font{Face::comic, 48, true, false};
constexpr FontDesign subtitle_font{Face::comic, 27, true, false};

// An empty parent puts a control directly in the window; it is an optional so that it fits the
// same column as the two panels.
constexpr std::optional<Control> window{};
// Controls in a panel count left and top from the panel's corner: red_angle's 945 in a panel at
// 9015 comes to 9960 across the window.
constexpr std::optional<Control> green_panel = Control::green_panel;
// Red's panel is no exact copy of green's: its angle box is at 255 down, not 270, and its button
// at 2205 across, not 2220. Neither set of rows can be derived from the other.
constexpr std::optional<Control> red_panel = Control::red_panel;

// Fills in the columns that all picture rows share, so a row gives only its place, size and
// whether it shows at the start. The ball is written out in full because its kind is not picture.
constexpr ControlLayout sprite(Control control, float left, float top, float width, float height, bool shown)
{
    return {control, ControlKind::picture, window, {left, top, width, height}, "", default_font, Back::none,
            false, false, shown};
}

// clang-format off
constexpr std::array<ControlLayout, control_count> controls{{
    //  control                        kind            in           left   top    width  height  text                   font           back          centred bordered shown
    {Control::green_panel,          ControlKind::panel,    window,      {75,    15,    2910,  1110},  "GREEN'S INPUT",       default_font,  Back::sky,    false, false, false},
    {Control::green_angle,          ControlKind::text_box, green_panel, {945,   270,   1140,  285},   "20",                  default_font,  Back::white,  false, false, true},
    {Control::green_velocity,       ControlKind::text_box, green_panel, {945,   660,   1140,  285},   "50",                  default_font,  Back::white,  false, false, true},
    {Control::green_fire,           ControlKind::button,   green_panel, {2220,  270,   540,   675},   "X",                   button_font,   Back::system, false, false, true},
    {Control::green_angle_label,    ControlKind::label,    green_panel, {210,   330,   570,   255},   "Angle",               label_font,    Back::none,   false, false, true},
    {Control::green_velocity_label, ControlKind::label,    green_panel, {150,   675,   720,   300},   "Velocity",            label_font,    Back::none,   false, false, true},
    {Control::red_panel,            ControlKind::panel,    window,      {9015,  15,    2910,  1110},  "RED'S INPUT",         default_font,  Back::sky,    false, false, false},
    {Control::red_angle,            ControlKind::text_box, red_panel,   {945,   255,   1140,  285},   "20",                  default_font,  Back::white,  false, false, true},
    {Control::red_velocity,         ControlKind::text_box, red_panel,   {945,   660,   1140,  285},   "50",                  default_font,  Back::white,  false, false, true},
    {Control::red_fire,             ControlKind::button,   red_panel,   {2205,  270,   540,   675},   "X",                   button_font,   Back::system, false, false, true},
    {Control::red_angle_label,      ControlKind::label,    red_panel,   {210,   330,   570,   255},   "Angle",               label_font,    Back::none,   false, false, true},
    {Control::red_velocity_label,   ControlKind::label,    red_panel,   {150,   675,   720,   300},   "Velocity",            label_font,    Back::none,   false, false, true},
    {Control::green_score,          ControlKind::text_box, window,      {435,   8475,  975,   300},   "0",                   score_font,    Back::system, true,  false, false},
    {Control::red_score,            ControlKind::text_box, window,      {10560, 8490,  975,   300},   "0",                   score_font,    Back::system, true,  false, false},
    {Control::wind_label,           ControlKind::label,    window,      {4305,  8475,  3375,  375},   wind_label_start_text, wind_font,     Back::system, true,  true,  true},
    {Control::title,                ControlKind::label,    window,      {4665,  3075,  2895,  1215},  "ZWACK",               title_font,    Back::none,   true,  false, true},
    {Control::subtitle,             ControlKind::label,    window,      {5130,  4140,  1935,  630},   "!! PLIFF !!",         subtitle_font, Back::none,   true,  false, true},
    sprite(Control::green_cannon,  3495,  4320,  525,   1005,  true),
    sprite(Control::red_cannon,    8040,  4335,  540,   990,   true),
    sprite(Control::explosion,     11190, 2040,  540,   525,   false),
    sprite(Control::blast,         5490,  6060,  1200,  1065,  true),
    {Control::ball,                 ControlKind::ball,     window,      {11325, 1455,  255,   255},   "",                    default_font,  Back::none,   false, false, false},
    sprite(Control::sky_0,         840,   120,   1185,  1080,  true), // the sun
    sprite(Control::sky_1,         1920,  1440,  330,   210,   true), // birds
    sprite(Control::sky_2,         840,   1920,  330,   210,   true),
    sprite(Control::sky_3,         8160,  960,   570,   375,   true), // small clouds
    sprite(Control::sky_4,         4920,  1320,  570,   375,   true),
    sprite(Control::sky_5,         7320,  1560,  570,   375,   true),
    sprite(Control::sky_6,         6000,  360,   1125,  660,   true), // the large cloud
    sprite(Control::sky_7,         3120,  960,   1020,  525,   true), // a cloud
    sprite(Control::sky_8,         6120,  1680,  330,   210,   true), // birds
    sprite(Control::sky_9,         3960,  1680,  330,   210,   true),
    sprite(Control::sky_10,        5040,  2280,  330,   210,   true),
    sprite(Control::sky_11,        8880,  1800,  330,   210,   true),
}};
// clang-format on

constexpr bool in_control_order()
{
    // Row 17, for example, must be the control whose enum value is 17. A row left out of the
    // middle shifts the later ones up by one, and the first shifted row fails here.
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (static_cast<std::size_t>(controls[i].control) != i)
            return false;
    return true;
}
// Checked while compiling, so a misplaced row stops the build instead of giving one control
// another's box.
static_assert(in_control_order(), "layout_of indexes the table by Control");

// Later entries cover earlier ones, so the explosion is drawn over the cannons and the ball, and
// the panels and scores over both. Only controls placed directly in the window are listed; those
// inside a panel are left to their panel.
constexpr std::array stacking{
    Control::sky_0, Control::red_cannon, Control::green_cannon,
    Control::sky_1, Control::sky_2, Control::sky_3, Control::sky_4,
    Control::sky_5, Control::sky_6, Control::sky_7, Control::sky_8,
    Control::sky_9, Control::sky_10, Control::sky_11,
    Control::blast, Control::ball, Control::wind_label, Control::title, Control::subtitle,
    Control::explosion,
    Control::green_panel, Control::red_panel, Control::green_score, Control::red_score,
};

// Holds every text box and button, and nothing else. Green's button follows its two boxes, while
// red's comes before them.
constexpr std::array focus{
    Control::green_angle, Control::green_velocity, Control::green_fire, Control::red_fire,
    Control::red_angle, Control::red_velocity, Control::green_score, Control::red_score,
};

// Read by position like the layout table, but outside the check above: a new control needs its
// name at the matching index here too. The order is not alphabetical or numeric, as Label4 before
// Label3 shows, and "fire" names the blast sprite, not a fire button.
constexpr std::array<std::string_view, control_count> names{
    "gpanel", "gangle", "gvelocity", "Command1", "Label1", "Label2",
    "rpanel", "rangle", "rvelocity", "Command2", "Label4", "Label3",
    "scor1", "scor2", "windbar", "intro1", "intro2",
    "lcanon", "rcanon", "explo", "fire", "ball",
    "Image1(0)", "Image1(1)", "Image1(2)", "Image1(3)", "Image1(4)", "Image1(5)",
    "Image1(6)", "Image1(7)", "Image1(8)", "Image1(9)", "Image1(10)", "Image1(11)",
};

} // namespace

std::span<const ControlLayout> window_layout() { return controls; }

// The control must be a real enumerator, since the index is not range checked. The reference
// points into the table itself, so callers that want a changed box copy it first.
const ControlLayout& layout_of(Control control)
{
    return controls[static_cast<std::size_t>(control)];
}

std::span<const Control> stacking_back_to_front() { return stacking; }
std::span<const Control> focus_order() { return focus; }

// The heights differ, 1005 for green and 990 for red, so one cannot serve for both. In the layout
// the tops differ by the same 15, and both lower edges come to 5325.
CannonHeights cannon_heights()
{
    return {layout_of(Control::green_cannon).box.height, layout_of(Control::red_cannon).box.height};
}

Cannons cannons_standing_on(const Battlefield& field)
{
    const auto standing = [&](Side side) {
        // A copy, so the table keeps the opening place. Only left and top are replaced: a green
        // cannon placed at 3000, 4000 keeps its 525 by 1005 and has its lower edge at 5005.
        SpriteBox box = layout_of(controls_of(side).cannon).box;
        const TwipPoint at = field.cannon_place(side);
        box.left = at.x;
        box.top = at.y;
        return box;
    };
    return {standing(Side::green), standing(Side::red)};
}

std::string_view object_name(Control control)
{
    return names[static_cast<std::size_t>(control)];
}

} // namespace game
