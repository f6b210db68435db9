#pragma once
// A window without pixels for the shot fuzzer: it keeps what the game sets,
// sizes its sprites as the real window does, counts the yields, and stops
// the run on anything the real window could not show.

#include "game/clock.h"
#include "game/window.h"

#include <array>
#include <functional>
#include <string>

namespace fuzz {

// Time that passes only when the game yields: a pause of 0.3 s is a fixed
// number of yields, whatever the machine's speed.
class YieldClock final : public game::Clock {
public:
    static constexpr double seconds_per_yield = 0.004;

    [[nodiscard]] float time_of_day() const override { return 43200; }
    [[nodiscard]] double elapsed() const override { return m_now; }
    void tick() { m_now += seconds_per_yield; }

private:
    double m_now = 0;
};

class ShotWindow final : public game::Window {
public:
    explicit ShotWindow(YieldClock& clock);

    // Runs at every yield, before the clock moves on: where a scheduled
    // event (New, a shot of the new round) reaches the game.
    std::function<void(int yield_number)> on_yield;
    // A yield past this ends the run as a hang.
    int yield_limit = 5000;

    [[nodiscard]] int yields() const { return m_yields; }
    void reset_yields() { m_yields = 0; }
    [[nodiscard]] int message_boxes() const { return m_message_boxes; }
    [[nodiscard]] int craters() const { return m_circles; }
    [[nodiscard]] bool persistent_drawing() const { return m_persistent; }
    [[nodiscard]] bool enabled(game::Control control) const { return state(control).enabled; }
    // What a click or a key can reach: enabled, shown, and in a shown panel.
    [[nodiscard]] bool reachable(game::Control control) const;

    void set_persistent_drawing(bool on) override { m_persistent = on; }
    void clear_surface() override {}
    void fill_box(game::TwipPoint corner1, game::TwipPoint corner2, game::Colour colour) override;
    void set_fill_style(game::FillStyle) override {}
    void set_fill_colour(game::Colour) override {}
    void circle(game::TwipPoint centre, float radius, game::Colour outline) override;

    void set_visible(game::Control control, bool shown) override { state(control).visible = shown; }
    [[nodiscard]] bool visible(game::Control control) const override { return state(control).visible; }

    [[nodiscard]] float left(game::Control control) const override { return state(control).left; }
    [[nodiscard]] float top(game::Control control) const override { return state(control).top; }
    [[nodiscard]] float width(game::Control control) const override { return state(control).width; }
    [[nodiscard]] float height(game::Control control) const override { return state(control).height; }
    void set_left(game::Control control, float twips) override;
    void set_top(game::Control control, float twips) override;

    [[nodiscard]] std::string text(game::Control control) const override { return state(control).text; }
    void set_text(game::Control control, std::string_view text) override { state(control).text = text; }

    void set_enabled(game::Control control, bool enabled) override { state(control).enabled = enabled; }
    void set_focus(game::Control) override {}

    [[nodiscard]] std::string ball_tag() const override { return m_ball_tag; }
    void set_ball_tag(std::string_view tag) override { m_ball_tag = tag; }

    void message_box(std::string_view, std::string_view) override { ++m_message_boxes; }
    void yield() override;
    void end_program() override {}

private:
    struct ControlState {
        float left = 0;
        float top = 0;
        float width = 0;
        float height = 0;
        bool visible = true;
        bool enabled = true;
        std::string text;
    };

    [[nodiscard]] ControlState& state(game::Control control);
    [[nodiscard]] const ControlState& state(game::Control control) const;

    YieldClock& m_clock;
    std::array<ControlState, game::control_count> m_controls{};
    bool m_persistent = true;
    std::string m_ball_tag;
    int m_yields = 0;
    int m_message_boxes = 0;
    int m_circles = 0;
};

// Ends the run with `what` on standard error: libFuzzer keeps the input.
[[noreturn]] void fail(const char* what);

} // namespace fuzz
