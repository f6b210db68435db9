#include "game/headless_window.h"

#include "game/layout.h"

namespace game {

HeadlessWindow::HeadlessWindow()
{
    for (const ControlLayout& control : window_layout())
        m_texts[static_cast<std::size_t>(control.control)] = control.text;
}

std::string HeadlessWindow::text(Control control) const
{
    return m_texts[static_cast<std::size_t>(control)];
}

void HeadlessWindow::set_text(Control control, std::string_view text)
{
    m_texts[static_cast<std::size_t>(control)] = text;
}

} // namespace game
