#pragma once
// A game on the fakes, as every test of the core builds it.

#include "fakes/fake_clock.h"
#include "fakes/recording_window.h"
#include "fakes/scripted_random.h"
#include "game/game.h"

namespace game::fakes {

struct Rig {
    RecordingWindow window;
    ScriptedRandom random{0.5f};
    FakeClock clock;
    Game game{window, random, clock};

    GameState& state() { return game.state(); }
};

using Kind = WindowCall::Kind;

} // namespace game::fakes
