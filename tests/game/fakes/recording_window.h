#pragma once
// A window that keeps every control's state as the game left it and logs
// every call in order, so tests can check both the outcome and the sequence.

#include "game/window.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::fakes {

struct WindowCall {
    enum class Kind : std::uint8_t {
        persistent_drawing, clear_surface, fill_box, fill_style, fill_colour, circle,
        visible, left, top, text, enabled, focus, ball_tag,
        message_box, yield, end_program,
        note, // a marker a test or another fake put into the log
    };
    Kind kind{};
    Control control{};
    bool on = false;          // persistent drawing, visible, enabled
    float value = 0;          // left, top, circle radius
    TwipPoint point1{};       // box corner 1, circle centre
    TwipPoint point2{};       // box corner 2
    Colour colour{};          // box colour, circle outline, fill colour set
    FillStyle fill_style{};   // style set, or the style in force at a circle
    Colour fill_colour{};     // the fill colour in force at a circle
    std::string text;         // text, ball tag, message text, note
    std::string title;        // message box title
};

struct ControlState {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    std::string text;
    bool visible = true;
    bool enabled = true;
};

class RecordingWindow final : public Window {
public:
    // Every control as the window opens: places, sizes, texts and visibility
    // of the design state.
    RecordingWindow();

    void set_persistent_drawing(bool on) override;
    void clear_surface() override;
    void fill_box(TwipPoint corner1, TwipPoint corner2, Colour colour) override;
    void set_fill_style(FillStyle style) override;
    void set_fill_colour(Colour colour) override;
    void circle(TwipPoint centre, float radius, Colour outline) override;
    void set_visible(Control control, bool shown) override;
    [[nodiscard]] bool visible(Control control) const override;
    [[nodiscard]] float left(Control control) const override;
    [[nodiscard]] float top(Control control) const override;
    [[nodiscard]] float width(Control control) const override;
    [[nodiscard]] float height(Control control) const override;
    void set_left(Control control, float twips) override;
    void set_top(Control control, float twips) override;
    [[nodiscard]] std::string text(Control control) const override;
    void set_text(Control control, std::string_view text) override;
    void set_enabled(Control control, bool enabled) override;
    void set_focus(Control control) override;
    [[nodiscard]] std::string ball_tag() const override;
    void set_ball_tag(std::string_view tag) override;
    void message_box(std::string_view text, std::string_view title = {}) override;
    // Counts, runs on_yield, then throws ProgramEnded if the program has ended
    // (before or during the hook).
    void yield() override;
    void end_program() override;

    // Set-up that does not go into the log.
    [[nodiscard]] ControlState& state(Control control);
    [[nodiscard]] const ControlState& state(Control control) const;
    void place(Control control, float left, float top);
    void resize(Control control, float width, float height);

    [[nodiscard]] bool enabled(Control control) const { return state(control).enabled; }
    [[nodiscard]] std::optional<Control> focus() const { return m_focus; }
    [[nodiscard]] bool persistent_drawing() const { return m_persistent; }
    [[nodiscard]] FillStyle fill_style() const { return m_fill_style; }
    [[nodiscard]] Colour fill_colour() const { return m_fill_colour; }
    [[nodiscard]] bool ended() const { return m_ended; }
    [[nodiscard]] int yields() const { return m_yields; }

    // The whole log, and the calls of one kind (optionally of one control).
    [[nodiscard]] const std::vector<WindowCall>& calls() const { return m_calls; }
    [[nodiscard]] std::vector<WindowCall> calls(WindowCall::Kind kind) const;
    [[nodiscard]] std::vector<WindowCall> calls(WindowCall::Kind kind, Control control) const;
    // The boxes and circles drawn since the surface was last cleared.
    [[nodiscard]] const std::vector<WindowCall>& picture() const { return m_picture; }
    void clear_log() { m_calls.clear(); }
    // Puts a marker into the log, e.g. from another fake's hook.
    void note(std::string_view what);

    // Runs inside yield(), with the number of yields so far (1 for the first).
    std::function<void(int)> on_yield;
    // Runs inside message_box(), while the box would be open.
    std::function<void(std::string_view text, std::string_view title)> on_message_box;

private:
    WindowCall& log(WindowCall::Kind kind, Control control = {});
    void keep_drawn(WindowCall& call);

    std::array<ControlState, control_count> m_controls{};
    std::vector<WindowCall> m_calls;
    std::vector<WindowCall> m_picture;
    std::optional<Control> m_focus;
    std::string m_ball_tag;
    bool m_persistent = true;
    FillStyle m_fill_style = FillStyle::transparent;
    Colour m_fill_colour{};
    bool m_ended = false;
    int m_yields = 0;
};

} // namespace game::fakes
