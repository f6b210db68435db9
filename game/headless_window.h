#pragma once
// A window with no screen, for playing a match where nobody watches: it
// keeps what the game reads back (the boxes' texts), draws nothing, and
// shows no box, so the game goes straight on past each.

#include "game/window.h"

#include <array>
#include <string>

namespace game {

class HeadlessWindow final : public Window {
public:
    // Every text as the window opens.
    HeadlessWindow();

    void set_persistent_drawing(bool) override {}
    void clear_surface() override {}
    void fill_box(TwipPoint, TwipPoint, Colour) override {}
    void fill_disc(TwipPoint, float, Colour) override {}
    void set_visible(Control, bool) override {}
    void move(Control, TwipPoint) override {}
    [[nodiscard]] std::string text(Control control) const override;
    void set_text(Control control, std::string_view text) override;
    void set_enabled(Control, bool) override {}
    void set_focus(Control) override {}
    [[nodiscard]] bool show_message(MessageKind) override { return false; }
    void end_program() override {}

private:
    std::array<std::string, control_count> m_texts{};
};

} // namespace game
