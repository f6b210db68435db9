#pragma once
// The game's window operations on MainWindow's widgets. Geometry is kept in
// single-precision twips per control, so Left and Top read back exactly what
// was set; the widget stands at the nearest whole pixel.

#include "game/window.h"
#include "ui/catch_up_clock.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QMessageBox;
class QWidget;

namespace ui {

class Surface;

class WidgetWindow final : public game::Window {
public:
    using MessageHandler = std::function<void(const QString& text, const QString& title)>;
    using MessageListener = std::function<void(game::MessageKind kind, QMessageBox& box)>;

    // `clock` is the player's; the game reads it through clock().
    WidgetWindow(QWidget& main_window, const game::Clock& clock);
    ~WidgetWindow() override;
    WidgetWindow(const WidgetWindow&) = delete;
    WidgetWindow& operator=(const WidgetWindow&) = delete;

    // The main window hands over each control and places it through here.
    void attach_surface(Surface& surface) { m_surface = &surface; }
    void attach(game::Control control, QWidget& widget, game::TwipPoint top_left);

    [[nodiscard]] QWidget* widget(game::Control control) const;
    [[nodiscard]] Surface& surface() const { return *m_surface; }

    // Tests put a recorder in the box's place: a box it takes has closed
    // by the time it returns.
    void set_message_handler(MessageHandler handler) { m_message_handler = std::move(handler); }
    // Told when a box the game opened has been closed by its player.
    void set_message_closed_handler(std::function<void()> handler) { m_message_closed = std::move(handler); }
    // Told of each box the window shows itself, built and about to open.
    void set_message_listener(MessageListener listener) { m_message_listener = std::move(listener); }
    // The kind of the box open now, if one is.
    [[nodiscard]] std::optional<game::MessageKind> message_up() const { return m_message_up; }
    // What ending the program must close besides the window: the sockets.
    void set_end_handler(std::function<void()> handler) { m_end_handler = std::move(handler); }
    [[nodiscard]] bool ended() const { return m_ended; }

    // Fast forward: a round's message is not shown, and the explosions'
    // pauses end at once; for a game catching up with a match played on
    // without it (MainWindow::set_fast_forward also lets the shots fly as
    // fast as the window can draw them).
    void set_fast_forward(bool on);
    // The clock the game plays by: fast forward skips its pauses.
    [[nodiscard]] game::Clock& clock() { return m_clock; }

    // A locked control stays disabled whatever the game asks, until
    // unlocked (it is then enabled at the game's next asking): the other
    // machine's panel over the network.
    void lock_disabled(game::Control control, bool locked);

    void set_persistent_drawing(bool on) override;
    void clear_surface() override;
    void fill_box(game::TwipPoint corner1, game::TwipPoint corner2, game::Colour colour) override;
    void fill_disc(game::TwipPoint centre, float radius, game::Colour colour) override;

    void set_visible(game::Control control, bool shown) override;
    void move(game::Control control, game::TwipPoint top_left) override;

    [[nodiscard]] std::string text(game::Control control) const override;
    void set_text(game::Control control, std::string_view text) override;

    void set_enabled(game::Control control, bool enabled) override;
    void set_focus(game::Control control) override;

    [[nodiscard]] bool show_message(game::MessageKind kind) override;
    void end_program() override;

private:
    [[nodiscard]] QWidget& at(game::Control control) const;
    // Before `leaving` is hidden or disabled: the focus, if it is in there,
    // goes to the window itself rather than on to the next control.
    void keep_focus_off(const QWidget& leaving);
    void open_box(const QString& text, const QString& title);
    void box_closed();

    QWidget& m_main_window;
    Surface* m_surface = nullptr;
    std::array<QWidget*, game::control_count> m_widgets{};
    std::array<bool, game::control_count> m_locked{};
    CatchUpClock m_clock;
    MessageHandler m_message_handler;
    MessageListener m_message_listener;
    std::function<void()> m_message_closed;
    std::optional<game::MessageKind> m_message_up;
    QPointer<QMessageBox> m_box;
    std::function<void()> m_end_handler;
    bool m_ended = false;
    bool m_fast_forward = false;
};

} // namespace ui
