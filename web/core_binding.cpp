// The game's core as the web page sees it: a window that forwards every
// call to the page's script (Module.page), a clock on the browser's time,
// and the entry points the script drives the game by. The page owns the
// pixels and the boxes; this file keeps only the texts the game reads back.

#include "game/computer_player.h"
#include "game/core_fingerprint.h"
#include "game/game.h"
#include "game/layout.h"
#include "game/match_replay.h"
#include "game/entry_text.h"
#include "game/round_source.h"
#include "game/shared_match.h"
#include "game/uniform_random.h"
#include "ui/playback_rounds.h"
#include "ui/sprite_picture.h"

#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
// The playback of a record ended; the page asks how with replay_verdict().
EM_JS(void, page_replay_ended, (), { Module.page.replay_ended(); });
// Seconds since local midnight, and seconds on the page's monotonic clock.
EM_JS(double, page_time_of_day, (), {
    const now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
});
EM_JS(double, page_elapsed, (), { return performance.now() / 1000; });
// Network play, the page as the joiner: what its match sends to the host
// (join.js seals it), and the match stopped. Numbers come as doubles, which
// hold every number the wire carries.
EM_JS(void, page_net_propose, (double seen, int kind, const char* angle, int angle_length, const char* velocity,
                                int velocity_length),
      { Module.page.net_propose(seen, kind, UTF8ToString(angle, angle_length), UTF8ToString(velocity, velocity_length)); });
EM_JS(void, page_net_digest, (double number, const char* digest), { Module.page.net_digest(number, UTF8ToString(digest)); });
EM_JS(void, page_net_box_closed, (double number), { Module.page.net_box_closed(number); });
EM_JS(void, page_net_stopped, (int out_of_step, int shot, const char* reason, int length),
      { Module.page.net_stopped(out_of_step !== 0, shot, UTF8ToString(reason, length)); });
// A match joined in its middle has applied every input up to the head it was told.
EM_JS(void, page_net_caught_up, (), { Module.page.net_caught_up(); });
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
        // The rounds caught up with were seen on the host's screen.
        if (m_fast_forward && game::ends_round(kind))
            return false;
        const game::MessageText texts = game::message_text(kind);
        return page_show_message(static_cast<int>(kind), texts.text.data(), static_cast<int>(texts.text.size()),
                                 texts.title.data(), static_cast<int>(texts.title.size()))
            != 0;
    }
    void end_program() override { page_end_program(); }
    void set_fast_forward(bool on) { m_fast_forward = on; }

private:
    static std::size_t index(Control control) { return static_cast<std::size_t>(control); }
    std::array<std::string, game::control_count> m_texts{};
    bool m_fast_forward = false;
};

// The rounds a session's game takes: from the record while one plays back
// in the page, else the session's own.
class SessionRounds final : public game::RoundSource {
public:
    explicit SessionRounds(game::RoundSource& own) : m_own(own) {}
    void play_back(game::RoundSource* playback) { m_playback = playback; }
    // A network match's rounds, dealt by the host.
    void share(game::RoundSource* shared) { m_shared = shared; }
    [[nodiscard]] std::optional<game::RoundDraws> next_round() override
    {
        if (m_playback != nullptr)
            return m_playback->next_round();
        return m_shared != nullptr ? m_shared->next_round() : m_own.next_round();
    }

private:
    game::RoundSource& m_own;
    game::RoundSource* m_playback = nullptr;
    game::RoundSource* m_shared = nullptr;
};

// The browser's clock; while a match is caught up with, every reading of
// the elapsed time leaps a second on, so the explosions' pauses nobody
// watches end at once (as the desktop's catch-up clock does). It never goes back.
class PageClock final : public game::Clock {
public:
    [[nodiscard]] float time_of_day() const override { return static_cast<float>(page_time_of_day()); }
    [[nodiscard]] double elapsed() const override
    {
        if (m_catching_up)
            m_leapt += 1.0;
        return page_elapsed() + m_leapt;
    }
    void set_catching_up(bool on) { m_catching_up = on; }

private:
    mutable double m_leapt = 0.0;
    bool m_catching_up = false;
};

std::string hex16(std::uint64_t value)
{
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string out(16, '0');
    for (std::size_t n = 0; n < 16; ++n)
        out[15 - n] = digits[(value >> (4 * n)) & 15U];
    return out;
}

