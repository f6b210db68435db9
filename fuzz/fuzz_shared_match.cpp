// One match between a host and a joiner driven by any bytes: the players'
// moves, messages delivered, dropped, or forged in any order, boxes held
// open. Whatever comes, neither game crashes, a stopped match stays stopped,
// and two games that were delivered every message in order and never
// stopped are in step, with no round box left waiting.

#include "fail.h"
#include "fuzz_input.h"
#include "match_side.h"

#include <string>

namespace {

using namespace game;

using Player = test::MatchSide;

// A short text: most of the time a number a player would type.
std::string entry(fuzz::Input& in)
{
    const std::uint8_t kind = in.byte();
    if (kind < 200)
        return std::to_string(kind % 91);
    return in.text().substr(0, 80);
}

MatchInput forged(fuzz::Input& in)
{
    switch (in.byte() % 4) {
    case 0:
        return MatchBegins{};
    case 1: {
        RoundDealt round;
        for (float& d : round.draws)
            d = in.draw();
        return round;
    }
    case 2:
        return ShotFired{in.byte() % 2 ? Side::red : Side::green, entry(in), entry(in)};
    default:
        return NewGame{in.byte() % 2 ? std::optional<int>(in.byte()) : std::nullopt};
    }
}

using test::deliver_one;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    Player host(MatchRole::host);
    Player joiner(MatchRole::joiner);
    host.match.begin();
    bool faithful = true;
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        Player& mover = in.byte() % 2 ? host : joiner;
        Player& other = &mover == &host ? joiner : host;
        switch (in.byte() % 8) {
        case 0:
        case 1: {
            const SideControls boxes = controls_of(mover.match.local_side());
            mover.window.set_text(boxes.angle, entry(in));
            mover.window.set_text(boxes.velocity, entry(in));
            (void)mover.shoot(mover.match.local_side());
            break;
        }
        case 2:
            (void)mover.new_game();
            break;
        case 3:
            faithful = false;
            if (!mover.outbox.sent.empty())
                mover.outbox.sent.pop_front();
            break;
        case 4:
            faithful = false;
            other.match.receive_proposal(static_cast<std::int64_t>(in.byte()) - 8, forged(in));
            other.match.receive_input(static_cast<std::int64_t>(in.byte()) - 8, forged(in));
            other.match.receive_digest(static_cast<std::int64_t>(in.byte()) - 8, static_cast<std::uint64_t>(in.int32()));
            other.match.receive_box_closed(static_cast<std::int64_t>(in.byte()) - 8);
            other.settle();
            break;
        case 5:
            // The player looks at a box a while: nothing applies meanwhile.
            mover.box_up = !mover.box_up;
            if (!mover.box_up)
                mover.settle();
            break;
        default:
            for (int n = in.byte() % 4 + 1; n > 0; --n)
                deliver_one(mover, other);
            break;
        }
    }
    for (Player* player : {&host, &joiner}) {
        player->box_up = false;
        player->settle();
    }
    while (deliver_one(host, joiner) || deliver_one(joiner, host)) {
    }
    // A shot held for a round box is fired once both boxes have closed.
    if (faithful && !host.match.stopped() && !joiner.match.stopped() && host.match.inputs() == joiner.match.inputs()
        && (!host.match.may_fire_now() || !joiner.match.may_fire_now()))
        fuzz::fail("both round boxes closed and told, yet a shot may not go");
    if (faithful && !host.match.stopped() && !joiner.match.stopped() && host.game.digest() != joiner.game.digest())
        fuzz::fail("two games told every message in order are out of step without noticing");
    return 0;
}
