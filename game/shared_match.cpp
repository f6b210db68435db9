#include "game/shared_match.h"

#include "game/entry_text.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace game {

namespace {

bool fits(const ShotFired& shot)
{
    return entry_characters(shot.angle) <= max_shared_entry_text
        && entry_characters(shot.velocity) <= max_shared_entry_text;
}

} // namespace

SharedMatch::SharedMatch(MatchRole role, Game& game, DealtRounds& rounds, MatchOutbox& outbox,
                         std::function<bool()> busy)
    : m_role(role), m_game(game), m_rounds(rounds), m_outbox(outbox), m_busy(std::move(busy))
{
    // A match's rounds come only from its own inputs.
    m_rounds.discard_dealt();
}

SharedMatch::~SharedMatch() = default;

void SharedMatch::begin()
{
    if (m_role != MatchRole::host)
        return;
    // Marked local, since take_proposal() treats a MatchBegins from the joiner as a broken rule.
    m_pending.push_back({static_cast<std::int64_t>(m_count), MatchBegins{}, true});
    pump();
}

LocalMove SharedMatch::local_shot(ShotFired shot)
{
    const Side side = shot.side;
    if (side != local_side())
        return LocalMove::not_yours;
    if (m_paused || m_stop || waiting_for_answer() || behind() || m_held)
        return LocalMove::waiting;
    if (!fits(shot))
        return LocalMove::too_long;
    if (!m_game.state().round_started || m_game.round().turn != side || m_game.state().shot_in_flight)
        return LocalMove::not_yours;
    if (!boxes_closed()) {
        m_held = std::move(shot);
        m_held_round = m_game.round().number;
        return LocalMove::held;
    }
    return move(std::move(shot));
}

LocalMove SharedMatch::local_new()
{
    if (m_paused || m_stop || waiting_for_answer() || behind())
        return LocalMove::waiting;
    // A new battlefield: the shot held for the old one goes with it.
    m_held.reset();
    return move(NewGame{});
}

bool SharedMatch::may_fire_now() const
{
    return m_detached || m_stop || (!m_paused && boxes_closed());
}

int SharedMatch::shots_in_round() const
{
    return m_game.round().number == m_shots_round ? m_round_shots : 0;
}

void SharedMatch::release_held()
{
    if (!m_held || !may_fire_now() || m_running || !m_pending.empty() || !idle())
        return;
    ShotFired shot = std::move(*m_held);
    m_held.reset();
    // New may have come from the other side meanwhile.
    if (!m_game.state().round_started || m_game.round().number != m_held_round || m_game.round().turn != shot.side)
        return;
    (void)move(std::move(shot));
}

LocalMove SharedMatch::move(MatchInput input)
{
    if (m_role == MatchRole::host) {
        // Taken means queued: with a message box open, the move waits here and rule_broken()
        // judges it only when its turn comes.
        m_pending.push_back({static_cast<std::int64_t>(m_count), std::move(input), true});
        pump();
    } else {
        m_proposed = static_cast<std::int64_t>(m_count);
        m_proposed_input = input;
        m_outbox.send_proposal(*m_proposed, input);
    }
    return LocalMove::taken;
}

void SharedMatch::receive_input(std::int64_t number, const MatchInput& input)
{
    if (m_stop || m_detached)
        return;
    if (m_role == MatchRole::host)
        return stop({MatchStopped::Why::broken_rule, m_shots, "the joiner sent a numbered input"});
    if (number != static_cast<std::int64_t>(m_count))
        return stop({MatchStopped::Why::broken_rule, m_shots,
                     "input " + std::to_string(number) + " came where input " + std::to_string(m_count)
                         + " was due"});
    ++m_count;
    m_log.push_back(input);
    const std::int64_t owed = std::max<std::int64_t>(0, m_catch_up_head - m_applied);
    if (static_cast<std::int64_t>(m_pending.size()) >= owed + static_cast<std::int64_t>(max_waiting_inputs))
        return stop({MatchStopped::Why::broken_rule, m_shots,
                     "more than " + std::to_string(max_waiting_inputs) + " inputs waiting to be applied"});
    // Whatever the host numbers first answers the move sent: either it is
    // the move, or the move comes back as stale.
    if (m_proposed && !std::holds_alternative<RoundDealt>(input) && !std::holds_alternative<MatchBegins>(input))
        m_proposed.reset();
    m_pending.push_back({number, input, false});
    pump();
}

