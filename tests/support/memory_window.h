#pragma once
// A window without pixels, for the tests of the core, the fuzz targets and
// the benchmarks: it keeps every control's state as the game left it,
// starting from the window's layout, and logs every call in order, so a
// test can check both the outcome and what a player would have seen happen.

#include "game/window.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

struct WindowCall {
    enum class Kind : std::uint8_t {
        persistent_drawing, clear_surface, fill_box, fill_disc,
        visible, move, text, enabled, focus,
        message_box, step, end_program,
        note, // a marker a test or another fake put into the log
    };
    Kind kind{};
    game::Control control{};
    bool on = false;           // persistent drawing, visible, enabled; at a disc, persistent drawing
    float value = 0;           // disc radius
    game::TwipPoint point1{};  // box corner 1, disc centre, place moved to
    game::TwipPoint point2{};  // box corner 2
    game::Colour colour{};     // box or disc colour
    std::string text{};        // text, message text, note
    std::string title{};       // message box title, empty for the application's
    game::MessageKind message{}; // the message box shown
    friend bool operator==(const WindowCall&, const WindowCall&) = default;
};

struct ControlState {
    game::TwipPoint place;
    std::string text;
    bool visible = true;
    bool enabled = true;
};

class MemoryWindow final : public game::Window {
public:
    // Every control as the window opens.
    MemoryWindow();

    void set_persistent_drawing(bool on) override;
    void clear_surface() override;
    void fill_box(game::TwipPoint corner1, game::TwipPoint corner2, game::Colour colour) override;
    void fill_disc(game::TwipPoint centre, float radius, game::Colour colour) override;
    void set_visible(game::Control control, bool shown) override;
    void move(game::Control control, game::TwipPoint top_left) override;
    [[nodiscard]] std::string text(game::Control control) const override;
    void set_text(game::Control control, std::string_view text) override;
    void set_enabled(game::Control control, bool enabled) override;
    void set_focus(game::Control control) override;
    // Logs the box and runs on_message; the box stays open (true) only
    // with keep_boxes_open, else it has closed at once.
    [[nodiscard]] bool show_message(game::MessageKind kind) override;
    void end_program() override;

    // A driver hands the game its next step (see step_driver.h): counts it,
    // logs it, then runs on_step, where a player's events go in between.
    void begin_step();

    // What the player would see now.
    [[nodiscard]] const ControlState& state(game::Control control) const;
    [[nodiscard]] bool visible(game::Control control) const { return state(control).visible; }
    [[nodiscard]] bool enabled(game::Control control) const { return state(control).enabled; }
    [[nodiscard]] game::TwipPoint place(game::Control control) const { return state(control).place; }
    [[nodiscard]] std::optional<game::Control> focus() const { return m_focus; }
    [[nodiscard]] bool persistent_drawing() const { return m_persistent; }
    [[nodiscard]] bool ended() const { return m_ended; }
    [[nodiscard]] int steps() const { return m_steps; }

    // Typing into a box, as a player would; not logged.
    void type(game::Control box, std::string_view text);

    // The whole log, and the calls of one kind (optionally of one control).
    // With `logging` off only the state is kept: the benchmarks' window.
    bool logging = true;
    [[nodiscard]] const std::vector<WindowCall>& calls() const { return m_calls; }
    [[nodiscard]] std::vector<WindowCall> calls(WindowCall::Kind kind) const;
    [[nodiscard]] std::vector<WindowCall> calls(WindowCall::Kind kind, game::Control control) const;
    // The boxes and discs drawn since the surface was last cleared.
    [[nodiscard]] const std::vector<WindowCall>& picture() const { return m_picture; }
    void clear_log() { m_calls.clear(); }
    // Puts a marker into the log, e.g. from another fake's hook.
    void note(std::string_view what);

    // Whether a box the game shows stays open until the test closes it
    // (Game::close_message()); by default it closes at once.
    bool keep_boxes_open = false;

    // Runs in begin_step(), with the number of steps so far (1 for the
    // first): the test's events between two steps.
    std::function<void(int)> on_step;
    // Runs inside show_message(); it may note or count, never call the game.
    std::function<void(game::MessageKind kind)> on_message;
    // Runs for every call the game makes, logged or not: where a fuzzer
    // checks that the real window could show it.
    std::function<void(const WindowCall&)> on_call;

private:
    void record(const WindowCall& call);
    ControlState& at(game::Control control);

    std::array<ControlState, game::control_count> m_controls{};
    std::vector<WindowCall> m_calls;
    std::vector<WindowCall> m_picture;
    std::optional<game::Control> m_focus;
    bool m_persistent = true;
    bool m_ended = false;
    int m_steps = 0;
};

} // namespace test