// What the page's match sends the host; join.js writes the lines.
class PageOutbox final : public game::MatchOutbox {
public:
    // Only a host numbers inputs or calls a proposal stale.
    void send_input(std::int64_t, const game::MatchInput&) override {}
    void send_stale(std::int64_t) override {}
    void send_proposal(std::int64_t seen, const game::MatchInput& input) override
    {
        const auto* shot = std::get_if<game::ShotFired>(&input);
        const std::string angle = shot ? shot->angle : std::string();
        const std::string velocity = shot ? shot->velocity : std::string();
        page_net_propose(static_cast<double>(seen), shot ? 0 : 1, angle.data(), static_cast<int>(angle.size()),
                         velocity.data(), static_cast<int>(velocity.size()));
    }
    void send_digest(std::int64_t number, std::uint64_t digest) override
    {
        page_net_digest(static_cast<double>(number), hex16(digest).c_str());
    }
    void send_box_closed(std::int64_t number) override { page_net_box_closed(static_cast<double>(number)); }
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
    SessionRounds session_rounds{rounds};
    game::Game game{window, session_rounds, clock};
    std::array<std::optional<game::ComputerPlayer>, 2> computers;
    // A network match joined from the page, and every event its game told.
    game::DealtRounds dealt{rounds};
    PageOutbox outbox;
    std::unique_ptr<game::SharedMatch> match;
    std::vector<game::RecordedEvent> told;
    // Applying the inputs up to the host's head without showing them.
    bool catching_up = false;
};

std::unique_ptr<Session> session;
void drop_playback();