void SharedMatch::receive_proposal(std::int64_t seen, const MatchInput& input)
{
    if (m_stop || m_detached)
        return;
    if (m_role == MatchRole::joiner)
        return stop({MatchStopped::Why::broken_rule, m_shots, "the host sent a proposal"});
    if (seen < 0 || seen > static_cast<std::int64_t>(m_count))
        return stop({MatchStopped::Why::broken_rule, m_shots, "a proposal after inputs never sent"});
    if (std::any_of(m_pending.begin(), m_pending.end(), [](const Pending& p) { return !p.local; }))
        return stop({MatchStopped::Why::broken_rule, m_shots, "a second proposal while one was waiting"});
    m_pending.push_back({seen, input, false});
    pump();
}

void SharedMatch::receive_stale(std::int64_t seen)
{
    // Compared by number, so a late answer to an earlier proposal does not release a newer one.
    if (m_proposed == seen)
        m_proposed.reset();
}

void SharedMatch::receive_digest(std::int64_t number, std::uint64_t digest)
{
    if (m_stop || m_detached)
        return;
    if (number < 0 || number >= static_cast<std::int64_t>(m_count))
        return stop({MatchStopped::Why::broken_rule, m_shots, "a digest for an input never sent"});
    // May come before this game has applied the input itself, so it is kept until both digests are
    // there.
    m_theirs[number] = digest;
    check_digest(number);
}

void SharedMatch::receive_box_closed(std::int64_t number)
{
    if (m_stop || m_detached)
        return;
    if (number < 0 || number >= static_cast<std::int64_t>(m_count))
        return stop({MatchStopped::Why::broken_rule, m_shots, "a round box closed for an input never sent"});
    m_their_closed = std::max(m_their_closed, number);
    pump();
}

bool SharedMatch::idle() const
{
    return m_game.waiting() == Waiting::move && !m_busy();
}

void SharedMatch::pump()
{
    apply_waiting();
    release_held();
}

void SharedMatch::apply_waiting()
{
    while (!m_stop && idle()) {
        if (m_running) {
            finish_shot();
            continue;
        }
        if (m_pending.empty())
            return;
        const Pending next = std::move(m_pending.front());
        m_pending.pop_front();
        if (m_role == MatchRole::host) {
            if (!m_detached)
                take_proposal(next);
        } else if (const auto broken = rule_broken(next.input)) {
            stop({MatchStopped::Why::broken_rule, m_shots, *broken});
        } else {
            apply(next.seen, next.input);
        }
    }
}

// Asked just before an input is applied, not when it is queued: inputs ahead of it may have passed
// the turn.
std::optional<std::string> SharedMatch::rule_broken(const MatchInput& input) const
{
    if (const auto* shot = std::get_if<ShotFired>(&input)) {
        if (!m_game.state().round_started || shot->side != m_game.round().turn)
            return "a shot for the side not on turn";
        if (!fits(*shot))
            return "an entry longer than " + std::to_string(max_shared_entry_text) + " characters";
    }
    if (const auto* new_game = std::get_if<NewGame>(&input); new_game && new_game->flight_step)
        return "a New during a flight";
    return std::nullopt;
}

void SharedMatch::take_proposal(const Pending& pending)
{
    if (!pending.local) {
        // Only a move the joiner had not seen makes its proposal stale; the
        // draws dealt ahead change nothing it sees.
        if (pending.seen <= m_last_move) {
            m_outbox.send_stale(pending.seen);
            return;
        }
        if (std::holds_alternative<RoundDealt>(pending.input) || std::holds_alternative<MatchBegins>(pending.input))
            return stop({MatchStopped::Why::broken_rule, m_shots, "a round from the joiner"});
        if (const auto* shot = std::get_if<ShotFired>(&pending.input); shot && shot->side != Side::red)
            return stop({MatchStopped::Why::broken_rule, m_shots, "a shot for green from the joiner"});
        // The joiner tells of its box before it may shoot again.
        if (std::holds_alternative<ShotFired>(pending.input) && m_their_closed < m_round_end)
            return stop({MatchStopped::Why::broken_rule, m_shots, "a shot before its player closed the round's box"});
    }
    if (const auto broken = rule_broken(pending.input)) {
        // The local player's move has simply been overtaken; the joiner's
        // breaks the match.
        if (!pending.local)
            stop({MatchStopped::Why::broken_rule, m_shots, *broken});
        return;
    }
    deal_next_round();
    deal(pending.input);
}

void SharedMatch::deal_next_round()
{
    // Drawn as late as the joiner can still be sure to have them: a round's
    // draws taken as the round before began would come from the same moment
    // of the clock as that round's own.
    if (m_rounds.waiting() == 0)
        deal(RoundDealt{m_rounds.draw_fresh()});
}

void SharedMatch::deal(const MatchInput& input)
{
    const auto number = static_cast<std::int64_t>(m_count++);
    if (!std::holds_alternative<RoundDealt>(input))
        m_last_move = number;
    m_log.push_back(input);
    m_outbox.send_input(number, input);
    apply(number, input);
}

