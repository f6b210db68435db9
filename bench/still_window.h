/*
 * Answers the game's window calls from one array of items indexed by control, so that what a
 * setter stores is what the matching getter gives next. Drawing calls and yields leave the items
 * alone and only raise two counters, which a benchmark can read afterwards.
 */
#pragma once
// A window that only remembers what the game reads back (geometry, texts,
// visibility, the ball's tag) and draws nothing: what a benchmark on it
// measures is the game's own work.

#include "game/window.h"

#include <array>
#include <cstdint>
#include <string>

namespace bench {

class StillWindow : public game::Window {
public:
    // Every control at its design place, the way the window opens.
    StillWindow();

    void set_persistent_drawing(bool on) override { m_persistent = on; }
    // A clear counts as one drawing, just as a box or a circle does whatever its size; setting the
    // fill style or colour counts as none.
    void clear_surface() override { ++m_drawings; }
    void fill_box(game::TwipPoint, game::TwipPoint, game::Colour) override { ++m_drawings; }
    void set_fill_style(game::FillStyle) override {}
    void set_fill_colour(game::Colour) override {}
    void circle(game::TwipPoint, float, game::Colour) override { ++m_drawings; }

    void set_visible(game::Control control, bool shown) override { at(control).shown = shown; }
    [[nodiscard]] bool visible(game::Control control) const override { return at(control).shown; }

    [[nodiscard]] float left(game::Control control) const override { return at(control).left; }
    [[nodiscard]] float top(game::Control control) const override { return at(control).top; }
    [[nodiscard]] float width(game::Control control) const override { return at(control).width; }
    [[nodiscard]] float height(game::Control control) const override { return at(control).height; }
    void set_left(game::Control control, float twips) override { at(control).left = twips; }
    void set_top(game::Control control, float twips) override { at(control).top = twips; }

    [[nodiscard]] std::string text(game::Control control) const override { return at(control).text; }
    // The characters are copied into the item, so the caller's view need not outlive the call.
    void set_text(game::Control control, std::string_view text) override { at(control).text = text; }

    void set_enabled(game::Control control, bool enabled) override { at(control).enabled = enabled; }
    void set_focus(game::Control) override {}

    [[nodiscard]] std::string ball_tag() const override { return m_ball_tag; }
    void set_ball_tag(std::string_view tag) override { m_ball_tag = tag; }

    void message_box(std::string_view, std::string_view) override {}
    // A flight step's yield costs nothing here.
    void yield() override { ++m_yields; }
    // Returns to the caller like any other call, so the process and the benchmark run on.
    void end_program() override {}

    // Both counts run from construction and are never reset: to measure a stretch, subtract the
    // count before it, as 300 - 47 = 253 yields.
    [[nodiscard]] std::int64_t yields() const { return m_yields; }
    [[nodiscard]] std::int64_t drawings() const { return m_drawings; }

private:
    // The constructor fills these fields by position, so their order must match its braces.
    struct Item {
        float left = 0;
        float top = 0;
        float width = 0;
        float height = 0;
        bool shown = true;
        bool enabled = true;
        std::string text;
    };

    // The index is not checked: a control's value must be below control_count.
    Item& at(game::Control control) { return m_items[static_cast<std::size_t>(control)]; }
    const Item& at(game::Control control) const { return m_items[static_cast<std::size_t>(control)]; }

    std::array<Item, game::control_count> m_items{};
    std::string m_ball_tag;
    bool m_persistent = true;
    std::int64_t m_yields = 0;
    std::int64_t m_drawings = 0;
};

} // namespace bench