// A new session with the window as it opens: at load, and once Quit has
// ended the last (a page cannot close itself).
void open_session()
{
    drop_playback();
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
// Whether a ball of this round has landed yet: its first turn has not.
bool round_has_landing()
{
    const game::Round& round = current().round();
    return round.last_landing_of(game::Side::green).has_value() || round.last_landing_of(game::Side::red).has_value();
}
void step() { current().step(); }
void close_message() { current().close_message(); }
// A network match begins from the host's inputs alone, never from the title screen.
bool match_joined() { return session && session->match && !session->match->detached(); }
void title_key()
{
    if (!match_joined())
        current().on_window_key();
}
void title_click()
{
    if (!match_joined())
        current().on_title_click();
}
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

// --- A recorded match, as the page reads it from a file ---------------------
// The page parses the lines and hands each event in as a plain object
// (record_event); the digests and draws come as their hexadecimal texts so
// that no bit is lost to the script's numbers.

std::vector<game::RecordedEvent> record;

std::uint64_t hex_bits(const std::string& text)
{
    return static_cast<std::uint64_t>(std::stoull(text, nullptr, 16));
}

void clear_record()
{
    drop_playback();
    record.clear();
}

// {event: "round"|"shot"|"new"|"score", side: 0|1, angle, velocity, text,
// flight_step (-1: none), draws: [hex], digest: hex}, checked by the page.
void record_event(const emscripten::val& line)
{
    const std::string kind = line["event"].as<std::string>();
    const game::Side side = side_of(line["side"].isUndefined() ? 0 : line["side"].as<int>());
    game::MatchEvent event;
    if (kind == "round") {
        game::RoundBegun round;
        const emscripten::val draws = line["draws"];
        for (std::size_t n = 0; n < round.draws.size(); ++n)
            round.draws[n] = std::bit_cast<float>(static_cast<std::uint32_t>(hex_bits(draws[n].as<std::string>())));
        event = round;
    } else if (kind == "shot") {
        event = game::ShotFired{side, line["angle"].as<std::string>(), line["velocity"].as<std::string>()};
    } else if (kind == "new") {
        const int step = line["flight_step"].as<int>();
        event = game::NewGame{step < 0 ? std::nullopt : std::optional(step)};
    } else {
        event = game::ScoreTyped{side, line["text"].as<std::string>()};
    }
    record.push_back({std::move(event), hex_bits(line["digest"].as<std::string>())});
}

emscripten::val verdict_value(const game::ReplayVerdict& verdict)
{
    emscripten::val value = emscripten::val::object();
    value.set("checked", static_cast<double>(verdict.events_checked));
    value.set("difference_at", verdict.first_difference ? static_cast<double>(*verdict.first_difference) : -1.0);
    value.set("difference", verdict.difference);
    return value;
}

// The record played again with no screen, at full speed, as --verify does.
emscripten::val verify_record()
{
    return verdict_value(game::replay_match(record));
}

// The record played back in the session's window, checked event by event
// as the game emits them; the page types and fires, as a person would.
struct Playback {
    explicit Playback(game::RoundSource& afterwards) : rounds(record, afterwards) {}
    ui::PlaybackRounds rounds;
    std::size_t checked = 0;
    bool playing = true;
    bool taking_new = false;
    game::ReplayVerdict verdict;
};

std::unique_ptr<Playback> playback;

void drop_playback()
{
    if (!playback)
        return;
    if (session) {
        session->session_rounds.play_back(nullptr);
        session->game.set_event_listener({});
    }
    playback.reset();
}

void end_playback(std::optional<std::size_t> event, std::string what)
{
    if (!playback || !playback->playing)
        return;
    playback->playing = false;
    playback->rounds.stop();
    playback->verdict = {playback->checked, event, std::move(what)};
    page_replay_ended();
}

bool replay_rounds_failed()
{
    if (!playback || !playback->playing)
        return false;
    const auto failure = playback->rounds.take_failure();
    if (!failure)
        return false;
    if (failure->difference)
        end_playback(failure->difference->event, failure->difference->what);
    else
        end_playback(std::nullopt, {});
    return true;
}

void check_played(const game::MatchEvent& event)
{
    if (!playback || !playback->playing || replay_rounds_failed())
        return;
    const std::size_t n = playback->checked;
    if (std::holds_alternative<game::NewGame>(event) && !playback->taking_new) {
        end_playback(n, "New from the menu: the playback stops here");
        return;
    }
    if (auto difference = game::differs_from_record(record, n, event, session->game.digest())) {
        end_playback(difference->event, std::move(difference->what));
        return;
    }
    ++playback->checked;
    if (playback->checked == record.size())
        end_playback(std::nullopt, {});
}

void start_playback()
{
    current();
    drop_playback();
    playback = std::make_unique<Playback>(session->rounds);
    session->session_rounds.play_back(&playback->rounds);
    session->game.set_event_listener([](const game::MatchEvent& event) { check_played(event); });
}

bool replay_playing() { return playback && playback->playing; }
int replay_next() { return playback ? static_cast<int>(playback->rounds.next_event()) : 0; }
int record_size() { return static_cast<int>(record.size()); }
int replay_checked() { return playback ? static_cast<int>(playback->checked) : 0; }
bool round_started() { return current().state().round_started; }

void replay_advance()
{
    if (playback)
        ++playback->rounds.next_event();
}

void replay_stop_at(int event, const std::string& what)
{
    end_playback(static_cast<std::size_t>(event), what);
}

void replay_finish() { end_playback(std::nullopt, {}); }

// The record's event `n`: {event, side, angle, velocity, text, flight_step}.
emscripten::val recorded_event(int n)
{
    emscripten::val value = emscripten::val::object();
    const game::MatchEvent& event = record.at(static_cast<std::size_t>(n)).event;
    constexpr std::array names{"round", "shot", "new", "score"};
    value.set("event", std::string(names[event.index()]));
    if (const auto* shot = std::get_if<game::ShotFired>(&event)) {
        value.set("side", shot->side == game::Side::green ? 0 : 1);
        value.set("angle", shot->angle);
        value.set("velocity", shot->velocity);
    } else if (const auto* new_game = std::get_if<game::NewGame>(&event)) {
        value.set("flight_step", new_game->flight_step ? *new_game->flight_step : -1);
    } else if (const auto* score = std::get_if<game::ScoreTyped>(&event)) {
        value.set("side", score->side == game::Side::green ? 0 : 1);
        value.set("text", score->text);
    }
    return value;
}

// The playback's own New, as the menu's command runs it.
void replay_take_new()
{
    if (!playback)
        return;
    playback->taking_new = true;
    game::Game& game = current();
    (void)game.apply(game::NewGame{game.flight_step()});
    playback->taking_new = false;
}

// Before each step of a shot: the record's New, if it came at this step.
bool replay_new_in_flight()
{
    if (!replay_playing())
        return false;
    const std::size_t next = playback->rounds.next_event();
    if (next >= record.size())
        return false;
    const auto* new_game = std::get_if<game::NewGame>(&record[next].event);
    if (new_game == nullptr || !new_game->flight_step || new_game->flight_step != current().flight_step())
        return false;
    replay_advance();
    replay_take_new();
    return true;
}

emscripten::val replay_verdict()
{
    return playback ? verdict_value(playback->verdict) : emscripten::val::null();
}

// --- Network play: the page joins a hosting game's match as red -----------
// join.js pairs and seals; the match's messages come in here as the objects
// of their JSON lines, read as net/wire_codec.cpp reads them, and what the
// match sends goes back out through PageOutbox.

// Numbers travel as JSON numbers, so only those a double holds exactly.
constexpr double wire_int_limit = 9007199254740992.0; // 2^53

bool is_string(const emscripten::val& value) { return value.isString(); }

bool is_object(const emscripten::val& value)
{
    return !value.isNull() && !value.isUndefined() && value.typeOf().as<std::string>() == "object"
        && !emscripten::val::global("Array").call<bool>("isArray", value);
}

bool has(const emscripten::val& object, const char* name)
{
    return object.call<bool>("hasOwnProperty", std::string(name));
}

// A whole number from 0 below 2^53, or why not.
std::optional<std::int64_t> wire_number(const emscripten::val& object, const char* name, std::string& error)
{
    const emscripten::val value = object[name];
    const double n = value.isNumber() ? value.as<double>() : -1;
    if (!(n >= 0 && n < wire_int_limit && std::floor(n) == n)) {
        error = std::string(name) + " is not a whole number from 0 to 9007199254740991";
        return std::nullopt;
    }
    return static_cast<std::int64_t>(n);
}

bool is_hex(const std::string& text, std::size_t digits, bool upper_too)
{
    if (text.size() != digits)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (upper_too && c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// A box's text, no longer than a box holds (in UTF-16 units, as the
// desktop's strings count).
std::optional<std::string> box_text(const emscripten::val& value)
{
    constexpr double max_box_text = 32767;
    if (!value.isString() || value["length"].as<double>() > max_box_text)
        return std::nullopt;
    return value.as<std::string>();
}

// The input of a numbered message, or why not.
std::optional<game::MatchInput> wire_input(const emscripten::val& value, std::string& error)
{
    if (!is_object(value)) {
        error = "an input is a JSON object";
        return std::nullopt;
    }
    const emscripten::val kind = value["event"];
    const std::string name = is_string(kind) ? kind.as<std::string>() : std::string();
    if (name == "begin")
        return game::MatchBegins{};
    if (name == "score") {
        error = "a score is not an input";
        return std::nullopt;
    }
    if (name == "new") {
        if (has(value, "flight_step")) {
            error = "New is never sent during a flight";
            return std::nullopt;
        }
        return game::NewGame{};
    }
    if (name == "round") {
        const emscripten::val draws = value["draws"];
        const bool listed = emscripten::val::global("Array").call<bool>("isArray", draws);
        if (!listed || draws["length"].as<std::size_t>() != game::round_draw_count) {
            error = "a round needs " + std::to_string(game::round_draw_count) + " draws";
            return std::nullopt;
        }
        game::RoundDealt round;
        for (std::size_t n = 0; n < round.draws.size(); ++n) {
            const emscripten::val draw = draws[n];
            const std::string digits = is_string(draw) ? draw.as<std::string>() : std::string();
            const float r = is_hex(digits, 8, true)
                ? std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16)))
                : -1.0F;
            if (!(r >= 0 && r < 1)) {
                error = "draw " + std::to_string(n + 1) + " is not the bits of a value in [0, 1)";
                return std::nullopt;
            }
            round.draws[n] = r;
        }
        return round;
    }
    if (name == "shot") {
        const emscripten::val side = value["side"];
        const std::string side_name = is_string(side) ? side.as<std::string>() : std::string();
        auto angle = box_text(value["angle"]);
        auto velocity = box_text(value["velocity"]);
        if ((side_name != "green" && side_name != "red") || !angle || !velocity) {
            error = "a shot needs a side (green or red) and its angle and velocity texts, each at most 32767 "
                    "characters";
            return std::nullopt;
        }
        constexpr std::size_t most = game::max_shared_entry_text;
        if (game::entry_characters(*angle) > most || game::entry_characters(*velocity) > most) {
            error = "a shot's angle and velocity are at most " + std::to_string(most) + " characters each";
            return std::nullopt;
        }
        return game::ShotFired{side_name == "green" ? game::Side::green : game::Side::red, std::move(*angle),
                               std::move(*velocity)};
    }
    error = "no input the game sends (begin, round, shot or new)";
    return std::nullopt;
}

