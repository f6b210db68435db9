#pragma once
// The main window: the playfield with its controls, sprites and menu bar,
// and the events that drive the game: the player's moves go in as values,
// and its shot timer steps the shots. After every call into the game the
// window looks at what the game waits for.
// The keys stay where the player looks: Tab during a shot moves nothing, and
// Escape in a menu opened with the mouse hands them back where they were. F10
// opens the Game menu, Ctrl+N is New and Ctrl+Q Quit, with no key shown in
// the menus. A close of the window ends the program, also while a message
// box is up.

#include "game/game.h"
#include "net/link.h"
#include "ui/blocked_close.h"
#include "ui/move_gate.h"
#include "ui/shot_timer.h"
#include "ui/widget_window.h"

#include <QMainWindow>

#include <functional>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;

namespace ui {

class Surface;

class MainWindow final : public QMainWindow {
public:
    MainWindow(game::RoundSource& rounds, game::Clock& clock, Pace pace = Pace::steady,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] game::Game& game() { return m_game; }
    [[nodiscard]] WidgetWindow& widget_window() { return m_window; }
    [[nodiscard]] ShotTimer& shot_timer() { return m_shots; }
    [[nodiscard]] QWidget* control(game::Control control) const { return m_window.widget(control); }
    [[nodiscard]] Surface& surface() const { return m_window.surface(); }

    // Centred on the screen the window is on.
    void centre_on_screen();

    // Network play, when the player asked for it: the Network submenu is
    // enabled, and Host... and Connect... run these instead of the two
    // sockets that otherwise sit behind it.
    void enable_network_menu(std::function<void()> host, std::function<void()> connect);
    // While set, fire triggers and New go to `gate` (none: to the game).
    void set_move_gate(MoveGate* gate) { m_gate = gate; }
    // Fast forward: shots fly as fast as the window can draw them, their
    // explosions' pauses end at once and no round's box shows; for a game
    // catching up with a match played on without it.
    void set_fast_forward(bool on);
    // After anything that called into the game from outside the window's
    // own events (a move from the network, a played-back event): the shot
    // timer follows what the game now waits for, and the gate looks again.
    void game_called();
    // Run once as the program ends (Quit, the close box), before the sockets close.
    void on_program_end(std::function<void()> action) { m_end_actions.push_back(std::move(action)); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void build_client_area();
    void build_controls();
    void build_sprites();
    void build_menu();
    // F10 opens the Game menu; Ctrl+N is New, Ctrl+Q Quit.
    void add_menu_keys(QMenu& game_menu, QAction& new_game, QAction& quit);
    void connect_menu(QAction& new_game, QAction& quit, QAction& credits, QAction& host, QAction& connect);
    void stack_and_order();
    void connect_events();

    // Runs one event's action in the game, unless the program has ended.
    template <typename Action>
    void play(Action&& action);
    // A fire trigger: its boxes' texts, into the gate while one is set.
    void fire_trigger(game::Side side);
    void new_game();

    WidgetWindow m_window;
    game::Game m_game;
    ShotTimer m_shots;
    Pace m_pace;
    net::Link m_link;
    BlockedCloseWatch m_blocked_close;
    QMenu* m_game_menu = nullptr;
    QAction* m_network_menu = nullptr;
    std::function<void()> m_network_host;
    std::function<void()> m_network_connect;
    MoveGate* m_gate = nullptr;
    std::vector<std::function<void()>> m_end_actions;
    bool m_menu_opened_by_keyboard = false;
};

// The character a key produced, or 0 for a key that produced none (Shift,
// arrows, function keys).
int key_ascii(const QKeyEvent& event);
// Enter: a key that typed a carriage return (Return, keypad Enter).
bool is_enter(const QKeyEvent& event);

} // namespace ui
