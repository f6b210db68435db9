// The game never runs inside itself: a whole match, with New in mid-flight,
// Credits, a score typed, a fire trigger refused and a round won with its
// box held open and then closed, played through a window that marks where
// every call begins and ends. Every window call returns before the next
// begins, comes from inside a call the front end made to the game, and no
// call to the game begins while another, or a window call, is still open.

#include "fake_clock.h"
#include "memory_window.h"
#include "scripted_random.h"
#include "test_round.h"

#include "game/game.h"
#include "game/round_source.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game {
namespace {

// Where every call begins (">name") and ends ("<name"), window and game alike.
struct CallLog {
    std::vector<std::string> marks;
    int game_depth = 0;
    int window_depth = 0;
};

// The in-memory window, each call marked as it begins and ends.
class MarkingWindow final : public Window {
public:
    MarkingWindow(test::MemoryWindow& inner, CallLog& log) : m_inner(inner), m_log(log) {}

    void set_persistent_drawing(bool on) override { mark("persistent_drawing", [&] { m_inner.set_persistent_drawing(on); }); }
    void clear_surface() override { mark("clear_surface", [&] { m_inner.clear_surface(); }); }
    void fill_box(TwipPoint corner1, TwipPoint corner2, Colour colour) override
    {
        mark("fill_box", [&] { m_inner.fill_box(corner1, corner2, colour); });
    }
    void fill_disc(TwipPoint centre, float radius, Colour colour) override
    {
        mark("fill_disc", [&] { m_inner.fill_disc(centre, radius, colour); });
    }
    void set_visible(Control control, bool shown) override { mark("set_visible", [&] { m_inner.set_visible(control, shown); }); }
    void move(Control control, TwipPoint top_left) override { mark("move", [&] { m_inner.move(control, top_left); }); }
    [[nodiscard]] std::string text(Control control) const override
    {
        std::string out;
        mark("text", [&] { out = m_inner.text(control); });
        return out;
    }
    void set_text(Control control, std::string_view text) override { mark("set_text", [&] { m_inner.set_text(control, text); }); }
    void set_enabled(Control control, bool enabled) override
    {
        mark("set_enabled", [&] { m_inner.set_enabled(control, enabled); });
    }
    void set_focus(Control control) override { mark("set_focus", [&] { m_inner.set_focus(control); }); }
    [[nodiscard]] bool show_message(MessageKind kind) override
    {
        bool open = false;
        mark("show_message", [&] { open = m_inner.show_message(kind); });
        return open;
    }
    void end_program() override { mark("end_program", [&] { m_inner.end_program(); }); }

private:
    void mark(const char* name, const std::function<void()>& call) const
    {
        if (m_log.window_depth != 0)
            ADD_FAILURE() << name << " begins inside another window call";
        if (m_log.game_depth != 1)
            ADD_FAILURE() << name << " begins outside a call to the game";
        m_log.marks.push_back(std::string(">") + name);
        ++m_log.window_depth;
        call();
        --m_log.window_depth;
        m_log.marks.push_back(std::string("<") + name);
    }

    test::MemoryWindow& m_inner;
    CallLog& m_log;
};

struct MarkedGame {
    MarkedGame()
    {
        memory.keep_boxes_open = true;
        memory.logging = false;
        clock.set_step_per_reading(0.05);
        game.set_event_listener([this](const MatchEvent& event) { events.push_back(event); });
    }

    // The front end calls the game: never inside another call.
    template <class Call>
    auto call(const char* name, Call&& body)
    {
        if (log.game_depth != 0 || log.window_depth != 0)
            ADD_FAILURE() << name << " called inside another call";
        log.marks.push_back(std::string(">game.") + name);
        ++log.game_depth;
        struct Leave {
            CallLog& log;
            const char* name;
            ~Leave()
            {
                --log.game_depth;
                log.marks.push_back(std::string("<game.") + name);
            }
        } leave{log, name};
        return body();
    }

    // The front end's clock: the player's events, then the step, while the
    // game waits for one; a box is closed `ticks_with_box_open` steps later.
    void play(const std::function<void()>& between_steps = {})
    {
        for (;;) {
            const Waiting now = call("waiting", [&] { return game.waiting(); });
            if (now == Waiting::box) {
                for (int tick = 0; tick < 3; ++tick)
                    call("step", [&] { game.step(); });
                call("close_message", [&] { game.close_message(); });
                continue;
            }
            if (now != Waiting::step)
                return;
            if (between_steps)
                between_steps();
            call("step", [&] { game.step(); });
        }
    }