bool net_playing() { return match_joined(); }

// The host has started the match: the page's game plays it from here, its
// rounds dealt by the host.
void net_begin()
{
    current();
    drop_playback();
    Session& s = *session;
    s.session_rounds.share(&s.dealt);
    s.told.clear();
    s.catching_up = false;
    s.window.set_fast_forward(false);
    s.clock.set_catching_up(false);
    s.match = std::make_unique<game::SharedMatch>(game::MatchRole::joiner, s.game, s.dealt, s.outbox,
                                                  [] { return false; });
    s.match->set_stop_listener([](const game::MatchStopped& why) {
        const bool out_of_step = why.why == game::MatchStopped::Why::out_of_step;
        page_net_stopped(out_of_step ? 1 : 0, why.shot, why.reason.data(), static_cast<int>(why.reason.size()));
    });
    s.game.set_event_listener([](const game::MatchEvent& event) {
        session->told.push_back({event, session->game.digest()});
    });
}

// One sealed message from the host, as its JSON object: "" once taken, or
// why the line is refused (the link then fails with it).
std::string net_receive(const emscripten::val& message)
{
    if (!net_playing())
        return {};
    game::SharedMatch& match = *session->match;
    std::string error;
    const emscripten::val kind = message["m"];
    const std::string name = is_string(kind) ? kind.as<std::string>() : std::string();
    if (name == "input" || name == "propose") {
        const auto number = wire_number(message, name == "input" ? "n" : "seen", error);
        const auto input = number ? wire_input(message["input"], error) : std::nullopt;
        if (!input)
            return name + ": " + error;
        if (name == "input")
            match.receive_input(*number, *input);
        else
            match.receive_proposal(*number, *input);
    } else if (name == "stale") {
        const auto seen = wire_number(message, "seen", error);
        if (!seen)
            return name + ": " + error;
        match.receive_stale(*seen);
    } else if (name == "digest") {
        const auto number = wire_number(message, "n", error);
        const emscripten::val digest = message["digest"];
        const std::string digits = is_string(digest) ? digest.as<std::string>() : std::string();
        if (!number)
            return name + ": " + error;
        if (!is_hex(digits, 16, false))
            return name + ": digest is not 16 lower-case hexadecimal digits";
        match.receive_digest(*number, std::stoull(digits, nullptr, 16));
    } else if (name == "closed") {
        const auto number = wire_number(message, "n", error);
        if (!number)
            return name + ": " + error;
        match.receive_box_closed(*number);
    }
    return {};
}

