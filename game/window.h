#pragma once
// The window-engine operations the game calls, and nothing else. The game
// reaches every control by name; the window owns the pixels.

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

// Every control and sprite of the main window that the game addresses.
// sky_0 .. sky_11 are one indexed family of sun, clouds and birds; use sky_sprite(n).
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

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend constexpr bool operator==(Colour, Colour) = default;
};

// Palette entry 2: every filled box of the battlefield.
inline constexpr Colour ground_green{0, 128, 0};
// Palette entry 11: the sky, the window's back colour and the crater discs.
// Craters paint sky over ground, so these must stay one value.
inline constexpr Colour sky_cyan{0, 255, 255};

// A place on the playfield in twips: origin top-left, y downwards.
struct TwipPoint {
    float x = 0;
    float y = 0;
    friend constexpr bool operator==(TwipPoint, TwipPoint) = default;
};

enum class FillStyle : std::uint8_t { transparent, solid };

// Thrown out of yield() once end_program() has run: it unwinds a shot that
// is in progress, so nothing more of it runs. Only the window's own event
// handlers catch it; the game lets it pass.
struct ProgramEnded {};

class Window {
public:
    virtual ~Window() = default;

    // Persistent drawing: while on, what is drawn stays in the picture the
    // window repaints from.
    virtual void set_persistent_drawing(bool on) = 0;
    // Afterwards the surface shows only the back colour.
    virtual void clear_surface() = 0;
    // Outline and interior in `colour`, whatever fill style and colour are set.
    virtual void fill_box(TwipPoint corner1, TwipPoint corner2, Colour colour) = 0;
    // Taken by the next circle.
    virtual void set_fill_style(FillStyle style) = 0;
    virtual void set_fill_colour(Colour colour) = 0;
    // Interior in the current fill colour when the fill style is solid.
    virtual void circle(TwipPoint centre, float radius, Colour outline) = 0;

    // A hidden panel hides its children; visible() reports the control's own flag.
    virtual void set_visible(Control control, bool shown) = 0;
    [[nodiscard]] virtual bool visible(Control control) const = 0;

    // Geometry in single-precision twips, fractions allowed.
    [[nodiscard]] virtual float left(Control control) const = 0;
    [[nodiscard]] virtual float top(Control control) const = 0;
    [[nodiscard]] virtual float width(Control control) const = 0;
    [[nodiscard]] virtual float height(Control control) const = 0;
    virtual void set_left(Control control, float twips) = 0;
    virtual void set_top(Control control, float twips) = 0;

    // A text box's text or a label's caption, as typed, of any length.
    [[nodiscard]] virtual std::string text(Control control) const = 0;
    virtual void set_text(Control control, std::string_view text) = 0;

    // A disabled control takes no input.
    virtual void set_enabled(Control control, bool enabled) = 0;
    // Typing then goes into that box.
    virtual void set_focus(Control control) = 0;

    // The ball's free text tag, empty at start.
    [[nodiscard]] virtual std::string ball_tag() const = 0;
    virtual void set_ball_tag(std::string_view tag) = 0;

    // Modal, one OK button, no icon; returns when dismissed. An empty title
    // shows the application's title, "Zwack Pliff".
    virtual void message_box(std::string_view text, std::string_view title = {}) = 0;
    // Processes the pending window events once, then returns. Throws
    // ProgramEnded once the program has been ended.
    virtual void yield() = 0;
    // Ends the program at once: nothing more of the game runs.
    virtual void end_program() = 0;
};

} // namespace game
