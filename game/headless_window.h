#pragma once
// A window with no screen, for playing a match where nobody watches: it
// keeps what the game reads back (the boxes' texts), draws nothing, closes
// every message box at once, and lets its owner act at each yield.

#include "game/window.h"

#include <array>
#include <functional>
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
    void show_message(MessageKind) override {}
    void yield() override;
    void end_program() override;

    // Runs at every yield of a shot, as a player's events would.
    std::function<void()> on_yield;

private:
    std::array<std::string, control_count> m_texts{};
    bool m_ended = false;
};

} // namespace game