void SharedMatch::catch_up_to(std::int64_t head, std::function<void()> caught_up)
{
    m_catch_up_head = head;
    m_caught_up = std::move(caught_up);
    // Emptied before it is called, so the callback runs once even if it asks to catch up again.
    if (m_applied >= head && m_caught_up)
        std::exchange(m_caught_up, {})();
}

void SharedMatch::apply(std::int64_t number, const MatchInput& input)
{
    apply_input(number, input);
    // A shot counts as applied once it has ended (finish_shot()).
    if (!m_running)
        after_input(number);
}

void SharedMatch::after_input(std::int64_t number)
{
    m_applied = number + 1;
    if (m_caught_up && m_applied >= m_catch_up_head)
        std::exchange(m_caught_up, {})();
}

void SharedMatch::apply_input(std::int64_t number, const MatchInput& input)
{
    if (const auto* round = std::get_if<RoundDealt>(&input)) {
        m_rounds.deal(round->draws);
        return;
    }
    if (std::holds_alternative<MatchBegins>(input)) {
        m_game.start_match();
    } else if (const auto* shot = std::get_if<ShotFired>(&input)) {
        ++m_shots;
        const int round = m_game.round().number;
        if (round != m_shots_round) {
            m_shots_round = round;
            m_round_shots = 0;
        }
        ++m_round_shots;
        (void)m_game.apply(*shot);
        // Finished once the game is idle again: pump().
        m_running = Running{number, round};
        return;
    } else {
        (void)m_game.apply(NewGame{});
    }
    send_own_digest(number);
}

void SharedMatch::finish_shot()
{
    const Running shot = *m_running;
    m_running.reset();
    // A cannon destroyed: the round's box has come and gone (or was
    // skipped, catching up) and the next round has begun.
    if (m_game.round().number != shot.round) {
        m_round_end = shot.number;
        if (!m_detached && !m_stop) {
            m_own_closed = shot.number;
            m_outbox.send_box_closed(shot.number);
        }
    }
    send_own_digest(shot.number);
    after_input(shot.number);
}

void SharedMatch::send_own_digest(std::int64_t number)
{
    if (m_detached || m_stop)
        return;
    const std::uint64_t digest = m_game.digest();
    m_own[number] = {digest, m_shots};
    m_outbox.send_digest(number, digest);
    check_digest(number);
}

void SharedMatch::check_digest(std::int64_t number)
{
    const auto own = m_own.find(number);
    const auto theirs = m_theirs.find(number);
    // Whichever digest comes second makes the comparison.
    if (own == m_own.end() || theirs == m_theirs.end())
        return;
    // Copied, as the erase below ends the life of the entry.
    const Digest mine = own->second;
    const bool same = mine.value == theirs->second;
    m_own.erase(own);
    m_theirs.erase(theirs);
    if (!same)
        stop({MatchStopped::Why::out_of_step, mine.shot, "out of step at shot " + std::to_string(mine.shot)});
}

void SharedMatch::set_paused(bool paused)
{
    m_paused = paused;
    if (m_stop || m_detached)
        return;
    // The joiner sends again what it had no answer for.
    if (paused && m_role == MatchRole::host)
        std::erase_if(m_pending, [](const Pending& p) { return !p.local; });
    if (paused)
        return;
    // Either may have been lost as the link dropped; the box first, which
    // the joiner's shot must follow.
    if (m_own_closed >= 0)
        m_outbox.send_box_closed(m_own_closed);
    // A move sent as the link dropped may never have arrived: sent again.
    // Had the host numbered it, it comes back with the inputs resent, and
    // this second one is stale.
    if (m_proposed) {
        m_proposed = static_cast<std::int64_t>(m_count);
        m_outbox.send_proposal(*m_proposed, m_proposed_input);
    }
}

void SharedMatch::detach()
{
    m_detached = true;
    m_proposed.reset();
    m_held.reset();
    if (m_role == MatchRole::host)
        m_pending.clear();
}

std::optional<std::vector<MatchInput>> SharedMatch::inputs_from(std::int64_t from) const
{
    // With three inputs logged, 3 gives an empty list and 4 gives none.
    if (from < 0 || from > static_cast<std::int64_t>(m_log.size()))
        return std::nullopt;
    return std::vector<MatchInput>(m_log.begin() + static_cast<std::ptrdiff_t>(from), m_log.end());
}

void SharedMatch::resend_digests()
{
    // Digests already compared have been erased from m_own, so just the open ones go out.
    for (const auto& [number, digest] : m_own)
        m_outbox.send_digest(number, digest.value);
}

void SharedMatch::stop(MatchStopped stopped)
{
    if (m_stop)
        return;
    m_stop = stopped;
    m_pending.clear();
    m_proposed.reset();
    m_held.reset();
    if (m_stopped)
        m_stopped(*m_stop);
}

} // namespace game
