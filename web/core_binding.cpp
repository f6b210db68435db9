// The game's core as the web page sees it: a window that forwards every
// call to the page's script (Module.page), a clock on the browser's time,
// and the entry points the script drives the game by. The page owns the
// pixels and the boxes; this file keeps only the texts the game reads back.

#include "game/computer_player.h"
#include "game/core_fingerprint.h"
#include "game/game.h"
#include "game/layout.h"
#include "game/round_source.h"
#include "game/uniform_random.h"
#include "ui/sprite_picture.h"

#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The page's side of the window; each returns without calling back in.
// clang-format off
EM_JS(void, page_set_persistent_drawing, (int on), { Module.page.set_persistent_drawing(on !== 0); });
EM_JS(void, page_clear_surface, (), { Module.page.clear_surface(); });
EM_JS(void, page_fill_box, (double x1, double y1, double x2, double y2, int r, int g, int b),
      { Module.page.fill_box(x1, y1, x2, y2, r, g, b); });
EM_JS(void, page_fill_disc, (double x, double y, double radius, int r, int g, int b),
      { Module.page.fill_disc(x, y, radius, r, g, b); });
EM_JS(void, page_set_visible, (int control, int shown), { Module.page.set_visible(control, shown !== 0); });
EM_JS(void, page_move, (int control, double x, double y), { Module.page.move(control, x, y); });
EM_JS(void, page_set_text, (int control, const char* text, int length),
      { Module.page.set_text(control, UTF8ToString(text, length)); });
EM_JS(void, page_set_enabled, (int control, int enabled), { Module.page.set_enabled(control, enabled !== 0); });
EM_JS(void, page_set_focus, (int control), { Module.page.set_focus(control); });
EM_JS(int, page_show_message, (int kind, const char* text, int text_length, const char* title, int title_length),
      { return Module.page.show_message(kind, UTF8ToString(text, text_length), UTF8ToString(title, title_length)) ? 1 : 0; });
EM_JS(void, page_end_program, (), { Module.page.end_program(); });
// A side's turn began; told from inside the game's calls, so the page only
// takes note and acts later.
EM_JS(void, page_turn_began, (int side), { Module.page.turn_began(side); });
// Seconds since local midnight, and seconds on the page's monotonic clock.
EM_JS(double, page_time_of_day, (), {
    const now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
});
EM_JS(double, page_elapsed, (), { return performance.now() / 1000; });
// clang-format on

namespace {

using game::Control;

int code(Control control)
{
    return static_cast<int>(control);
}

class PageWindow final : public game::Window {
public:
    PageWindow()
    {
        for (const game::ControlLayout& control : game::window_layout())
            m_texts[static_cast<std::size_t>(control.control)] = control.text;
    }

    void set_persistent_drawing(bool on) override { page_set_persistent_drawing(on ? 1 : 0); }
    void clear_surface() override { page_clear_surface(); }
    void fill_box(game::TwipPoint corner1, game::TwipPoint corner2, game::Colour colour) override
    {
        page_fill_box(corner1.x, corner1.y, corner2.x, corner2.y, colour.red, colour.green, colour.blue);
    }
    void fill_disc(game::TwipPoint centre, float radius, game::Colour colour) override
    {
        page_fill_disc(centre.x, centre.y, radius, colour.red, colour.green, colour.blue);
    }
    void set_visible(Control control, bool shown) override { page_set_visible(code(control), shown ? 1 : 0); }
    void move(Control control, game::TwipPoint top_left) override { page_move(code(control), top_left.x, top_left.y); }

    [[nodiscard]] std::string text(Control control) const override { return m_texts[index(control)]; }
    void set_text(Control control, std::string_view text) override
    {
        m_texts[index(control)] = text;
        page_set_text(code(control), text.data(), static_cast<int>(text.size()));
    }
    // What the player typed into a box, as the page tells it.
    void typed(Control control, std::string text) { m_texts[index(control)] = std::move(text); }

