#pragma once
// A game on the in-memory window, the scripted random source and the fake
// clock, as the tests of the core that need a window build it.

#include "fake_clock.h"
#include "game/game.h"
#include "memory_window.h"
#include "scripted_random.h"
#include "test_round.h"

#include <vector>

namespace game::testing_rig {

using Kind = test::WindowCall::Kind;

struct Rig {
    test::MemoryWindow window;
    test::ScriptedRandom random{0.5f};
    test::FakeClock clock;
    Game game{window, random, clock};

    const GameState& state() const { return game.state(); }
    const Round& round() const { return game.round(); }

    // The ball's places, in the order the game moved it.
    std::vector<TwipPoint> ball_moves() const
    {
        std::vector<TwipPoint> out;
        for (const test::WindowCall& call : window.calls(Kind::move, Control::ball))
            out.push_back(call.point1);
        return out;
    }

    // Whether the explosion was shown at any time since the log was cleared.
    bool explosion_shown() const
    {
        for (const test::WindowCall& call : window.calls(Kind::visible, Control::explosion))
            if (call.on)
                return true;
        return false;
    }
};

} // namespace game::testing_rig
