/*
 * Plays a scripted 24-shot match on a headless window, with patterned draws and a stepping clock
 * in place of chance and real time. Each event the game reports adds the game's digest at that
 * moment, so the result depends on the course of the match and not just its end.
 */
#include "game/core_fingerprint.h"

#include "game/digest.h"
#include "game/game.h"
#include "game/headless_window.h"
#include "game/random_source.h"
#include "game/stepping_clock.h"

#include <array>
#include <cstdio>

namespace game {

namespace {

// Draws spread over [0, 1) in a fixed pattern that changes with each round.
class PatternDraws final : public RandomSource {
public:
    void reseed(float) override
    {
        ++m_round;
        m_taken = 0;
    }
    float next() override
    {
        // 37 shares no factor with 100, so a round's first hundred draws are all different; round
        // 1 starts 0.11, 0.48, 0.85, 0.22.
        const int step = (m_taken++ * 37 + m_round * 11) % 100;
        return static_cast<float>(step) / 100.0F;
    }

private:
    int m_round = 0;
    int m_taken = 0;
};

} // namespace

std::string core_fingerprint()
{
    HeadlessWindow window;
    PatternDraws draws;
    SteppingClock clock;
    Game game(window, draws, clock);
    Digest fingerprint;
    game.set_event_listener([&](const MatchEvent&) { fingerprint.add(game.digest()); });

    // Arcs high and low, long and short, into both slopes and beyond.
    constexpr std::array<const char*, 8> angles{"45", "60", "30", "75", "50", "20", "90", "35.5"};
    constexpr std::array<const char*, 8> velocities{"50", "70", "40", "90", "60", "100", "45", "80.25"};
    game.on_window_key();
    for (std::size_t n = 0; n < 24; ++n) {
        const SideControls boxes = controls_of(game.round().turn);
        window.set_text(boxes.angle, angles[n % angles.size()]);
        // Steps of 3 through eight entries reach each velocity once per eight shots: 45 goes with
        // 50, then 60 with 90.
        window.set_text(boxes.velocity, velocities[(n * 3) % velocities.size()]);
        game.on_fire_click(game.round().turn);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fingerprint.value()));
    return text;
}

} // namespace game
