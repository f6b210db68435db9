#include "ui/match_player.h"

#include "game/game.h"
#include "ui/held_input.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/quoted.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

#include <algorithm>

namespace ui {

using game::Control;

namespace {

// What the person could start a round, a shot or a score with.
constexpr Control guarded_controls[] = {Control::green_angle, Control::green_velocity, Control::green_fire,
                                        Control::green_score, Control::red_angle,      Control::red_velocity,
                                        Control::red_fire,    Control::red_score,      Control::title,
                                        Control::subtitle};

} // namespace

MatchPlayer::MatchPlayer(MainWindow& window, PlaybackRounds& rounds,
                         std::function<void(const game::ReplayVerdict&)> finished, const PlaybackPace& pace,
                         PaceTimers& timers)
    : m_window(window), m_rounds(rounds), m_finished(std::move(finished)), m_pace(pace), m_events(rounds.events()),
      m_timer(timers.make([this] { run_step(); })),
      m_message_close(timers.make([this] {
          if (m_round_message)
              m_round_message->accept();
      })),
      m_end_box_wait(timers.make([this] { show_end_box(); }))
{
    window.game().set_event_listener([this](const game::MatchEvent& event) { check(event); });
    window.shot_timer().before_step = [this] { new_in_flight(); };
    window.widget_window().set_message_listener([this](game::MessageKind kind, QMessageBox& box) {
        if (!m_playing || !game::ends_round(kind))
            return;
        // Built and about to open: it closes after its time, unless gone by then.
        m_round_message = &box;
        m_message_close->start(m_pace.round_message);
    });
    window.installEventFilter(this);
    for (Control c : guarded_controls)
        window.control(c)->installEventFilter(this);
    mark_captions(true);
    schedule(m_pace.title_key, &MatchPlayer::feed);
}

MatchPlayer::~MatchPlayer()
{
    // The window may outlive it: it must call back no more.
    m_window.game().set_event_listener({});
    m_window.shot_timer().before_step = {};
    m_window.widget_window().set_message_listener({});
}

void MatchPlayer::schedule(milliseconds delay, void (MatchPlayer::*step)())
{
    m_step = step;
    m_timer->start(delay);
}

void MatchPlayer::run_step()
{
    if (m_playing && m_step != nullptr)
        (this->*m_step)();
}

void MatchPlayer::feed()
{
    if (move_held()) {
        schedule(hold_poll, &MatchPlayer::feed);
        return;
    }
    const std::size_t next = m_rounds.next_event();
    if (next >= m_events.size()) {
        if (m_checked < m_events.size())
            stop_at(m_checked, "the game did not do what the record has next");
        else
            finish();
        return;
    }
    std::visit([this](const auto& event) { play(event); }, m_events[next].event);
}

void MatchPlayer::play(const game::RoundBegun&)
{
    // Only the title screen begins a round by itself; the game's own rounds
    // (New, a win) take their draws as they begin.
    if (m_window.game().state().round_started) {
        stop_at(m_rounds.next_event(), "a round begun with nothing that begins one");
        return;
    }
    // As a person's key at the title screen: the window starts the round.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    send_own(m_window, press);
    send_own(m_window, release);
    after_action();
}

void MatchPlayer::play(const game::ShotFired& shot)
{
    const game::Game& game = m_window.game();
    if (!game.state().round_started || shot.side != game.round().turn) {
        stop_at(m_rounds.next_event(), "a shot for the side not on turn");
        return;
    }
    m_shot = &shot;
    m_typing_velocity = false;
    m_typed = 0;
    type_next_key();
}

// Types one more key per call, first the angle, then the velocity. For "45" the first call shows
// "4" and arms itself again; the second shows "45", resets m_typed and moves on to the other box.
// An empty text takes one call, which clears the box.
void MatchPlayer::type_next_key()
{
    if (move_held()) {
        schedule(hold_poll, &MatchPlayer::type_next_key);
        return;
    }
    const game::SideControls own = game::controls_of(m_shot->side);
    QLineEdit& edit = box(m_typing_velocity ? own.velocity : own.angle);
    const QString text = QString::fromStdString(m_typing_velocity ? m_shot->velocity : m_shot->angle);
    if (m_typed == 0)
        edit.setFocus(Qt::OtherFocusReason);
    // Each key shows all typed so far, the first replacing what the box
    // held; set whole, the box keeps no undo history of the playback's keys.
    m_typed = std::min<std::size_t>(m_typed + 1, static_cast<std::size_t>(text.size()));
    edit.setText(text.left(static_cast<qsizetype>(m_typed)));
    if (m_typed < static_cast<std::size_t>(text.size())) {
        schedule(m_pace.key_gap, &MatchPlayer::type_next_key);
        return;
    }
    m_typed = 0;
    if (m_typing_velocity) {
        schedule(m_pace.key_gap, &MatchPlayer::press_enter);
        return;
    }
    m_typing_velocity = true;
    schedule(m_pace.between_boxes, &MatchPlayer::type_next_key);
}

void MatchPlayer::press_enter()
{
    if (move_held()) {
        schedule(hold_poll, &MatchPlayer::press_enter);
        return;
    }
    QLineEdit& edit = box(game::controls_of(m_shot->side).velocity);
    m_shot = nullptr;
    // Past the shot before it runs: a New in its flight is the next event.
    ++m_rounds.next_event();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // The shot is handed to the game, whose window steps it from here on.
    send_own(edit, press);
    if (!m_window.widget_window().ended())
        send_own(edit, release);
    after_action();
}

void MatchPlayer::play(const game::NewGame& new_game)
{
    if (new_game.flight_step) {
        stop_at(m_rounds.next_event(), "a New during a flight, with no flight at that step");
        return;
    }
    ++m_rounds.next_event();
    take_new_game();
    after_action();
}

void MatchPlayer::play(const game::ScoreTyped& score)
{
    box(game::controls_of(score.side).score).setText(QString::fromStdString(score.text));
    ++m_rounds.next_event();
    (void)m_window.game().apply(score);
    m_window.game_called();
    after_action();
}

void MatchPlayer::new_in_flight()
{
    const std::size_t next = m_rounds.next_event();
    if (!m_playing || next >= m_events.size())
        return;
    const auto* new_game = std::get_if<game::NewGame>(&m_events[next].event);
    if (new_game == nullptr || !new_game->flight_step || new_game->flight_step != m_window.game().flight_step())
        return;
    ++m_rounds.next_event();
    take_new_game();
}

void MatchPlayer::take_new_game()
{
    // The menu's own command, as a person's click on it runs it.
    if (auto* command = m_window.findChild<QAction*>(QStringLiteral("m_new")); command != nullptr) {
        // trigger() runs the command before it returns, so the flag covers just this New and
        // check() can tell it from the person's.
        m_taking_new = true;
        command->trigger();
        m_taking_new = false;
    }
}

void MatchPlayer::after_action()
{
    if (!m_playing || rounds_failed() || m_window.widget_window().ended())
        return;
    // The next event's pause begins once this one has ended: its shot
    // flown, a round's box closed.
    const game::Waiting waiting = m_window.game().waiting();
    if (waiting == game::Waiting::step || waiting == game::Waiting::box) {
        schedule(end_poll, &MatchPlayer::after_action);
        return;
    }
    schedule(m_pace.between_events, &MatchPlayer::feed);
}

void MatchPlayer::check(const game::MatchEvent& event)
{
    if (!m_playing || rounds_failed())
        return;
    const std::size_t n = m_checked;
    if (std::holds_alternative<game::NewGame>(event) && !m_taking_new) {
        // The menu stays the person's: their New ends the playback, the record is not at fault.
        stop_at(n, "New from the menu: the playback stops here");
        return;
    }
    if (auto difference = game::differs_from_record(m_events, n, event, m_window.game().digest())) {
        stop_at(difference->event, std::move(difference->what));
        return;
    }
    ++m_checked;
    if (m_checked == m_events.size())
        finish();
}

bool MatchPlayer::rounds_failed()
{
    const auto failure = m_rounds.take_failure();
    if (!failure)
        return false;
    if (failure->difference)
        stop_at(failure->difference->event, failure->difference->what);
    else
        finish();
    return true;
}

void MatchPlayer::stop_at(std::size_t event, std::string what)
{
    end({m_checked, event, std::move(what)});
}

void MatchPlayer::finish()
{
    end({m_checked, std::nullopt, {}});
}

void MatchPlayer::end(game::ReplayVerdict verdict)
{
    if (!m_playing)
        return;
    m_playing = false;
    m_rounds.stop();
    m_timer->stop();
    mark_captions(false);
    // Only a record played to its end has the box; a difference or the
    // person's New is told by the playback's line, and the window is theirs.
    if (!verdict.first_difference)
        m_end_box_wait->start(end_poll);
    if (m_finished)
        m_finished(verdict);
}

void MatchPlayer::mark_captions(bool replaying)
{
    const QString mark = QString::fromLatin1(caption_mark);
    // What a screen reader says, in the words it reads a caption's end in.
    const QString said = QStringLiteral(" (replay)");
    const auto marked = [replaying](QString text, const QString& end) {
        if (replaying)
            return text + end;
        text.chop(text.endsWith(end) ? end.size() : 0);
        return text;
    };
    for (game::Side side : {game::Side::green, game::Side::red}) {
        auto* panel = static_cast<QGroupBox*>(m_window.control(game::controls_of(side).panel));
        panel->setTitle(marked(panel->title(), mark));
        panel->setAccessibleName(marked(panel->accessibleName(), said));
    }
}

void MatchPlayer::show_end_box()
{
    if (m_window.widget_window().ended())
        return;
    // After the last shot has flown, and after any round's box or menu the
    // person has open.
    if (move_held()) {
        m_end_box_wait->start(hold_poll);
        return;
    }
    if (m_window.game().waiting() != game::Waiting::move) {
        m_end_box_wait->start(end_poll);
        return;
    }
    QMessageBox* box =
        make_message_box(m_window, QString::fromLatin1(end_text), QGuiApplication::applicationDisplayName())
            .release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    QWidget& window = m_window;
    QObject::connect(box, &QDialog::finished, box, [&window] { give_back_activation(window); });
    open_message_box(*box);
}

void MatchPlayer::send_own(QObject& receiver, QEvent& event)
{
    // Only this event passes the guard on the person's input.
    m_own_event = &event;
    QApplication::sendEvent(&receiver, &event);
    m_own_event = nullptr;
}

// The cast is unchecked: pass only angle, velocity or score controls.
QLineEdit& MatchPlayer::box(Control control) const
{
    return *static_cast<QLineEdit*>(m_window.control(control));
}

bool MatchPlayer::guarded_input(QObject* watched) const
{
    if (watched == &m_window)
        return true;
    return std::any_of(std::begin(guarded_controls), std::end(guarded_controls),
                       [&](Control c) { return watched == m_window.control(c); });
}

bool MatchPlayer::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_playing || !is_input(*event) || !guarded_input(watched))
        return false;
    // The person's keys and clicks do nothing while the record plays.
    return event != m_own_event;
}

std::string playback_line(const std::string& file, const game::ReplayVerdict& verdict)
{
    const std::string prefix = "zwackpliff: " + quoted(file) + ": ";
    // The header is line 1, the first event line 2.
    if (verdict.first_difference)
        return prefix + "line " + std::to_string(*verdict.first_difference + 2) + ": " + verdict.difference + "\n";
    return prefix + std::to_string(verdict.events_checked) + " events played back, every digest as recorded\n";
}

} // namespace ui
