#pragma once
// The game: the events of the main window and the actions they start. It
// owns the round being played and the record of where every sprite stands
// (the round's cannons stand where their sprites do), and
// reaches the window, the random source and the clock only through their
// interfaces.

#include "game/clock.h"
#include "game/impact.h"
#include "game/match_event.h"
#include "game/random_source.h"
#include "game/round.h"
#include "game/state.h"
#include "game/window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace game {

class Game {
public:
    Game(Window& window, RandomSource& random, Clock& clock);

    // The round being played; before the first, round 0 on no battlefield
    // with the cannons where the window opens with them.
    [[nodiscard]] const Round& round() const { return m_round; }
    [[nodiscard]] const GameState& state() const { return m_state; }

    // Where a sprite stands now, and its size from the window's layout.
    [[nodiscard]] TwipPoint place(Control control) const { return m_places[index(control)]; }
    [[nodiscard]] SpriteBox sprite_box(Control control) const;

    // Told whenever a side's turn begins: a round's first turn and every
    // turn passed. A won round tells twice: its new round's first turn, then
    // the turn the winning shot passes on.
    void set_turn_listener(std::function<void(Side)> listener) { m_turn_listener = std::move(listener); }

    // Told of every event of the match as the game takes it in: a round
    // begun from the random source, a shot fired, New, a score typed (see
    // match_event.h). A round handed to the game is no event of the match.
    void set_event_listener(std::function<void(const MatchEvent&)> listener)
    {
        m_event_listener = std::move(listener);
    }
    // The digest of what the next event meets: the round and both scores.
    [[nodiscard]] std::uint64_t digest() const;
    // Where the running shot stands: its flight's steps count from 1, and
    // its explosion is the step after its last; none between shots.
    [[nodiscard]] std::optional<int> flight_step() const { return m_flight_step; }

    // Events of the main window. Each runs its action to the end; a shot's
    // yields may run other events in between.

    // A key that produced a character reached the window itself.
    void on_window_key();
    // A click on the title or the subtitle.
    void on_title_click();
    // Enter in one of `side`'s two entry boxes.
    void on_enter(Side side);
    // A click on a side's "X" button.
    void on_fire_click(Side side);
    // A player typed into a score box, which now holds `text`.
    void on_score_typed(Side side, std::string_view text);
    // The menu commands.
    void on_new();
    void on_quit();
    void on_credits();
    void on_host();
    void on_connect();

    // The actions.

    // A new round from the random source, reseeded first: a new
    // battlefield, wind and starting player.
    void start_round();
    // Starts `round` as a round drawn would start, without drawing: where
    // tests and replays hand the game the round to play. The game numbers
    // it itself, one after the round before.
    void start_round(Round round);
    // The match starts over, as two games playing one match over the network
    // begin it: both scores "0", the round count from 0, then start_round().
    void start_match();
    // Shows the panel of the round's starting player.
    void choose_starting_side();
    // The six entry controls of both panels.
    void set_entry_controls_enabled(bool enabled);
    // Passes the turn and shows the other player's panel.
    void pass_turn();
    // A whole shot, from the entries to the passing of the turn. A new round
    // started at one of its yields (New) ends it there: the old ball neither
    // strikes, explodes nor passes the new round's turn.
    void fire(Side side);
    // A destroyed cannon: the blast, the message, the point, the next round.
    void end_round(Side loser);

private:
    static constexpr std::size_t index(Control c) { return static_cast<std::size_t>(c); }
    void move(Control control, TwipPoint top_left);
    // Everything a round start shows, from the cleared surface to the
    // starting player's panel.
    void show_round(const Round& round);
    void show_battlefield(const Battlefield& field);
    enum class FlightEnd : std::uint8_t { landed, won_round, round_gone };
    // The flight of a shot fired in round `round`.
    FlightEnd fly(Side side, const Arc& arc, int round);
    // Whether round `round` is still being played.
    [[nodiscard]] bool round_goes_on(int round) const { return m_round.number == round; }
    void paint_craters(int count);
    // False when round `round` ended during the pause.
    bool show_explosion(Side side, int round);
    bool explosion_pause(int round);
    void fire_trigger(Side side);
    void tell_turn();
    void tell_event(const MatchEvent& event);

    Window& m_window;
    RandomSource& m_random;
    Clock& m_clock;
    GameState m_state;
    Round m_round;
    std::array<TwipPoint, control_count> m_places{};
    std::function<void(Side)> m_turn_listener;
    std::function<void(const MatchEvent&)> m_event_listener;
    std::optional<int> m_flight_step;
};

} // namespace game
