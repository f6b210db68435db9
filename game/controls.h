#pragma once
// The two players and the controls of the main window the game addresses.

#include <cstdint>

namespace game {

// Green shoots from the left cannon to the right, red from the right to the left.
enum class Side : std::uint8_t { green, red };

constexpr Side other(Side side)
{
    return side == Side::green ? Side::red : Side::green;
}

// Every control and sprite of the main window. sky_0 .. sky_11 are one
// indexed family: the sun, clouds and birds; use sky_sprite(n).
enum class Control : std::uint8_t {
    green_panel, green_angle, green_velocity, green_fire, green_angle_label, green_velocity_label,
    red_panel, red_angle, red_velocity, red_fire, red_angle_label, red_velocity_label,
    green_score, red_score, wind_label, title, subtitle,
    green_cannon, red_cannon, explosion, blast, ball,
    sky_0, sky_1, sky_2, sky_3, sky_4, sky_5,
    sky_6, sky_7, sky_8, sky_9, sky_10, sky_11,
};
inline constexpr int control_count = static_cast<int>(Control::sky_11) + 1;
inline constexpr int sky_sprite_count = 12;

constexpr Control sky_sprite(int n)
{
    return static_cast<Control>(static_cast<int>(Control::sky_0) + n);
}

// Each side's own controls.
struct SideControls {
    Control panel;
    Control angle;
    Control velocity;
    Control fire;
    Control cannon;
    Control score;
};

constexpr SideControls controls_of(Side side)
{
    if (side == Side::green)
        return {Control::green_panel, Control::green_angle, Control::green_velocity, Control::green_fire,
                Control::green_cannon, Control::green_score};
    return {Control::red_panel, Control::red_angle, Control::red_velocity, Control::red_fire,
            Control::red_cannon, Control::red_score};
}

} // namespace game