// The person's shot on red's panel, or New: a game::LocalMove.
int net_shot(int side, const std::string& angle, const std::string& velocity)
{
    return static_cast<int>(session->match->local_shot(game::ShotFired{side_of(side), angle, velocity}));
}
int net_new() { return static_cast<int>(session->match->local_new()); }

// After every step, every box closed and every message: what waits applies
// as far as the game is idle.
void net_pump()
{
    if (session && session->match)
        session->match->pump();
}

// The host has gone: what was numbered still applies, and the page plays on
// at its own keyboard.
void net_detach()
{
    if (session && session->match)
        session->match->detach();
}

bool net_may_fire() { return !net_playing() || session->match->may_fire_now(); }

// Inputs received so far: where a page that lost its link asks the host to go on from.
double net_inputs() { return session && session->match ? static_cast<double>(session->match->inputs()) : 0.0; }

// The link is lost (paused: the person's moves wait, what was numbered
// still applies) or back; back, the digests not yet answered go again.
void net_pause(bool paused)
{
    if (!net_playing())
        return;
    session->match->set_paused(paused);
    if (!paused)
        session->match->resend_digests();
}

void end_catch_up()
{
    session->catching_up = false;
    session->window.set_fast_forward(false);
    session->clock.set_catching_up(false);
}

void caught_up()
{
    end_catch_up();
    page_net_caught_up();
}

// Joined in the middle of the match (a page reloaded, a joiner far
// behind): the inputs up to `head` apply without flights, pauses or round
// boxes shown, through net_run(), and the page is told once they have.
void net_catch_up(double head)
{
    if (!net_playing())
        return;
    Session& s = *session;
    s.catching_up = true;
    s.window.set_fast_forward(true);
    s.clock.set_catching_up(true);
    s.match->catch_up_to(static_cast<std::int64_t>(head), [] { caught_up(); });
}

// A match stopped or left no longer catches up: what came plays as it comes.
bool net_catching_up()
{
    if (!session || !session->catching_up)
        return false;
    if (!net_playing() || session->match->stopped()) {
        end_catch_up();
        return false;
    }
    return true;
}

