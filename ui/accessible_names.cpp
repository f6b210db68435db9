#include "ui/accessible_names.h"

#include <QLabel>

#include <array>
#include <utility>

namespace ui {

namespace {

using game::Control;

QString to_qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// clang-format off
// The title is one name over two labels; either starts the game.
constexpr std::array<std::pair<Control, AccessibleText>, 13> texts{{
    {Control::green_panel,    {"Green's input", "Green's turn: enter an angle and a velocity, then fire"}},
    {Control::green_angle,    {"Green's angle", "Firing angle in degrees, 20 to 90; Enter fires"}},
    {Control::green_velocity, {"Green's velocity", "Firing velocity, 5 or more; Enter fires"}},
    {Control::green_fire,     {"Fire green's shot", "Fires with green's angle and velocity"}},
    {Control::red_panel,      {"Red's input", "Red's turn: enter an angle and a velocity, then fire"}},
    {Control::red_angle,      {"Red's angle", "Firing angle in degrees, 20 to 90; Enter fires"}},
    {Control::red_velocity,   {"Red's velocity", "Firing velocity, 5 or more; Enter fires"}},
    {Control::red_fire,       {"Fire red's shot", "Fires with red's angle and velocity"}},
    {Control::green_score,    {"Green's score", "Rounds green has won"}},
    {Control::red_score,      {"Red's score", "Rounds red has won"}},
    {Control::wind_label,     {"Wind", ""}},
    {Control::title,          {"Zwack Pliff", "Click it or press a key to start"}},
    {Control::subtitle,       {"Zwack Pliff", "Click it or press a key to start"}},
}};
// clang-format on

} // namespace

AccessibleText accessible_text(Control control)
{
    for (const auto& [c, text] : texts)
        if (c == control)
            return text;
    return {};
}

void set_accessible_text(QWidget& widget, Control control)
{
    const AccessibleText text = accessible_text(control);
    if (!text.name.empty())
        widget.setAccessibleName(to_qstring(text.name));
    if (!text.description.empty())
        widget.setAccessibleDescription(to_qstring(text.description));
    caption_changed(widget, control);
}

void caption_changed(QWidget& widget, Control control)
{
    if (control != Control::wind_label)
        return;
    if (auto* label = qobject_cast<QLabel*>(&widget))
        widget.setAccessibleDescription(label->text());
}

} // namespace ui
