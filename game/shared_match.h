#pragma once
// One match played by two games, each at its own keyboard: the order both
// apply its inputs in, and the check that they stay in step.
//
// One game, the host, numbers every input as it applies it: its own player's
// shots and New, the other's proposals, and the draws of each round. A
// round's draws are drawn fresh from the host's random source, reseeded from
// its clock as a game at one keyboard reseeds it, and dealt just before the
// first move of the round before (the match's beginning for the first
// round): whatever ends a round finds the next one's draws fed on both
// games, so neither waits for the other's round box to begin it. The
// joiner applies the inputs in the host's order, its own shot too only once
// the host has numbered it. A proposal made before a move its maker had not
// seen (a shot, New) is dropped (the maker is told), and one the rules
// forbid breaks the match. Each game applies an input only while it is idle:
// no flight running, no message box open. After beginning the match, a shot
// or New both games compare their digests; a difference stops the match.
//
// A round won shows its box on both screens; the first shot after it waits
// until both players have closed theirs. Each game tells the other when its
// own box of a round has closed (at once when it shows none, catching up).
//
// Nothing here touches a socket or a window's widgets: the link carries what
// the match sends, and hands in what arrives.

#include "game/controls.h"
#include "game/game.h"
#include "game/round_source.h"
#include "game/match_input.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game {

enum class MatchRole : std::uint8_t { host, joiner };

// The host plays green, the joiner red.
[[nodiscard]] constexpr Side side_of(MatchRole role) { return role == MatchRole::host ? Side::green : Side::red; }

// The longest angle or velocity text that crosses to the other game, in
// characters as entry_characters (game/entry_text.h) counts them.
inline constexpr std::size_t max_shared_entry_text = 64;

// What the match sends to the other game.
class MatchOutbox {
public:
    virtual ~MatchOutbox() = default;
    // Host: input `number`, counted from 0.
    virtual void send_input(std::int64_t number, const MatchInput& input) = 0;
    // Joiner: a shot or New for the host to number, made after `seen` inputs.
    virtual void send_proposal(std::int64_t seen, const MatchInput& input) = 0;
    // Host: the proposal made after `seen` inputs came too late and was dropped.
    virtual void send_stale(std::int64_t seen) = 0;
    virtual void send_digest(std::int64_t number, std::uint64_t digest) = 0;
    // Both: this game's player has closed the box of the round that input
    // `number` (the shot that destroyed a cannon) ended.
    virtual void send_box_closed(std::int64_t number) = 0;
};

// Why the match stopped: the games differ after a shot (counted from 1 in
// the match, 0 before the first), or the other game broke a rule.
struct MatchStopped {
    enum class Why : std::uint8_t { out_of_step, broken_rule };
    Why why = Why::broken_rule;
    int shot = 0;
    std::string reason;
};

// What became of a shot or New the local player asked for.
enum class LocalMove : std::uint8_t {
    taken,       // applied (host) or sent to be numbered (joiner)
    not_yours,   // the other game's side, or not its turn
    too_long,    // an entry text longer than max_shared_entry_text
    waiting,     // paused, or still waiting for an earlier move or input
    held,        // a shot kept until the other player has closed the round's
                 // box (may_fire_now()), then fired as taken
};

// Joiner: inputs received and not yet applied, beyond the catch-up still
// owed (catch_up_to), that it holds at most; more breaks the match.
inline constexpr std::size_t max_waiting_inputs = 256;

class SharedMatch {
public:
    // `game` takes its rounds from `rounds`; `busy` says whether the
    // window has a box of its own open, besides the game's. The match does
    // nothing until begin() (host) or the first inputs (joiner).
    SharedMatch(MatchRole role, Game& game, DealtRounds& rounds, MatchOutbox& outbox, std::function<bool()> busy);
    ~SharedMatch();
    SharedMatch(const SharedMatch&) = delete;
    SharedMatch& operator=(const SharedMatch&) = delete;

    [[nodiscard]] MatchRole role() const { return m_role; }
    [[nodiscard]] Side local_side() const { return side_of(m_role); }

    // Host: deals the first round and begins the match.
    void begin();

    // The local player fired on `shot.side`'s panel, with these texts in its boxes.
    LocalMove local_shot(ShotFired shot);
    // The local player chose New.
    LocalMove local_new();

    // Joiner: input `number` from the host; more than max_waiting_inputs
    // still to apply beyond the catch-up owed break the match.
    void receive_input(std::int64_t number, const MatchInput& input);
    // Host: the joiner's proposal, made after `seen` inputs. A second
    // while one waits to be numbered breaks the match.
    void receive_proposal(std::int64_t seen, const MatchInput& input);
    // Joiner: the host dropped the proposal made after `seen` inputs.
    void receive_stale(std::int64_t seen);
    void receive_digest(std::int64_t number, std::uint64_t digest);
    // The other player has closed the box of the round that input `number`
    // ended (see MatchOutbox::send_box_closed).
    void receive_box_closed(std::int64_t number);

    // Whether a shot of the local player's may go now: not paused, and the
    // other player has closed the box of every round this game has seen
    // end (always, once detached or stopped). The computer at either
    // keyboard holds its Enter while not; a person's Enter in the box's
    // wait is held (LocalMove::held), in a pause refused.
    [[nodiscard]] bool may_fire_now() const;
    // Shots of both sides applied in the round being played: where the
    // computer gives a round up with New, as the demo does.
    [[nodiscard]] int shots_in_round() const;

