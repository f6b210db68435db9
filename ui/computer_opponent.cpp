#include "ui/computer_opponent.h"

#include "game/game.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

namespace ui {

using game::Control;
using game::Side;

namespace {

bool is_input(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

bool is_round_message(const QMessageBox& box)
{
    const QString text = box.text();
    return text == QString::fromUtf8(game::texts::red_destroyed.data(), game::texts::red_destroyed.size())
        || text == QString::fromUtf8(game::texts::green_destroyed.data(), game::texts::green_destroyed.size());
}

} // namespace

ComputerOpponent::ComputerOpponent(MainWindow& window, ComputerSides sides, int skill, std::uint32_t seed)
    : m_window(window), m_sides(sides)
{
    if (sides == ComputerSides::green || sides == ComputerSides::both)
        m_green.emplace(Side::green, skill, seed);
    if (sides == ComputerSides::red || sides == ComputerSides::both)
        m_red.emplace(Side::red, skill, seed + 1);

    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { next_step(); });
    window.game().set_turn_listener([this](Side side) { turn_begins(side); });

    for (Side side : {Side::green, Side::red}) {
        if (!plays(side))
            continue;
        const game::SideControls own = game::controls_of(side);
        for (Control c : {own.angle, own.velocity, own.fire})
            window.control(c)->installEventFilter(this);
    }
    // The demo runs unattended: it closes the round's message itself.
    if (sides == ComputerSides::both)
        qApp->installEventFilter(this);
}

bool ComputerOpponent::plays(Side side) const
{
    return side == Side::green ? m_green.has_value() : m_red.has_value();
}

void ComputerOpponent::turn_begins(Side side)
{
    // A new round or a passed turn replaces whatever move was under way.
    m_timer.stop();
    m_step = Step::idle;
    if (!plays(side))
        return;
    m_side = side;
    m_step = Step::think;
    m_timer.start(think_time);
}

void ComputerOpponent::next_step()
{
    // A box on screen (the credits) holds the move until it is closed.
    if (QApplication::activeModalWidget() != nullptr) {
        m_timer.start(key_interval);
        return;
    }
    const game::SideControls own = game::controls_of(m_side);
    switch (m_step) {
    case Step::idle:
        return;
    case Step::think: {
        const game::Game& game = m_window.game();
        const game::GameState& state = game.state();
        game::ComputerPlayer& player = m_side == Side::green ? *m_green : *m_red;
        m_shot = player.choose({state.battlefield.terrain, state.battlefield.wind, game.cannons(), state.rounds,
                                state.last_landing[static_cast<std::size_t>(m_side)]});
        m_typed = 0;
        m_step = Step::type_angle;
        box(own.angle).setFocus(Qt::OtherFocusReason);
        next_step();
        return;
    }
    case Step::type_angle:
        type_next_character(own.angle, m_shot.angle, Step::type_velocity);
        return;
    case Step::type_velocity:
        type_next_character(own.velocity, m_shot.velocity, Step::press_enter);
        return;
    case Step::press_enter:
        press_enter();
        return;
    }
}

void ComputerOpponent::type_next_character(Control control, const std::string& text, Step after)
{
    QLineEdit& edit = box(control);
    if (m_typed == 0) {
        // The first key replaces what the box held.
        edit.setFocus(Qt::OtherFocusReason);
        edit.selectAll();
    }
    edit.insert(QString(QChar(text[m_typed])));
    ++m_typed;
    if (m_typed == text.size()) {
        m_typed = 0;
        m_step = after;
    }
    m_timer.start(key_interval);
}

void ComputerOpponent::press_enter()
{
    m_step = Step::idle;
    QLineEdit& edit = box(game::controls_of(m_side).velocity);
    if (!edit.isEnabled() || !edit.isVisible())
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    m_own_key = true;
    // The shot runs inside this call; the event loop goes on at its yields.
    QApplication::sendEvent(&edit, &press);
    m_own_key = false;
    if (!m_window.engine().ended())
        QApplication::sendEvent(&edit, &release);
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
    if (event->type() == QEvent::Show) {
        if (auto* message = qobject_cast<QMessageBox*>(watched); message != nullptr && is_round_message(*message))
            dismiss_round_message(*message);
        return false;
    }
    // The person's keys and clicks on the computer's own controls do nothing.
    return !m_own_key && is_input(*event) && owned(watched);
}

void ComputerOpponent::dismiss_round_message(QMessageBox& box)
{
    QTimer::singleShot(message_time, &box, [message = QPointer<QMessageBox>(&box)] {
        if (message)
            message->accept();
    });
}

} // namespace ui
