#include "match_side.h"

namespace test {

using namespace game;

void HeldOutbox::send_input(std::int64_t n, const MatchInput& input)
{
    sent.push_back({"input", [=](SharedMatch& to) { to.receive_input(n, input); }});
}

void HeldOutbox::send_proposal(std::int64_t seen, const MatchInput& input)
{
    sent.push_back({"propose", [=](SharedMatch& to) { to.receive_proposal(seen, input); }});
}

void HeldOutbox::send_stale(std::int64_t seen)
{
    sent.push_back({"stale", [=](SharedMatch& to) { to.receive_stale(seen); }});
}

void HeldOutbox::send_digest(std::int64_t n, std::uint64_t digest)
{
    sent.push_back({"digest", [=](SharedMatch& to) { to.receive_digest(n, digest); }});
}

void HeldOutbox::send_box_closed(std::int64_t n)
{
    sent.push_back({"closed", [=](SharedMatch& to) { to.receive_box_closed(n); }});
}

bool HeldOutbox::deliver_one(SharedMatch& to)
{
    if (sent.empty())
        return false;
    // Taken off the queue before it runs, so a call that sends into this same outbox just appends
    // behind it.
    Message message = std::move(sent.front());
    sent.pop_front();
    message(to);
    return true;
}

MatchSide::MatchSide(MatchRole role)
    : local_rounds(local, clock), draws(local_rounds), game(window, draws, clock),
      match(role, game, draws, outbox, [this] { return box_up; })
{
    game.set_event_listener([this](const MatchEvent& event) { events.push_back({event, game.digest()}); });
    match.set_stop_listener([this](const MatchStopped& why) { stopped = why; });
}

void MatchSide::type(std::string_view angle, std::string_view velocity)
{
    const SideControls boxes = controls_of(match.local_side());
    window.set_text(boxes.angle, angle);
    window.set_text(boxes.velocity, velocity);
}

LocalMove MatchSide::shoot(Side side)
{
    const SideControls boxes = controls_of(side);
    const LocalMove taken = match.local_shot({side, window.text(boxes.angle), window.text(boxes.velocity)});
    settle();
    return taken;
}

LocalMove MatchSide::new_game()
{
    const LocalMove taken = match.local_new();
    settle();
    return taken;
}

void MatchSide::settle()
{
    do {
        run_unwatched(game, between_steps);
        match.pump();
    } while (game.waiting() == Waiting::step);
}

bool deliver_one(MatchSide& from, MatchSide& to)
{
    if (!from.outbox.deliver_one(to.match))
        return false;
    to.settle();
    return true;
}

} // namespace test