    // Applies what waits, as far as the game is idle, and finishes the
    // shot applied once it has ended. Call it whenever the game may have
    // become idle: after every window event and every step, after a box
    // closes.
    void pump();

    // While paused the local player's moves are refused (waiting) and never
    // kept; inputs already numbered still apply, and a shot held for the
    // round box before the pause stays held. Pausing, the host drops the
    // joiner's proposal waiting, which the joiner sends again; resuming,
    // each game tells again which round box it closed last, then the joiner
    // sends again the move it has had no answer for.
    void set_paused(bool paused);
    [[nodiscard]] bool paused() const { return m_paused; }
    // The other game has gone: nothing more is sent or expected, what was
    // numbered still applies, and the game goes on at its own keyboard.
    void detach();
    [[nodiscard]] bool detached() const { return m_detached; }

    // Inputs numbered so far (host) or received (joiner).
    [[nodiscard]] std::int64_t inputs() const { return static_cast<std::int64_t>(m_count); }
    // The inputs from `from` on: for a joiner resuming there, or the match
    // written down; none when `from` is past the inputs so far.
    [[nodiscard]] std::optional<std::vector<MatchInput>> inputs_from(std::int64_t from) const;
    // Joiner, far behind: told once it has applied the inputs up to `head`
    // (at once when it has).
    void catch_up_to(std::int64_t head, std::function<void()> caught_up);
    // Joiner, resuming: the digests it sent and has not seen answered.
    void resend_digests();

    // Told once, when the match stops.
    void set_stop_listener(std::function<void(const MatchStopped&)> listener) { m_stopped = std::move(listener); }
    [[nodiscard]] bool stopped() const { return m_stop.has_value(); }

private:
    struct Pending {
        std::int64_t seen = 0;
        MatchInput input;
        bool local = false;
    };
    [[nodiscard]] bool idle() const;
    [[nodiscard]] bool waiting_for_answer() const { return m_role == MatchRole::joiner && m_proposed.has_value(); }
    // Joiner: numbered inputs received and still to apply.
    [[nodiscard]] bool behind() const { return m_role == MatchRole::joiner && !m_pending.empty(); }
    [[nodiscard]] bool boxes_closed() const { return m_their_closed >= m_round_end; }
    // Fires the shot held for the round box, once it may go and still can.
    void release_held();
    // Host: numbers the next round's draws unless they are waiting already.
    void deal_next_round();
    [[nodiscard]] std::optional<std::string> rule_broken(const MatchInput& input) const;
    LocalMove move(MatchInput input);
    // Host: numbers `input`, sends it and applies it.
    void deal(const MatchInput& input);
    void apply_waiting();
    void take_proposal(const Pending& pending);
    void apply(std::int64_t number, const MatchInput& input);
    void apply_input(std::int64_t number, const MatchInput& input);
    // Once the game is idle again after the shot of input `number`: the
    // round it ended, the digest.
    void finish_shot();
    void after_input(std::int64_t number);
    void send_own_digest(std::int64_t number);
    void check_digest(std::int64_t number);
    void stop(MatchStopped stopped);

    MatchRole m_role;
    Game& m_game;
    DealtRounds& m_rounds;
    MatchOutbox& m_outbox;
    std::function<bool()> m_busy;
    std::function<void(const MatchStopped&)> m_stopped;

    std::size_t m_count = 0;
    // Every input numbered (host) or received (joiner), in order.
    std::vector<MatchInput> m_log;
    // Host: proposals (its own player's and the joiner's) to number; joiner:
    // numbered inputs to apply, with their numbers in `seen`.
    std::deque<Pending> m_pending;
    // Host: the number of the last input that was a move (not a round's draws).
    std::int64_t m_last_move = -1;
    // Joiner: the move sent to be numbered, until it comes back or is dropped.
    std::optional<std::int64_t> m_proposed;
    MatchInput m_proposed_input;
    int m_shots = 0;
    struct Digest {
        std::uint64_t value = 0;
        int shot = 0;
    };
    std::map<std::int64_t, Digest> m_own;
    std::map<std::int64_t, std::uint64_t> m_theirs;
    std::optional<MatchStopped> m_stop;
    // The last shot that ended a round here, the last whose box this game's
    // player closed (the same, once applied), and the other's.
    std::int64_t m_round_end = -1;
    std::int64_t m_own_closed = -1;
    std::int64_t m_their_closed = -1;
    // The local player's shot waiting for the other's round box, with the
    // round it was fired in.
    std::optional<ShotFired> m_held;
    int m_held_round = 0;
    // Shots applied in round `m_shots_round`.
    int m_shots_round = -1;
    int m_round_shots = 0;
    std::int64_t m_applied = 0;
    std::int64_t m_catch_up_head = 0;
    std::function<void()> m_caught_up;
    // The shot applied and still running: its input's number and round.
    struct Running {
        std::int64_t number = 0;
        int round = 0;
    };
    std::optional<Running> m_running;
    bool m_paused = false;
    bool m_detached = false;
};

} // namespace game
