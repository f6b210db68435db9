#pragma once
// The game: a state machine its front end drives. It owns the round being
// played, the shot in progress and the record of where every sprite stands
// (the round's cannons stand where their sprites do), and reaches the
// window, the rounds and the clock only through their interfaces.
//
// How a shot flows. The front end hands a shot in as a value (apply()); the
// game checks it, tells it, and readies the flight with the ball shown. The
// front end's clock then calls step() 250 times a second for as long as
// waiting() says step: each step moves the ball to its next place and
// judges what it struck. After the last comes the explosion, held for 0.3 s
// of the clock, and then the turn passes. A destroyed cannon opens the
// round's box instead; once the front end says it closed (close_message()),
// the game scores, begins the next round and passes its turn.
//
// Between two steps the front end runs the player's own events, as the game
// has no loop of its own: New (a NewGame stamped with flight_step()) ends
// the shot at once, with no crater, turn or point after it; Credits and
// every box hold the shot until they close; Quit ends the program, and the
// game does nothing more; a fire trigger is refused; typing goes into the
// boxes. Nothing the game calls calls back into it.

#include "game/clock.h"
#include "game/flight.h"
#include "game/impact.h"
#include "game/match_event.h"
#include "game/round.h"
#include "game/round_source.h"
#include "game/state.h"
#include "game/window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace game {

// What the game waits for before it can go on.
enum class Waiting : std::uint8_t {
    move,  // a player's move (or the title screen's key): nothing runs
    step,  // the clock's next step of the shot running
    box,   // the player to close the box it opened (close_message())
    ended, // nothing: the program has ended, or the rounds have run out
};

// What became of a move handed to apply().
enum class Applied : std::uint8_t {
    done,
    ended,        // the game has ended
    no_round,     // the title screen: no round to play yet
    not_on_turn,  // a shot of the side whose turn it is not
    shot_running, // a shot while one runs, or New stamped with another step
    box_open,     // any move while a box is open
    not_a_move,   // a round begun: rounds come from the round source
};

class Game {
public:
    Game(Window& window, RoundSource& rounds, Clock& clock);

    // The round being played; before the first, round 0 on no battlefield
    // with the cannons where the window opens with them.
    [[nodiscard]] const Round& round() const { return m_round; }
    [[nodiscard]] const GameState& state() const { return m_state; }
    [[nodiscard]] Waiting waiting() const;

    // Where a sprite stands now, and its size from the window's layout.
    [[nodiscard]] TwipPoint place(Control control) const { return m_places[index(control)]; }
    [[nodiscard]] SpriteBox sprite_box(Control control) const;

    // Told whenever a side's turn begins: a round's first turn and every
    // turn passed. A won round tells twice: its new round's first turn, then
    // the turn the winning shot passes on.
    void set_turn_listener(std::function<void(Side)> listener) { m_turn_listener = std::move(listener); }

    // Told of every event of the match as the game takes it in: a round
    // begun from the round source, a shot fired, New, a score typed (see
    // match_event.h). A round handed to the game by start_round(Round) is
    // no event of the match.
    void set_event_listener(std::function<void(const MatchEvent&)> listener)
    {
        m_event_listener = std::move(listener);
    }
    // The digest of what the next event meets: the round and both scores.
    [[nodiscard]] std::uint64_t digest() const;
    // Where the running shot stands: the step its next step() takes, from
    // 1; its explosion is the step after its flight's last. None between
    // shots.
    [[nodiscard]] std::optional<int> flight_step() const
    {
        return m_shot ? std::optional<int>(m_shot->step) : std::nullopt;
    }

    // A player's move, checked against the rules in this one place:
    // - ShotFired: the side on turn, no shot running, no box open. Its
    //   texts go into its boxes, as the shot reads them.
    // - NewGame: no box open, and stamped with the step of the shot running
    //   (none between shots). Both scores go to "0" and a new round begins.
    // - ScoreTyped: no box open; the score box then holds the text.
    // A move applied is told to the event listener first.
    Applied apply(const MatchEvent& move);

    // The title screen's own events, which begin the first round: a key
    // that produced a character reached the window itself (only the title
    // screen listens to it), or a click on the title or the subtitle.
    void on_window_key();
    void on_title_click();
    // The next step of the shot running: the ball's next place, or the
    // explosion's pause; nothing unless waiting() is step.
    void step();
    // The box the game opened has been closed by its player.
    void close_message();
    // The menu commands that are not moves.
    void show_credits();
    void quit();
    void on_host();
    void on_connect();

    // The match starts over, as two games playing one match over the
    // network begin it: both scores "0", the round count from 0, and a new
    // round from the round source.
    void start_match();
    // A new round from the round source, the scores as they stand: where
    // two games that went apart leave the round they disagree on.
    void start_round();
    // Starts `round` as a round from the source would start, without taking
    // one: where tests hand the game the round to play. The game numbers it
    // itself, one after the round before.
    void start_round(Round round);

private:
    static constexpr std::size_t index(Control c) { return static_cast<std::size_t>(c); }
    // The shot running, as a value: its side, the step it stands at
    // (flight_step()), its flight with the next place waiting, and once it
    // has landed the moment its explosion showed.
    struct Shot {
        Side side = Side::green;
        int step = 0;
        Flight flight;
        std::optional<BallPlace> next;
        std::optional<double> explosion_shown_at;
    };
    enum class Box : std::uint8_t { none, credits, round_end };

    void move(Control control, TwipPoint top_left);
    // Everything a round start shows, from the cleared surface to the
    // starting player's panel.
    void show_round(const Round& round);
    void show_battlefield(const Battlefield& field);
    void choose_starting_side();
    void set_entry_controls_enabled(bool enabled);
    void pass_turn();
    void tell_turn();
    void tell_event(const MatchEvent& event);
    void open_box(Box box, MessageKind kind);

    Applied apply_shot(const ShotFired& shot);
    Applied apply_new(const NewGame& new_game);
    Applied apply_score(const ScoreTyped& score);
    [[nodiscard]] std::optional<Applied> refusal() const;
    void fly_one_step();
    void paint_craters(int count);
    void land();
    void end_shot();
    // The shot is over, whatever ended it.
    void drop_shot();
    // A destroyed cannon: the blast and the round's box; the point and the
    // next round once it closes (finish_round()).
    void end_round(Side loser);
    void finish_round();

    Window& m_window;
    RoundSource& m_rounds;
    Clock& m_clock;
    GameState m_state;
    Round m_round;
    std::array<TwipPoint, control_count> m_places{};
    std::function<void(Side)> m_turn_listener;
    std::function<void(const MatchEvent&)> m_event_listener;
    std::optional<Shot> m_shot;
    Box m_box = Box::none;
    // The side whose cannon the round's box tells of.
    Side m_loser = Side::green;
    bool m_ended = false;
};

// Plays the game on until it waits for a move, as a clock nobody watches
// would, closing no box: for games with no screen, whose window shows no
// box. `between_steps` runs before each step, where a player's events
// would.
void run_unwatched(Game& game, const std::function<void()>& between_steps = {});

} // namespace game
