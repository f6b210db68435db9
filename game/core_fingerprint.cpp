#include "game/core_fingerprint.h"

#include "game/digest.h"
#include "game/game.h"
#include "game/headless_window.h"
#include "game/round_source.h"
#include "game/stepping_clock.h"

#include <array>
#include <cstdio>

namespace game {

namespace {

// Draws spread over [0, 1) in a fixed pattern that changes with each round.
class PatternRounds final : public RoundSource {
public:
    std::optional<RoundDraws> next_round() override
    {
        ++m_round;
        RoundDraws draws{};
        for (std::size_t n = 0; n < draws.size(); ++n)
            draws[n] = static_cast<float>((static_cast<int>(n) * 37 + m_round * 11) % 100) / 100.0F;
        return draws;
    }

private:
    int m_round = 0;
};

} // namespace

std::string core_fingerprint()
{
    HeadlessWindow window;
    PatternRounds rounds;
    SteppingClock clock;
    Game game(window, rounds, clock);
    Digest fingerprint;
    game.set_event_listener([&](const MatchEvent&) { fingerprint.add(game.digest()); });

    // Arcs high and low, long and short, into both slopes and beyond.
    constexpr std::array<const char*, 8> angles{"45", "60", "30", "75", "50", "20", "90", "35.5"};
    constexpr std::array<const char*, 8> velocities{"50", "70", "40", "90", "60", "100", "45", "80.25"};
    game.on_window_key();
    for (std::size_t n = 0; n < 24; ++n) {
        (void)game.apply(ShotFired{game.round().turn, angles[n % angles.size()], velocities[(n * 3) % velocities.size()]});
        run_unwatched(game);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fingerprint.value()));
    return text;
}

} // namespace game
