#pragma once
// The main window as it opens: every control's place, size, text, font and
// style in twips, the order in which they overlap and the Tab order. The
// window is built from this table, and the game, the test windows, the fuzz
// targets and the benchmarks read their sizes and start places from it.

#include "game/battlefield.h"
#include "game/controls.h"
#include "game/playfield.h"

#include <optional>
#include <span>
#include <string_view>

namespace game {

inline constexpr float client_width_twips = 12000;
inline constexpr float client_height_twips = 9000;

inline constexpr std::string_view window_caption = "ZWACK PLIFF 2004";

// The wind label's text until the first round replaces it with the wind.
inline constexpr std::string_view wind_label_start_text = "this beats kanonen krieg 3000 any day";

// What kind of control a control of the window is.
enum class ControlKind : std::uint8_t { panel, text_box, button, label, picture, ball };

// The two faces of the window: its sans serif and the comic title face.
enum class Face : std::uint8_t { sans, comic };

struct FontDesign {
    Face face = Face::sans;
    int pixel_size = 11; // 8.25 pt at 96 pixels an inch
    bool bold = false;
    bool underline = false;
    friend constexpr bool operator==(const FontDesign&, const FontDesign&) = default;
};

inline constexpr FontDesign default_font{};

// What shows behind a control's text.
enum class Back : std::uint8_t {
    system, // the system's colours for that kind of control
    white,
    sky,    // the window's back colour
    none,   // transparent: the window shows through
};

struct ControlLayout {
    Control control;
    ControlKind kind;
    std::optional<Control> panel; // placed relative to this panel's top-left corner
    SpriteBox box;                // a picture's size is its picture's, 15 twips a pixel
    std::string_view text;
    FontDesign font;
    Back back;
    bool centred;
    bool bordered; // a single-line border
    bool shown;
};

// The ball is a circle shape, not a picture.
inline constexpr Colour ball_outline{192, 192, 192};
inline constexpr Colour ball_fill{64, 64, 64};

// Every control, in the order of Control.
[[nodiscard]] std::span<const ControlLayout> window_layout();
[[nodiscard]] const ControlLayout& layout_of(Control control);

// Back to front; the drawing surface lies behind all of them.
[[nodiscard]] std::span<const Control> stacking_back_to_front();

// The Tab order among the controls that can hold the focus.
[[nodiscard]] std::span<const Control> focus_order();

// The cannon sprites' heights, which a battlefield stands them by.
[[nodiscard]] CannonHeights cannon_heights();
// The cannon sprites as a new round stands them on `field`.
[[nodiscard]] Cannons cannons_standing_on(const Battlefield& field);

// The name the window knows a control by ("gpanel", "Command1", "Image1(3)").
[[nodiscard]] std::string_view object_name(Control control);

} // namespace game
