#include "memory_window.h"

#include "game/layout.h"

#include <cstddef>

namespace test {

using game::Control;

namespace {

std::size_t index(Control control)
{
    return static_cast<std::size_t>(control);
}

} // namespace

MemoryWindow::MemoryWindow()
{
    for (const game::ControlLayout& layout : game::window_layout()) {
        ControlState& s = at(layout.control);
        s.place = {layout.box.left, layout.box.top};
        s.text = layout.text;
        s.visible = layout.shown;
    }
}

// The call goes into the log, or into a scratch record when logging is off.
WindowCall& MemoryWindow::log(WindowCall::Kind kind, Control control)
{
    WindowCall& call = logging ? m_calls.emplace_back() : (m_scratch = WindowCall{});
    call.kind = kind;
    call.control = control;
    return call;
}

ControlState& MemoryWindow::at(Control control)
{
    return m_controls[index(control)];
}

const ControlState& MemoryWindow::state(Control control) const
{
    return m_controls[index(control)];
}

void MemoryWindow::set_persistent_drawing(bool on)
{
    WindowCall& call = log(WindowCall::Kind::persistent_drawing);
    call.on = on;
    m_persistent = on;
    if (on_call)
        on_call(call);
}

void MemoryWindow::clear_surface()
{
    const WindowCall& call = log(WindowCall::Kind::clear_surface);
    m_picture.clear();
    if (on_call)
        on_call(call);
}

void MemoryWindow::fill_box(game::TwipPoint corner1, game::TwipPoint corner2, game::Colour colour)
{
    WindowCall& call = log(WindowCall::Kind::fill_box);
    call.point1 = corner1;
    call.point2 = corner2;
    call.colour = colour;
    if (logging)
        m_picture.push_back(call);
    if (on_call)
        on_call(call);
}

void MemoryWindow::fill_disc(game::TwipPoint centre, float radius, game::Colour colour)
{
    WindowCall& call = log(WindowCall::Kind::fill_disc);
    call.point1 = centre;
    call.value = radius;
    call.colour = colour;
    call.on = m_persistent;
    if (logging)
        m_picture.push_back(call);
    if (on_call)
        on_call(call);
}

void MemoryWindow::set_visible(Control control, bool shown)
{
    WindowCall& call = log(WindowCall::Kind::visible, control);
    call.on = shown;
    at(control).visible = shown;
    if (on_call)
        on_call(call);
}

void MemoryWindow::move(Control control, game::TwipPoint top_left)
{
    WindowCall& call = log(WindowCall::Kind::move, control);
    call.point1 = top_left;
    at(control).place = top_left;
    if (on_call)
        on_call(call);
}

std::string MemoryWindow::text(Control control) const
{
    return state(control).text;
}

void MemoryWindow::set_text(Control control, std::string_view text)
{
    WindowCall& call = log(WindowCall::Kind::text, control);
    if (logging)
        call.text = text;
    at(control).text = text;
    if (on_call)
        on_call(call);
}

void MemoryWindow::type(Control box, std::string_view text)
{
    at(box).text = text;
}

void MemoryWindow::set_enabled(Control control, bool enabled)
{
    WindowCall& call = log(WindowCall::Kind::enabled, control);
    call.on = enabled;
    at(control).enabled = enabled;
    if (on_call)
        on_call(call);
}

void MemoryWindow::set_focus(Control control)
{
    const WindowCall& call = log(WindowCall::Kind::focus, control);
    m_focus = control;
    if (on_call)
        on_call(call);
}

void MemoryWindow::message_box(std::string_view text, std::string_view title)
{
    if (m_ended)
        throw game::ProgramEnded{};
    WindowCall& call = log(WindowCall::Kind::message_box);
    call.text = text;
    call.title = title;
    if (on_call)
        on_call(call);
    if (on_message_box)
        on_message_box(text, title);
    if (m_ended)
        throw game::ProgramEnded{};
}

void MemoryWindow::yield()
{
    if (m_ended)
        throw game::ProgramEnded{};
    const WindowCall& call = log(WindowCall::Kind::yield);
    ++m_yields;
    if (on_call)
        on_call(call);
    if (on_yield)
        on_yield(m_yields);
    if (m_ended)
        throw game::ProgramEnded{};
}

void MemoryWindow::end_program()
{
    const WindowCall& call = log(WindowCall::Kind::end_program);
    m_ended = true;
    if (on_call)
        on_call(call);
}

std::vector<WindowCall> MemoryWindow::calls(WindowCall::Kind kind) const
{
    std::vector<WindowCall> found;
    for (const WindowCall& call : m_calls)
        if (call.kind == kind)
            found.push_back(call);
    return found;
}

std::vector<WindowCall> MemoryWindow::calls(WindowCall::Kind kind, Control control) const
{
    std::vector<WindowCall> found;
    for (const WindowCall& call : m_calls)
        if (call.kind == kind && call.control == control)
            found.push_back(call);
    return found;
}

void MemoryWindow::note(std::string_view what)
{
    log(WindowCall::Kind::note).text = what;
}

} // namespace test