// Catching up: applies what has come and runs its shots to their ends for
// at most `budget` milliseconds, so the tab stays responsive; true when
// time ran out with more to do (the page calls again), false once nothing
// that has come is left to apply.
bool net_run(double budget)
{
    if (!net_catching_up())
        return false;
    Session& s = *session;
    const double until = page_elapsed() + budget / 1000.0;
    constexpr int steps_between_looks = 256;
    int steps = 0;
    while (net_catching_up()) {
        s.match->pump();
        if (s.game.waiting() != game::Waiting::step)
            return false;
        while (s.game.waiting() == game::Waiting::step && steps < steps_between_looks) {
            s.game.step();
            ++steps;
        }
        if (steps >= steps_between_looks) {
            steps = 0;
            if (page_elapsed() >= until)
                return true;
        }
    }
    return false;
}

// Every event the page's game told in the match, as the lines of a match
// file hold them: {event, side, angle, velocity, draws, flight_step, text, digest}.
emscripten::val net_told()
{
    emscripten::val out = emscripten::val::array();
    if (!session)
        return out;
    const auto side_name = [](game::Side side) { return std::string(side == game::Side::green ? "green" : "red"); };
    for (const game::RecordedEvent& recorded : session->told) {
        emscripten::val line = emscripten::val::object();
        if (const auto* round = std::get_if<game::RoundBegun>(&recorded.event)) {
            emscripten::val draws = emscripten::val::array();
            for (const float draw : round->draws)
                draws.call<void>("push", hex16(std::bit_cast<std::uint32_t>(draw)).substr(8));
            line.set("event", std::string("round"));
            line.set("draws", draws);
        } else if (const auto* shot = std::get_if<game::ShotFired>(&recorded.event)) {
            line.set("event", std::string("shot"));
            line.set("side", side_name(shot->side));
            line.set("angle", shot->angle);
            line.set("velocity", shot->velocity);
        } else if (const auto* new_game = std::get_if<game::NewGame>(&recorded.event)) {
            line.set("event", std::string("new"));
            if (new_game->flight_step)
                line.set("flight_step", *new_game->flight_step);
        } else if (const auto* score = std::get_if<game::ScoreTyped>(&recorded.event)) {
            line.set("event", std::string("score"));
            line.set("side", side_name(score->side));
            line.set("text", score->text);
        }
        line.set("digest", hex16(recorded.digest));
        out.call<void>("push", line);
    }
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
    emscripten::function("round_has_landing", &round_has_landing);
    emscripten::function("step", &step);
    emscripten::function("close_message", &close_message);
    emscripten::function("title_key", &title_key);
    emscripten::function("title_click", &title_click);
    emscripten::function("show_credits", &show_credits);
    emscripten::function("quit", &quit);
    emscripten::function("clear_record", &clear_record);
    emscripten::function("record_event", &record_event);
    emscripten::function("record_size", &record_size);
    emscripten::function("verify_record", &verify_record);
    emscripten::function("start_playback", &start_playback);
    emscripten::function("replay_playing", &replay_playing);
    emscripten::function("replay_next", &replay_next);
    emscripten::function("replay_checked", &replay_checked);
    emscripten::function("replay_advance", &replay_advance);
    emscripten::function("replay_stop_at", &replay_stop_at);
    emscripten::function("replay_finish", &replay_finish);
    emscripten::function("replay_rounds_failed", &replay_rounds_failed);
    emscripten::function("recorded_event", &recorded_event);
    emscripten::function("replay_take_new", &replay_take_new);
    emscripten::function("replay_new_in_flight", &replay_new_in_flight);
    emscripten::function("replay_verdict", &replay_verdict);
    emscripten::function("round_started", &round_started);
    emscripten::function("net_begin", &net_begin);
    emscripten::function("net_receive", &net_receive);
    emscripten::function("net_shot", &net_shot);
    emscripten::function("net_new", &net_new);
    emscripten::function("net_pump", &net_pump);
    emscripten::function("net_detach", &net_detach);
    emscripten::function("net_playing", &net_playing);
    emscripten::function("net_may_fire", &net_may_fire);
    emscripten::function("net_inputs", &net_inputs);
    emscripten::function("net_pause", &net_pause);
    emscripten::function("net_catch_up", &net_catch_up);
    emscripten::function("net_catching_up", &net_catching_up);
    emscripten::function("net_run", &net_run);
    emscripten::function("net_told", &net_told);
}