    Applied fire(Side side, const char* angle, const char* velocity, const std::function<void()>& between_steps = {})
    {
        const Applied applied = call("apply", [&] { return game.apply(ShotFired{side, angle, velocity}); });
        play(between_steps);
        return applied;
    }

    CallLog log;
    test::MemoryWindow memory;
    MarkingWindow window{memory, log};
    test::ScriptedRandom random{0.5f};
    test::FakeClock clock;
    RandomRounds rounds{random, clock};
    Game game{window, rounds, clock};
    std::vector<MatchEvent> events;
};

TEST(OneCallAtATime, AWholeMatchNeverRunsTheGameInsideItself)
{
    MarkedGame m;
    // Every round on the battlefield of every draw 0.5; the first green's.
    std::vector<float> draws(battlefield_draw_count, 0.5f);
    draws.push_back(test::starting_draw(Side::green));
    m.random.set_script(draws);
    m.call("on_title_click", [&] { m.game.on_title_click(); });
    ASSERT_EQ(m.game.round().turn, Side::green);

    // New in mid-flight; the new round is red's (the draw 0.5).
    int steps = 0;
    EXPECT_EQ(m.fire(Side::green, "20", "30",
                     [&] {
                         if (++steps == 40) {
                             EXPECT_EQ(m.call("apply", [&] { return m.game.apply(NewGame{m.game.flight_step()}); }),
                                       Applied::done);
                         }
                     }),
              Applied::done);
    ASSERT_EQ(m.game.round().number, 2);
    ASSERT_EQ(m.game.round().turn, Side::red);

    // Red's short shot with Credits held open, a score typed and a trigger
    // refused between its steps.
    steps = 0;
    EXPECT_EQ(m.fire(Side::red, "30", "35",
                     [&] {
                         ++steps;
                         if (steps == 2)
                             m.call("show_credits", [&] { m.game.show_credits(); });
                         if (steps == 3) {
                             m.memory.type(Control::red_score, "4");
                             m.call("apply", [&] { return m.game.apply(ScoreTyped{Side::red, "4"}); });
                         }
                         if (steps == 4) {
                             EXPECT_EQ(m.call("apply",
                                              [&] { return m.game.apply(ShotFired{Side::green, "45", "57"}); }),
                                       Applied::shot_running);
                         }
                     }),
              Applied::done);

    // Green's 45 / 57 destroys the red cannon; its box is held open a while.
    EXPECT_EQ(m.fire(Side::green, "45", "57"), Applied::done);
    EXPECT_EQ(m.memory.text(Control::green_score), "1");
    EXPECT_EQ(m.memory.text(Control::red_score), "4");
    EXPECT_EQ(m.game.round().number, 3);
    // Credits between shots, held open and closed.
    m.call("show_credits", [&] { m.game.show_credits(); });
    m.play();
    m.call("quit", [&] { m.game.quit(); });
    EXPECT_EQ(m.game.waiting(), Waiting::ended);

    // The match did what it is for.
    std::size_t news_in_flight = 0;
    std::size_t scores = 0;
    for (const MatchEvent& event : m.events) {
        if (const auto* n = std::get_if<NewGame>(&event))
            news_in_flight += n->flight_step.has_value();
        scores += std::holds_alternative<ScoreTyped>(event);
    }
    EXPECT_EQ(news_in_flight, 1u);
    EXPECT_EQ(scores, 1u);
    std::size_t boxes = 0;
    for (const std::string& mark : m.log.marks)
        boxes += mark == ">show_message";
    EXPECT_EQ(boxes, 3u) << "Credits twice and the round's box";

    // Strictly in turn: a window call ends before the next begins, and a
    // game call holds only whole window calls.
    const std::vector<std::string>& marks = m.log.marks;
    ASSERT_FALSE(marks.empty());
    bool in_game = false;
    std::string open_window;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "mark " << k << ": " << marks[k]);
        const std::string& mark = marks[k];
        const bool begins = mark[0] == '>';
        const bool of_game = mark.compare(1, 5, "game.") == 0;
        if (of_game) {
            ASSERT_EQ(begins, !in_game);
            ASSERT_TRUE(open_window.empty());
            in_game = begins;
        } else if (begins) {
            ASSERT_TRUE(in_game);
            ASSERT_TRUE(open_window.empty());
            open_window = mark.substr(1);
        } else {
            ASSERT_EQ(open_window, mark.substr(1));
            open_window.clear();
        }
    }
    EXPECT_FALSE(in_game);
    EXPECT_TRUE(open_window.empty());
}

} // namespace
} // namespace game
