#include "ui/widget_window.h"

#include "ui/accessible_names.h"
#include "ui/message_box.h"
#include "ui/surface.h"
#include "ui/twips.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cassert>

namespace ui {

namespace {

QString to_qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

WidgetWindow::WidgetWindow(QWidget& form, Pace pace)
    : m_form(form), m_pacer(pace),
      m_message_handler([this](const QString& text, const QString& title) {
          show_message_box(m_form, text, title);
      })
{
}

void WidgetWindow::attach(game::Control control, QWidget& widget, float left, float top, float width,
                        float height)
{
    Slot& s = m_slots[static_cast<std::size_t>(control)];
    s.widget = &widget;
    s.left = left;
    s.top = top;
    s.width = width;
    s.height = height;
    place(s);
}

QWidget* WidgetWindow::widget(game::Control control) const
{
    return slot(control).widget;
}

const WidgetWindow::Slot& WidgetWindow::slot(game::Control control) const
{
    const Slot& s = m_slots[static_cast<std::size_t>(control)];
    assert(s.widget != nullptr);
    return s;
}

void WidgetWindow::place(Slot& s)
{
    s.widget->move(to_pixel(s.left), to_pixel(s.top));
}

void WidgetWindow::set_persistent_drawing(bool on) { m_surface->set_persistent_drawing(on); }
void WidgetWindow::clear_surface() { m_surface->clear(); }

void WidgetWindow::fill_box(game::TwipPoint corner1, game::TwipPoint corner2, game::Colour colour)
{
    m_surface->fill_box(corner1, corner2, colour);
}

void WidgetWindow::set_fill_style(game::FillStyle style) { m_surface->set_fill_style(style); }
void WidgetWindow::set_fill_colour(game::Colour colour) { m_surface->set_fill_colour(colour); }

void WidgetWindow::circle(game::TwipPoint centre, float radius, game::Colour outline)
{
    m_surface->circle(centre, radius, outline);
}

void WidgetWindow::set_visible(game::Control control, bool shown)
{
    slot(control).widget->setVisible(shown);
}

bool WidgetWindow::visible(game::Control control) const
{
    return !slot(control).widget->isHidden();
}

float WidgetWindow::left(game::Control control) const { return slot(control).left; }
float WidgetWindow::top(game::Control control) const { return slot(control).top; }
float WidgetWindow::width(game::Control control) const { return slot(control).width; }
float WidgetWindow::height(game::Control control) const { return slot(control).height; }

void WidgetWindow::set_left(game::Control control, float twips)
{
    Slot& s = m_slots[static_cast<std::size_t>(control)];
    assert(s.widget != nullptr);
    s.left = twips;
    place(s);
}

void WidgetWindow::set_top(game::Control control, float twips)
{
    Slot& s = m_slots[static_cast<std::size_t>(control)];
    assert(s.widget != nullptr);
    s.top = twips;
    place(s);
}

std::string WidgetWindow::text(game::Control control) const
{
    QWidget* w = slot(control).widget;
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
    QWidget* w = slot(control).widget;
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
    QWidget* w = slot(control).widget;
    // A control that loses the focus by being disabled would pass it on to
    // the next one in the tab order, a score box, and keys typed during a
    // shot would change the score. The window itself takes it instead: its
    // keys do nothing once the title is gone.
    const QWidget* focus = m_form.focusWidget();
    if (!enabled && focus != nullptr && (focus == w || w->isAncestorOf(focus)))
        m_form.setFocus(Qt::OtherFocusReason);
    w->setEnabled(enabled);
}

void WidgetWindow::set_focus(game::Control control)
{
    QWidget* w = slot(control).widget;
    w->setFocus(Qt::OtherFocusReason);
    // Typing replaces the value handed over; a click still places the cursor.
    if (auto* box = qobject_cast<QLineEdit*>(w))
        box->selectAll();
}

void WidgetWindow::message_box(std::string_view text, std::string_view title)
{
    throw_if_ended();
    const QString caption = title.empty() ? QGuiApplication::applicationDisplayName() : to_qstring(title);
    m_message_handler(to_qstring(text), caption);
    // Ending the program closes the box too; nothing after it may run.
    throw_if_ended();
}

void WidgetWindow::yield()
{
    throw_if_ended();
    m_pacer.yield([this] { return m_ended; });
    throw_if_ended();
}

void WidgetWindow::end_program()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_end_handler)
        m_end_handler();
    m_form.hide();
    // Leaves every event loop, nested ones included: the shot's yields and
    // any open box.
    QCoreApplication::exit(0);
}

void WidgetWindow::throw_if_ended() const
{
    if (m_ended)
        throw game::ProgramEnded{};
}

} // namespace ui
