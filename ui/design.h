#pragma once
// MainWindow as it opens: every control's place, size, text, font and style, in
// twips, and the order in which the controls overlap. The window is built
// from these tables and nothing else.

#include "assets/sprite_pictures.h"
#include "game/window.h"

#include <optional>
#include <span>
#include <string_view>

namespace ui {

inline constexpr float client_width_twips = 12000;
inline constexpr float client_height_twips = 9000;

inline constexpr std::string_view form_caption = "ZWACK PLIFF 2004";

// The wind label's text until the first round replaces it with the wind.
inline constexpr std::string_view windbar_start_text = "this beats kanonen krieg 3000 any day";

enum class Kind { panel, text_box, button, label };

// The two faces of the form: its sans serif and the comic title face.
enum class Face { sans, comic };

struct FontDesign {
    Face face = Face::sans;
    int pixel_size = 11; // 8.25 pt at 96 pixels an inch
    bool bold = false;
    bool underline = false;
    friend constexpr bool operator==(const FontDesign&, const FontDesign&) = default;
};

inline constexpr FontDesign default_font{};

// What shows behind a control's text.
enum class Back {
    system, // the system's colours for that kind of control
    white,
    sky,    // the window's back colour
    none,   // transparent: the window shows through
};

struct ControlDesign {
    game::Control control;
    Kind kind;
    std::optional<game::Control> panel; // placed relative to this panel
    float left, top, width, height;
    std::string_view text;
    FontDesign font;
    Back back;
    bool centred;
    bool bordered; // a single-line border
    bool shown;
};

// Every sprite picture and the size it falls back to when it cannot load.
struct SpriteDesign {
    game::Control control;
    const assets::SpritePicture* picture;
    float left, top, width, height;
    bool shown;
};

struct BallDesign {
    float left = 11325;
    float top = 1455;
    float width = 255;
    float height = 255;
    game::Colour outline{192, 192, 192};
    game::Colour fill{64, 64, 64};
    bool shown = false;
};

std::span<const ControlDesign> control_designs();
std::span<const SpriteDesign> sprite_designs();
inline constexpr BallDesign ball_design{};

// Back to front; the surface lies behind all of them and the panels and
// score boxes in front.
std::span<const game::Control> stacking_back_to_front();

// The Tab order among the controls that can hold the focus.
std::span<const game::Control> focus_order();

// The name a control is known by, "Image1(3)" for the sky family.
std::string_view control_name(game::Control control);

} // namespace ui
