#pragma once
// The main window: the playfield with its controls, sprites and menu bar,
// and the events that drive the game. Every event goes into the game through
// one guard, which also stops a shot at once when the program has ended.
// The keys stay where the player looks: Tab during a shot moves nothing, and
// Escape in a menu opened with the mouse hands them back where they were. A
// close of the window ends the program, also while a message box is up.

#include "game/game.h"
#include "net/link.h"
#include "ui/blocked_close.h"
#include "ui/move_gate.h"
#include "ui/widget_window.h"
#include "ui/pacer.h"

#include <QMainWindow>

#include <functional>
#include <vector>

class QKeyEvent;
class QMenu;

namespace ui {

class Surface;

class MainWindow final : public QMainWindow {
public:
    MainWindow(game::RandomSource& random, game::Clock& clock, Pace pace = Pace::steady,
          QWidget* parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] game::Game& game() { return m_game; }
    [[nodiscard]] WidgetWindow& engine() { return m_window; }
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
    void stack_and_order();
    void connect_events();

    // Runs one event's action in the game; ending the program unwinds to here.
    template <typename Action>
    void guarded(Action&& action);
    // A fire trigger, into the gate while one is set.
    void fire_trigger(game::Side side, void (game::Game::*trigger)(game::Side));

    WidgetWindow m_window;
    game::Game m_game;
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
