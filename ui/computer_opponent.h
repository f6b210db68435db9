#pragma once
// The computer at the keyboard: when the turn comes to a side it plays, it
// thinks a while, types its angle and velocity into its own boxes at a
// person's uneven pace and presses Enter in the velocity box, through the
// same key path as a person's Enter. The panel of a side it plays says so in
// its caption. Keys and clicks of the person on its boxes and its "X" do
// nothing, also while its own shot runs. Only its timers drive it (the
// event loop's, unless a test hands it a stepped clock's), so it never
// busy-waits, and a modal box (Credits) or an open menu of the window holds
// its move until closed, and a person's moment to react after that. Against
// a person, a round that starts on the person's side hands them the keys:
// the focus in their angle box, its text selected.
//
// Playing both sides it is a demo: the title screen starts the first round
// by itself after a while, a round's message closes by itself, and a round
// in which neither side has hit after many shots is given up with Game, New,
// as two people would. Playing one side of a match shared over the network
// it holds its Enter while the match says no shot may go (the other
// player's round box still open) and, told the shots of the round, gives a
// round up the same way.

#include "game/computer_player.h"
#include "ui/command_line.h"
#include "ui/turn_pace.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QEvent;
class QLineEdit;
class QMessageBox;

namespace ui {

class MainWindow;

class ComputerOpponent final : public QObject {
public:
    // What the caption of a panel it plays ends with.
    static constexpr const char* caption_mark = " (COMPUTER)";
    // While a box or a menu holds its move, how often it looks again.
    static constexpr std::chrono::milliseconds hold_poll{100};
    // Once the box or the menu has closed, how long it takes before it goes
    // on: as long as a person takes to react.
    static constexpr std::chrono::milliseconds reaction_time{350};
    // With the computer on both sides: how long the title screen waits
    // before the demo starts itself, how long a round's message stays up,
    // and after how many shots in one round without a hit it takes New.
    static constexpr std::chrono::milliseconds demo_start_time{2000};
    static constexpr std::chrono::milliseconds message_time{2000};
    static constexpr int shots_before_new_game = 30;

    // `pace` gives the parts of its turns their lengths; `timers`, which
    // must outlive it, time every wait.
    ComputerOpponent(MainWindow& window, ComputerSides sides, int skill, std::uint32_t seed,
                     const PaceRanges& pace = person_pace, PaceTimers& timers = event_loop_timers());
    ~ComputerOpponent() override;
    ComputerOpponent(const ComputerOpponent&) = delete;
    ComputerOpponent& operator=(const ComputerOpponent&) = delete;

    [[nodiscard]] bool plays(game::Side side) const;
    // Nobody else is at this keyboard (the other side plays on another
    // machine): it closes the round's message itself, as the demo does.
    void close_round_messages();

    // Playing one side of a match shared over the network.
    struct SharedPlay {
        // Whether its shot may go now (game::SharedMatch::may_fire_now): it
        // thinks and types meanwhile, and presses Enter once it may.
        std::function<bool()> may_fire;
        // Shots of both sides in the round being played
        // (game::SharedMatch::shots_in_round); given, it takes New after
        // shots_before_new_game of them, as the demo does.
        std::function<int()> shots_in_round;
    };
    void play_shared(SharedPlay play) { m_shared = std::move(play); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Step { idle, think, type_angle, type_velocity, press_enter };

    void mark_captions();
    void turn_begins(game::Side side);
    void next_step();
    // True while a box or a menu holds its move, and for a person's
    // reaction after it closed: `timer` is started to look again.
    bool held(PaceTimer& timer, bool& was_held);
    // The person's turn at the start of a round: the keys in their angle box.
    void hand_over_keys(game::Side side);
    void think();
    void type_next_character(game::Control box, const std::string& text, Step after);
    void press_enter();
    void send_own(QObject& receiver, QEvent& event);
    void start_demo();
    void take_new_game();
    [[nodiscard]] QLineEdit& box(game::Control control) const;
    [[nodiscard]] bool owned(QObject* watched) const;
    [[nodiscard]] bool playing_both() const { return m_sides == ComputerSides::both; }
    void dismiss_round_message(QMessageBox& box);

    MainWindow& m_window;
    ComputerSides m_sides;
    std::optional<game::ComputerPlayer> m_green;
    std::optional<game::ComputerPlayer> m_red;
    TurnPace m_pace;

    std::unique_ptr<PaceTimer> m_timer;
    std::unique_ptr<PaceTimer> m_demo_start;
    std::unique_ptr<PaceTimer> m_message_close;
    QPointer<QMessageBox> m_round_message;
    bool m_closes_messages = false;
    Step m_step = Step::idle;
    // A box or a menu held the move at the last look (of the turn's timer,
    // of the demo's start).
    bool m_held = false;
    bool m_demo_held = false;
    game::Side m_side = game::Side::green;
    game::TypedShot m_shot;
    std::size_t m_typed = 0;
    // Its own key on its way: the one input on its controls that passes
    // its guard.
    const QEvent* m_own_event = nullptr;
    // Its shots in the round counted.
    int m_round = -1;
    int m_shots_in_round = 0;
    SharedPlay m_shared;
};

} // namespace ui
