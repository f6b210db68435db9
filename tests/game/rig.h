#pragma once
// A game on the in-memory window, the scripted random source and the fake
// clock, as the tests of the core that need a window build it.

#include "fake_clock.h"
#include "game/game.h"
#include "game/round_source.h"
#include "memory_window.h"
#include "scripted_random.h"
#include "step_driver.h"
#include "test_round.h"

#include <vector>

namespace game::testing_rig {

using Kind = test::WindowCall::Kind;

struct Rig {
    test::MemoryWindow window;
    test::ScriptedRandom random{0.5f};
    test::FakeClock clock;
    RandomRounds rounds{random, clock};
    Game game{window, rounds, clock};

    const GameState& state() const { return game.state(); }

    // `side` fires with what its boxes hold, as its X button does, and the
    // shot is played to its end, each box it opens closed once it shows.
    Applied fire(Side side)
    {
        const SideControls boxes = controls_of(side);
        const Applied applied = game.apply(ShotFired{side, window.text(boxes.angle), window.text(boxes.velocity)});
        play();
        return applied;
    }
    // Plays the shot running on, closing every box the game holds open.
    Waiting play()
    {
        Waiting now = test::play_shot(game, window);
        while (now == Waiting::box) {
            game.close_message();
            now = test::play_shot(game, window);
        }
        return now;
    }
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
