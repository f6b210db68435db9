// The impact tests alone, struck again and again at fuzzed ball positions,
// so craters pile on craters far beyond what a round of shots would blast:
// vertices pushed to the ends of the 16-bit range, flanks folded over, no
// arithmetic undefined and nothing drawn off the playfield.
//
// Input, read front to back (bytes past the end read as 0):
//   35 x 3 bytes the draws of a round, as for fuzz_shot
//   then records of 5 bytes until the input ends: 1 byte which test (even:
//   detect, green's; odd: detect2, red's) and how often to repeat it
//   (1 + byte / 2 % 64 times), ballx and bally as little-endian 16 bits

#include "fuzz/fuzz_input.h"
#include "fuzz/shot_window.h"
#include "game/game.h"

#include <cstddef>
#include <cstdint>

namespace {

std::int16_t read16(fuzz::Input& in)
{
    std::uint16_t v = in.byte();
    v = static_cast<std::uint16_t>(v | in.byte() << 8);
    return static_cast<std::int16_t>(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    fuzz::DrawnRandom random(in);
    fuzz::YieldClock clock;
    fuzz::ShotWindow window(clock);
    game::Game game(window, random, clock);
    game.generate();

    game::GameState& m = game.state();
    while (!in.empty()) {
        const std::uint8_t how = in.byte();
        const bool red = (how & 1) != 0;
        const int repeats = 1 + how / 2 % 64;
        const std::int16_t x = read16(in);
        const std::int16_t y = read16(in);
        for (int n = 0; n < repeats; ++n) {
            // As the flight leaves it before every step.
            m.hitflag = 0;
            m.ballx = x;
            m.bally = y;
            window.set_left(game::Control::ball, x);
            window.set_top(game::Control::ball, y);
            if (red)
                game.detect2();
            else
                game.detect();
            if (m.hitflag != 0 && m.hitflag != 1)
                fuzz::fail("hitflag neither 0 nor 1");
            if (m.npoints < 68 || m.npoints > 267)
                fuzz::fail("a battlefield outside 68..267 points");
        }
    }
    return 0;
}
