#pragma once
// What the player sees: the window operations the game calls, and nothing
// else. Each returns without calling back into the game. The game keeps its
// own record of where it put every sprite; the window owns the pixels.

#include "game/controls.h"
#include "game/messages.h"
#include "game/playfield.h"

#include <string>
#include <string_view>

namespace game {

class Window {
public:
    virtual ~Window() = default;

    // Persistent drawing: while on, what is drawn stays in the picture the
    // window repaints from.
    virtual void set_persistent_drawing(bool on) = 0;
    // Afterwards the surface shows only the back colour.
    virtual void clear_surface() = 0;
    // Outline and interior in `colour`, both corners included.
    virtual void fill_box(TwipPoint corner1, TwipPoint corner2, Colour colour) = 0;
    // A filled disc, outline and interior in `colour`.
    virtual void fill_disc(TwipPoint centre, float radius, Colour colour) = 0;

    // A hidden panel hides its children.
    virtual void set_visible(Control control, bool shown) = 0;
    // A sprite's top-left corner in single-precision twips, fractions allowed.
    virtual void move(Control control, TwipPoint top_left) = 0;

    // A text box's text or a label's caption, as typed, of any length.
    [[nodiscard]] virtual std::string text(Control control) const = 0;
    virtual void set_text(Control control, std::string_view text) = 0;

    // A disabled control takes no input.
    virtual void set_enabled(Control control, bool enabled) = 0;
    // The game hands the player a box: typing then goes into it.
    virtual void set_focus(Control control) = 0;

    // Opens a modal box, one OK button, no icon, with the texts of `kind`
    // (message_text), and returns at once. True: the box is open, and the
    // game holds until its front end calls Game::close_message(). False:
    // there is nobody to read it (no screen, or rounds being caught up
    // with), and the game goes straight on.
    [[nodiscard]] virtual bool show_message(MessageKind kind) = 0;
    // Ends the program: the window closes, and the game does nothing more.
    virtual void end_program() = 0;
};

} // namespace game
