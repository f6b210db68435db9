#pragma once
// A recorded match played back in the window at the game's own pace: the
// title key after a moment, each shot's texts typed into its side's boxes
// key by key as a person types and fired with Enter through the window's
// own key path, New from the menu where it came (during a flight at the
// step it came at), score texts as they were typed. A round's message
// closes itself. Every event the game emits is checked against the record,
// event and digest; on the first difference, or once the record has ended,
// the playback stops and says so once, and the window plays on for people.
// While it plays, both panels' captions say it is a replay; once the record
// has ended whole, a box says so and that the players may play on.
// While it plays, the person's keys and clicks on the boxes, the "X"
// buttons, the title and the window do nothing; the menu stays theirs, and
// their New ends the playback there. Only its timers drive it (the event
// loop's, unless a test hands it a stepped clock's); a New in a flight goes
// in from the shot timer's hook before each step.

#include "game/match_event.h"
#include "game/match_replay.h"
#include "ui/playback_rounds.h"
#include "ui/shot_timer.h"
#include "ui/turn_pace.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>

class QEvent;
class QLineEdit;
class QMessageBox;

namespace ui {

class MainWindow;

using std::chrono::milliseconds;

struct PlaybackPace {
    milliseconds title_key{1000};      // from the window's opening to the first round
    milliseconds between_events{700};  // from one event's end to the next's first key
    milliseconds key_gap{120};         // from one key to the next, and to Enter
    milliseconds between_boxes{400};   // from the angle's last key to the velocity's first
    milliseconds round_message{1500};  // how long a round's message stays up
};

class MatchPlayer final : public QObject {
public:
    // What both panels' captions end with while it plays.
    static constexpr const char* caption_mark = " (REPLAY)";
    // The box once the record has ended whole, shown when the game next
    // waits for a move; its title is the application's.
    static constexpr const char* end_text = "The recorded match has ended. The players may play on from here.";
    // While a box or a menu of the person's holds the playback, how often it looks again.
    static constexpr milliseconds hold_poll{100};
    // Until an event has ended (its shot flown, a round's box closed), how
    // often it looks: as often as the shot steps.
    static constexpr milliseconds end_poll = ShotTimer::step_interval;

    // `window` takes its rounds from `rounds`, whose events it plays;
    // `finished` is told once how the playback ended. `timers`, which must
    // outlive it, time every wait.
    MatchPlayer(MainWindow& window, PlaybackRounds& rounds, std::function<void(const game::ReplayVerdict&)> finished,
                const PlaybackPace& pace = {}, PaceTimers& timers = event_loop_timers());
    ~MatchPlayer() override;
    MatchPlayer(const MatchPlayer&) = delete;
    MatchPlayer& operator=(const MatchPlayer&) = delete;

    [[nodiscard]] bool playing() const { return m_playing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void feed();
    void play(const game::RoundBegun& round);
    void play(const game::ShotFired& shot);
    void play(const game::NewGame& new_game);
    void play(const game::ScoreTyped& score);
    void type_next_key();
    void press_enter();
    void new_in_flight();
    void take_new_game();
    void after_action();
    void schedule(milliseconds delay, void (MatchPlayer::*step)());
    // The step scheduled, once its time has come.
    void run_step();
    void check(const game::MatchEvent& event);
    // True when the rounds could not give the game its round: the playback stopped.
    bool rounds_failed();
    void stop_at(std::size_t event, std::string what);
    void finish();
    void end(game::ReplayVerdict verdict);
    // Both panels' captions with the mark, or back without it.
    void mark_captions(bool replaying);
    // The end box, once the game waits for a move and nothing holds it.
    void show_end_box();
    void send_own(QObject& receiver, QEvent& event);
    [[nodiscard]] QLineEdit& box(game::Control control) const;
    [[nodiscard]] bool guarded_input(QObject* watched) const;

    MainWindow& m_window;
    PlaybackRounds& m_rounds;
    std::function<void(const game::ReplayVerdict&)> m_finished;
    PlaybackPace m_pace;
    std::span<const game::RecordedEvent> m_events;
    std::size_t m_checked = 0;
    bool m_playing = true;

    std::unique_ptr<PaceTimer> m_timer;
    void (MatchPlayer::*m_step)() = nullptr;
    std::unique_ptr<PaceTimer> m_message_close;
    std::unique_ptr<PaceTimer> m_end_box_wait;
    QPointer<QMessageBox> m_round_message;
    // The shot being typed: its boxes' texts, which box, how many keys.
    const game::ShotFired* m_shot = nullptr;
    bool m_typing_velocity = false;
    std::size_t m_typed = 0;
    // Its own key on its way: the one input that passes the guard.
    const QEvent* m_own_event = nullptr;
    // While its own New runs: any other comes from the person's menu.
    bool m_taking_new = false;
};

// The one line that says how the playback of `file` ended.
[[nodiscard]] std::string playback_line(const std::string& file, const game::ReplayVerdict& verdict);

} // namespace ui
