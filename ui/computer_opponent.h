#pragma once
// The computer at the keyboard: when the turn comes to a side it plays, it
// waits a moment, types its angle and velocity into its own boxes at a
// person's pace and presses Enter in the velocity box, through the same key
// path as a person's Enter. Keys and clicks of the person on its boxes do
// nothing. Only timers of the event loop drive it, so it never busy-waits,
// and a modal box (Credits) holds its move until the box is closed.

#include "game/computer_player.h"
#include "ui/command_line.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>
#include <string>

class QLineEdit;
class QMessageBox;

namespace ui {

class MainWindow;

class ComputerOpponent final : public QObject {
public:
    static constexpr std::chrono::milliseconds think_time{600};
    static constexpr std::chrono::milliseconds key_interval{100};
    // With the computer on both sides, how long a round's message stays up.
    static constexpr std::chrono::milliseconds message_time{2000};

    ComputerOpponent(MainWindow& window, ComputerSides sides, int skill, std::uint32_t seed);

    [[nodiscard]] bool plays(game::Side side) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Step { idle, think, type_angle, type_velocity, press_enter };

    void turn_begins(game::Side side);
    void next_step();
    void type_next_character(game::Control box, const std::string& text, Step after);
    void press_enter();
    [[nodiscard]] QLineEdit& box(game::Control control) const;
    [[nodiscard]] bool owned(QObject* watched) const;
    void dismiss_round_message(QMessageBox& box);

    MainWindow& m_window;
    ComputerSides m_sides;
    std::optional<game::ComputerPlayer> m_green;
    std::optional<game::ComputerPlayer> m_red;

    QTimer m_timer;
    Step m_step = Step::idle;
    game::Side m_side = game::Side::green;
    game::TypedShot m_shot;
    std::size_t m_typed = 0;
    bool m_own_key = false;
};

} // namespace ui
