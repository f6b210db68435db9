#pragma once
// The game: the procedures of the main window and the events that start
// them. It owns the shared state and reaches the window, the random source
// and the clock only through their interfaces.

#include "game/clock.h"
#include "game/state.h"
#include "game/random_source.h"
#include "game/window.h"

#include <cstdint>

namespace game {

class Game {
public:
    Game(Window& window, RandomSource& random, Clock& clock);

    [[nodiscard]] GameState& state() { return m_state; }
    [[nodiscard]] const GameState& state() const { return m_state; }

    // Events of the main window. Each runs its action to the end; a shot's
    // yields may run other events in between.

    // A key that produced the character `key_ascii` reached the window itself.
    void on_form_key_press(int key_ascii);
    // A click on intro1 or intro2.
    void on_intro_click();
    // A key that produced `key_ascii` in gangle, gvelocity, rangle or rvelocity.
    void on_entry_key_press(Control box, int key_ascii);
    // A click on Command1 or Command2.
    void on_command_click(Control button);
    // The menu commands.
    void on_new();
    void on_quit();
    void on_credits();

    // The procedures, each as its rules give it.

    // Starts a round: a new battlefield, wind and starting player.
    void generate();
    // Picks the round's starting player and shows that player's panel.
    void chooseside();
    // 1 enables the six entry controls, anything else disables them.
    void controlsy(std::int16_t state);
    // Passes the turn and shows the other player's panel.
    void switchy();
    // A whole shot, green's from the left cannon and red's from the right.
    void fire1();
    void fire2();
    // The impact test after each flight step of green's and of red's shot.
    void detect();
    void detect2();
    // A destroyed cannon: 2 is red's, anything else green's.
    void wwf(std::int16_t who);

private:
    struct ShotSide;
    struct ImpactSide;
    void fire(const ShotSide& side);
    void detect(const ImpactSide& side);
    void blast_crater(const ImpactSide& side, int i);
    void explosion_pause();

    Window& m_window;
    RandomSource& m_random;
    Clock& m_clock;
    GameState m_state;
};

// The game's own texts.
namespace texts {
inline constexpr const char* red_destroyed = "Red is history";
inline constexpr const char* green_destroyed = "Green eats dust !";
} // namespace texts

} // namespace game
