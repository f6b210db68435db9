#include "ui/computer_opponent.h"

#include "game/game.h"
#include "ui/held_input.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

#include <utility>

namespace ui {

using game::Control;
using game::Side;

ComputerOpponent::ComputerOpponent(MainWindow& window, ComputerSides sides, int skill, std::uint32_t seed,
                                   const PaceRanges& pace, PaceTimers& timers)
    : m_window(window), m_sides(sides), m_pace(seed, pace), m_timer(timers.make([this] { next_step(); })),
      m_demo_start(timers.make([this] { start_demo(); })), m_message_close(timers.make([this] {
          if (m_round_message)
              m_round_message->accept();
      }))
{
    if (sides == ComputerSides::green || sides == ComputerSides::both)
        m_green.emplace(Side::green, skill, seed);
    if (sides == ComputerSides::red || sides == ComputerSides::both)
        m_red.emplace(Side::red, skill, seed + 1);

    window.game().set_turn_listener([this](Side side) { turn_begins(side); });

    for (Side side : {Side::green, Side::red}) {
        if (!plays(side))
            continue;
        const game::SideControls own = game::controls_of(side);
        for (Control c : {own.angle, own.velocity, own.fire})
            window.control(c)->installEventFilter(this);
    }
    mark_captions();
    if (playing_both()) {
        // The demo runs unattended.
        close_round_messages();
        m_demo_start->start(demo_start_time);
    }
}

ComputerOpponent::~ComputerOpponent()
{
    // The window may outlive it: it must call back no more.
    m_window.game().set_turn_listener({});
    if (m_closes_messages)
        m_window.widget_window().set_message_listener({});
}

void ComputerOpponent::close_round_messages()
{
    m_closes_messages = true;
    m_window.widget_window().set_message_listener([this](game::MessageKind kind, QMessageBox& box) {
        if (game::ends_round(kind))
            dismiss_round_message(box);
    });
}

bool ComputerOpponent::plays(Side side) const
{
    return side == Side::green ? m_green.has_value() : m_red.has_value();
}

void ComputerOpponent::mark_captions()
{
    for (Side side : {Side::green, Side::red}) {
        if (!plays(side))
            continue;
        auto* panel = static_cast<QGroupBox*>(m_window.control(game::controls_of(side).panel));
        panel->setTitle(panel->title() + QString::fromLatin1(caption_mark));
        panel->setAccessibleName(panel->accessibleName() + QStringLiteral(" (computer)"));
    }
}

void ComputerOpponent::turn_begins(Side side)
{
    // A new round or a passed turn replaces whatever move was under way;
    // its thinking starts after any box or menu that was open.
    m_timer->stop();
    m_step = Step::idle;
    m_held = false;
    const game::Game& game = m_window.game();
    if (game.round().number != m_round) {
        m_round = game.round().number;
        m_shots_in_round = 0;
    }
    if (!plays(side)) {
        hand_over_keys(side);
        return;
    }
    m_side = side;
    m_step = Step::think;
    // Its last ball of the round, none on a fresh battlefield: a near miss
    // needs less thought than a new field.
    const LastShot last
        = judge_last_shot(game.round().last_landing_of(side), game.round().cannons.of(game::other(side)));
    m_timer->start(m_pace.think(last));
}

bool ComputerOpponent::held(PaceTimer& timer, bool& was_held)
{
    if (move_held()) {
        was_held = true;
        timer.start(hold_poll);
        return true;
    }
    if (!std::exchange(was_held, false))
        return false;
    // Just closed: a person would not type at once.
    timer.start(reaction_time);
    return true;
}

void ComputerOpponent::hand_over_keys(Side side)
{
    // Turns passed within a round come with the focus already; a round's
    // first turn on green does not, as two people at one keyboard click
    // into their box. Against the computer the person's keys go straight in.
    const game::Round& round = m_window.game().round();
    if (round.last_landing_of(Side::green) || round.last_landing_of(Side::red))
        return;
    m_window.widget_window().set_focus(game::controls_of(side).angle);
}

void ComputerOpponent::next_step()
{
    if (held(*m_timer, m_held))
        return;
    const game::SideControls own = game::controls_of(m_side);
    switch (m_step) {
    case Step::idle:
        return;
    case Step::think:
        think();
        return;
    case Step::type_angle:
        type_next_character(own.angle, m_shot.angle, Step::type_velocity);
        return;
    case Step::type_velocity:
        type_next_character(own.velocity, m_shot.velocity, Step::press_enter);
        return;
    case Step::press_enter:
        // The other player is still looking at the round's box.
        if (m_shared.may_fire && !m_shared.may_fire()) {
            m_timer->start(hold_poll);
            return;
        }
        press_enter();
        return;
    }
}

void ComputerOpponent::think()
{
    if (playing_both() && m_shots_in_round >= shots_before_new_game) {
        // Neither side hits on this battlefield; a new one is a menu command away.
        m_step = Step::idle;
        take_new_game();
        return;
    }
    if (m_shared.shots_in_round && m_shared.shots_in_round() >= shots_before_new_game) {
        // Over the network New applies at once unless the match is paused:
        // the round it begins tells its turn; otherwise it looks again.
        const int round = m_window.game().round().number;
        take_new_game();
        if (m_window.game().round().number == round)
            m_timer->start(hold_poll);
        return;
    }
    game::ComputerPlayer& player = m_side == Side::green ? *m_green : *m_red;
    m_shot = player.choose(m_window.game().round());
    m_typed = 0;
    m_step = Step::type_angle;
    next_step();
}

void ComputerOpponent::type_next_character(Control control, const std::string& text, Step after)
{
    QLineEdit& edit = box(control);
    if (m_typed == 0)
        edit.setFocus(Qt::OtherFocusReason);
    // Each key shows all it has typed so far, the first replacing what the
    // box held. Set whole, the box keeps no undo history of the computer's
    // keys, which would grow turn after turn in a round that never ends.
    ++m_typed;
    edit.setText(QString::fromStdString(text.substr(0, m_typed)));
    if (m_typed < text.size()) {
        m_timer->start(m_pace.key_gap());
        return;
    }
    m_typed = 0;
    m_step = after;
    m_timer->start(after == Step::type_velocity ? m_pace.between_boxes() : m_pace.key_gap());
}

void ComputerOpponent::press_enter()
{
    m_step = Step::idle;
    QLineEdit& edit = box(game::controls_of(m_side).velocity);
    if (!edit.isEnabled() || !edit.isVisible())
        return;
    ++m_shots_in_round;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // The shot is handed to the game, whose window steps it from here on.
    send_own(edit, press);
    if (!m_window.widget_window().ended())
        send_own(edit, release);
}

void ComputerOpponent::send_own(QObject& receiver, QEvent& event)
{
    // Only this event passes its guard: the person's keys and clicks on its
    // boxes still do nothing.
    m_own_event = &event;
    QApplication::sendEvent(&receiver, &event);
    m_own_event = nullptr;
}

void ComputerOpponent::start_demo()
{
    if (held(*m_demo_start, m_demo_held))
        return;
    if (m_window.game().state().round_started)
        return;
    // As a person's key at the title screen: the window starts the round.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&m_window, &press);
    QApplication::sendEvent(&m_window, &release);
}

void ComputerOpponent::take_new_game()
{
    // The menu's own command, as a person's click on it runs it.
    if (auto* command = m_window.findChild<QAction*>(QStringLiteral("m_new")); command != nullptr)
        command->trigger();
}

QLineEdit& ComputerOpponent::box(Control control) const
{
    return *static_cast<QLineEdit*>(m_window.control(control));
}

bool ComputerOpponent::owned(QObject* watched) const
{
    for (Side side : {Side::green, Side::red}) {
        if (!plays(side))
            continue;
        const game::SideControls own = game::controls_of(side);
        for (Control c : {own.angle, own.velocity, own.fire})
            if (watched == m_window.control(c))
                return true;
    }
    return false;
}

bool ComputerOpponent::eventFilter(QObject* watched, QEvent* event)
{
    if (!is_input(*event) || !owned(watched))
        return false;
    // The person's keys and clicks on the computer's own controls do nothing.
    return event != m_own_event;
}

void ComputerOpponent::dismiss_round_message(QMessageBox& box)
{
    // Built and about to open: it closes after its time, unless gone by then.
    m_round_message = &box;
    m_message_close->start(message_time);
}

} // namespace ui
