#include "ui/widget_window.h"
#include "ui/qt_text.h"

#include "ui/accessible_names.h"
#include "ui/message_box.h"
#include "ui/surface.h"
#include "ui/twips.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cassert>
#include <memory>

namespace ui {

WidgetWindow::WidgetWindow(QWidget& main_window, const game::Clock& clock)
    : m_main_window(main_window), m_clock(clock)
{
}

WidgetWindow::~WidgetWindow()
{
    // A box still open as the window goes tells no one it closed.
    if (m_box) {
        QObject::disconnect(m_box, nullptr, nullptr, nullptr);
        delete m_box;
    }
}

void WidgetWindow::attach(game::Control control, QWidget& widget, game::TwipPoint top_left)
{
    m_widgets[static_cast<std::size_t>(control)] = &widget;
    move(control, top_left);
}

QWidget* WidgetWindow::widget(game::Control control) const
{
    return m_widgets[static_cast<std::size_t>(control)];
}

QWidget& WidgetWindow::at(game::Control control) const
{
    QWidget* w = widget(control);
    assert(w != nullptr);
    return *w;
}

void WidgetWindow::set_persistent_drawing(bool on) { m_surface->set_persistent_drawing(on); }
void WidgetWindow::clear_surface() { m_surface->clear(); }

void WidgetWindow::fill_box(game::TwipPoint corner1, game::TwipPoint corner2, game::Colour colour)
{
    m_surface->fill_box(corner1, corner2, colour);
}

void WidgetWindow::fill_disc(game::TwipPoint centre, float radius, game::Colour colour)
{
    m_surface->fill_disc(centre, radius, colour);
}

void WidgetWindow::set_visible(game::Control control, bool shown)
{
    QWidget& w = at(control);
    // Hiding the control with the focus (New during red's turn) would pass
    // the focus on down the tab order, into a score box.
    if (!shown)
        keep_focus_off(w);
    w.setVisible(shown);
}

void WidgetWindow::keep_focus_off(const QWidget& leaving)
{
    // The window itself takes the focus: its keys do nothing once the title
    // is gone, as on a fresh round with green picked.
    const QWidget* focus = m_main_window.focusWidget();
    if (focus != nullptr && (focus == &leaving || leaving.isAncestorOf(focus)))
        m_main_window.setFocus(Qt::OtherFocusReason);
}

void WidgetWindow::move(game::Control control, game::TwipPoint top_left)
{
    at(control).move(to_pixel(top_left.x), to_pixel(top_left.y));
}

std::string WidgetWindow::text(game::Control control) const
{
    QWidget* w = &at(control);
    if (auto* box = qobject_cast<QLineEdit*>(w))
        return box->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text().toStdString();
    if (auto* button = qobject_cast<QPushButton*>(w))
        return button->text().toStdString();
    if (auto* panel = qobject_cast<QGroupBox*>(w))
        return panel->title().toStdString();
    return {};
}

void WidgetWindow::set_text(game::Control control, std::string_view text)
{
    QWidget* w = &at(control);
    const QString value = to_qstring(text);
    if (auto* box = qobject_cast<QLineEdit*>(w))
        box->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(value);
        caption_changed(*label, control);
    }
    else if (auto* button = qobject_cast<QPushButton*>(w))
        button->setText(value);
    else if (auto* panel = qobject_cast<QGroupBox*>(w))
        panel->setTitle(value);
}

void WidgetWindow::set_enabled(game::Control control, bool enabled)
{
    QWidget& w = at(control);
    // A control that loses the focus by being disabled would pass it on to
    // the next one in the tab order, a score box, and keys typed during a
    // shot would change the score.
    if (!enabled)
        keep_focus_off(w);
    w.setEnabled(enabled && !m_locked[static_cast<std::size_t>(control)]);
}

void WidgetWindow::lock_disabled(game::Control control, bool locked)
{
    m_locked[static_cast<std::size_t>(control)] = locked;
    QWidget& w = at(control);
    if (locked) {
        keep_focus_off(w);
        w.setEnabled(false);
    }
}

void WidgetWindow::set_focus(game::Control control)
{
    QWidget& w = at(control);
    // A box this keyboard may not type into (the other machine's, over the
    // network) leaves the keys with the window.
    if (auto* box = qobject_cast<QLineEdit*>(&w); box && box->isReadOnly()) {
        keep_focus_off(w);
        m_main_window.setFocus(Qt::OtherFocusReason);
        return;
    }
    w.setFocus(Qt::OtherFocusReason);
    // Typing replaces the value handed over; a click still places the cursor.
    if (auto* box = qobject_cast<QLineEdit*>(&w))
        box->selectAll();
}

bool WidgetWindow::show_message(game::MessageKind kind)
{
    if (m_ended)
        return false;
    // The player has seen the rounds being caught up with elsewhere.
    if (m_fast_forward && game::ends_round(kind))
        return false;
    const game::MessageText texts = game::message_text(kind);
    const QString caption
        = texts.title.empty() ? QGuiApplication::applicationDisplayName() : to_qstring(texts.title);
    m_message_up = kind;
    if (m_message_handler) {
        m_message_handler(to_qstring(texts.text), caption);
        m_message_up.reset();
        return false;
    }
    open_box(to_qstring(texts.text), caption);
    return true;
}

void WidgetWindow::open_box(const QString& text, const QString& title)
{
    std::unique_ptr<QMessageBox> box = make_message_box(m_main_window, text, title);
    if (m_message_listener)
        m_message_listener(*m_message_up, *box);
    m_box = box.release();
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(m_box, &QDialog::finished, &m_main_window, [this] { box_closed(); });
    open_message_box(*m_box);
}

void WidgetWindow::box_closed()
{
    m_message_up.reset();
    m_box = nullptr;
    give_back_activation(m_main_window);
    if (m_message_closed)
        m_message_closed();
}

void WidgetWindow::set_fast_forward(bool on)
{
    m_fast_forward = on;
    m_clock.set_catching_up(on);
}

void WidgetWindow::end_program()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_end_handler)
        m_end_handler();
    if (m_box) {
        QObject::disconnect(m_box, nullptr, nullptr, nullptr);
        m_box->close();
    }
    m_main_window.hide();
    QCoreApplication::exit(0);
}

} // namespace ui