    void set_enabled(Control control, bool enabled) override { page_set_enabled(code(control), enabled ? 1 : 0); }
    void set_focus(Control control) override { page_set_focus(code(control)); }
    [[nodiscard]] bool show_message(game::MessageKind kind) override
    {
        const game::MessageText texts = game::message_text(kind);
        return page_show_message(static_cast<int>(kind), texts.text.data(), static_cast<int>(texts.text.size()),
                                 texts.title.data(), static_cast<int>(texts.title.size()))
            != 0;
    }
    void end_program() override { page_end_program(); }

private:
    static std::size_t index(Control control) { return static_cast<std::size_t>(control); }
    std::array<std::string, game::control_count> m_texts{};
};

class PageClock final : public game::Clock {
public:
    [[nodiscard]] float time_of_day() const override { return static_cast<float>(page_time_of_day()); }
    [[nodiscard]] double elapsed() const override { return page_elapsed(); }
};

// One game at one keyboard, as the desktop window plays it, and the
// computer's aim for each side it plays.
struct Session {
    Session()
    {
        game.set_turn_listener([](game::Side side) { page_turn_began(side == game::Side::green ? 0 : 1); });
    }
    PageWindow window;
    game::UniformRandom random;
    PageClock clock;
    game::RandomRounds rounds{random, clock};
    game::Game game{window, rounds, clock};
    std::array<std::optional<game::ComputerPlayer>, 2> computers;
};

std::unique_ptr<Session> session;

// A new session with the window as it opens: at load, and once Quit has
// ended the last (a page cannot close itself).
void open_session()
{
    session = std::make_unique<Session>();
}

game::Game& current()
{
    if (!session)
        open_session();
    return session->game;
}

game::Side side_of(int side)
{
    return side == 0 ? game::Side::green : game::Side::red;
}

int apply_shot(int side, const std::string& angle, const std::string& velocity)
{
    return static_cast<int>(current().apply(game::ShotFired{side_of(side), angle, velocity}));
}

int new_game()
{
    game::Game& game = current();
    return static_cast<int>(game.apply(game::NewGame{game.flight_step()}));
}

int type_score(int side, const std::string& text)
{
    return static_cast<int>(current().apply(game::ScoreTyped{side_of(side), text}));
}

void box_typed(int control, const std::string& text)
{
    if (!session)
        open_session();
    session->window.typed(static_cast<Control>(control), text);
}

// The computer plays `side` at `skill` from now on, its chances from `seed`.
void play_computer(int side, int skill, unsigned seed)
{
    current();
    const int clamped = skill < game::lowest_skill ? game::lowest_skill
        : skill > game::highest_skill             ? game::highest_skill
                                                  : skill;
    session->computers[static_cast<std::size_t>(side != 0)].emplace(side_of(side), clamped, seed);
}

// What the computer playing `side` types now: {angle, velocity}, or null
// where it does not play that side.
emscripten::val computer_choice(int side)
{
    current();
    std::optional<game::ComputerPlayer>& computer = session->computers[static_cast<std::size_t>(side != 0)];
    if (!computer)
        return emscripten::val::null();
    const game::TypedShot shot = computer->choose(session->game.round());
    emscripten::val choice = emscripten::val::object();
    choice.set("angle", shot.angle);
    choice.set("velocity", shot.velocity);
    return choice;
}

int waiting() { return static_cast<int>(current().waiting()); }
int turn() { return current().round().turn == game::Side::green ? 0 : 1; }
int round_number() { return current().round().number; }
void step() { current().step(); }
void close_message() { current().close_message(); }
void title_key() { current().on_window_key(); }
void title_click() { current().on_title_click(); }
void show_credits() { current().show_credits(); }
void quit() { current().quit(); }

void append_quoted(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

void append_number(std::string& out, double value)
{
    out += std::to_string(value);
}

// The window's layout as JSON: every control's kind, panel, box in twips,
// text, font and look, a sprite's picture, then the stacking and the Tab
// order. The page
// builds itself from this one table, as the desktop window does.
std::string layout_json()
{
    constexpr std::array kinds{"panel", "text_box", "button", "label", "picture", "ball"};
    constexpr std::array backs{"system", "white", "sky", "none"};
    std::string out = "{\"controls\":[";
    bool first = true;
    for (const game::ControlLayout& c : game::window_layout()) {
        if (!first)
            out += ',';
        first = false;
        out += "{\"id\":" + std::to_string(code(c.control)) + ",\"name\":";
        append_quoted(out, game::object_name(c.control));
        out += ",\"kind\":";
        append_quoted(out, kinds[static_cast<std::size_t>(c.kind)]);
        out += ",\"panel\":" + (c.panel ? std::to_string(code(*c.panel)) : std::string("null"));
        out += ",\"box\":[";
        append_number(out, c.box.left);
        out += ',';
        append_number(out, c.box.top);
        out += ',';
        append_number(out, c.box.width);
        out += ',';
        append_number(out, c.box.height);
        out += "],\"text\":";
        append_quoted(out, c.text);
        out += ",\"font\":{\"face\":";
        append_quoted(out, c.font.face == game::Face::comic ? "comic" : "sans");
        out += ",\"size\":" + std::to_string(c.font.pixel_size);
        out += std::string(",\"bold\":") + (c.font.bold ? "true" : "false");
        out += std::string(",\"underline\":") + (c.font.underline ? "true" : "false") + "}";
        out += ",\"back\":";
        append_quoted(out, backs[static_cast<std::size_t>(c.back)]);
        out += std::string(",\"centred\":") + (c.centred ? "true" : "false");
        out += std::string(",\"bordered\":") + (c.bordered ? "true" : "false");
        out += std::string(",\"shown\":") + (c.shown ? "true" : "false");
        // A sprite's picture file and the one colour of it that is see-through.
        if (const assets::SpritePicture* picture = ui::sprite_picture(c.control)) {
            out += ",\"picture\":";
            append_quoted(out, picture->name);
            out += ",\"transparent\":[" + std::to_string(picture->transparent.red) + ','
                + std::to_string(picture->transparent.green) + ',' + std::to_string(picture->transparent.blue) + ']';
        }
        out += '}';
    }
    const auto append_list = [&](std::string_view name, std::span<const Control> list) {
        out += ",\"";
        out += name;
        out += "\":[";
        for (std::size_t n = 0; n < list.size(); ++n)
            out += (n == 0 ? "" : ",") + std::to_string(code(list[n]));
        out += ']';
    };
    out += ']';
    append_list("stacking", game::stacking_back_to_front());
    append_list("focus", game::focus_order());
    out += '}';
    return out;
}

} // namespace

EMSCRIPTEN_BINDINGS(zwack_pliff)
{
    emscripten::function("core_fingerprint", &game::core_fingerprint);
    emscripten::function("layout_json", &layout_json);
    emscripten::function("open_session", &open_session);
    emscripten::function("apply_shot", &apply_shot);
    emscripten::function("new_game", &new_game);
    emscripten::function("type_score", &type_score);
    emscripten::function("box_typed", &box_typed);
    emscripten::function("play_computer", &play_computer);
    emscripten::function("computer_choice", &computer_choice);
    emscripten::function("waiting", &waiting);
    emscripten::function("turn", &turn);
    emscripten::function("round_number", &round_number);
    emscripten::function("step", &step);
    emscripten::function("close_message", &close_message);
    emscripten::function("title_key", &title_key);
    emscripten::function("title_click", &title_click);
    emscripten::function("show_credits", &show_credits);
    emscripten::function("quit", &quit);
}
