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

// Every call goes to on_call and, while logging, into the log; a drawing
// also into the picture.
void MemoryWindow::record(const WindowCall& call)
{
    // The picture is filled only while logging, so with logging off it gains nothing. It is
    // separate from the log: clear_log() leaves it alone, and clear_surface() empties it but not
    // the log.
    if (logging) {
        m_calls.push_back(call);
        if (call.kind == WindowCall::Kind::fill_box || call.kind == WindowCall::Kind::fill_disc)
            m_picture.push_back(call);
    }
    // The hook gets the caller's object, not the stored copy, so it may clear the log or add to
    // it. note() comes through here as well, so a hook that calls it re-enters itself.
    if (on_call)
        on_call(call);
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
    m_persistent = on;
    record({.kind = WindowCall::Kind::persistent_drawing, .on = on});
}

void MemoryWindow::clear_surface()
{
    m_picture.clear();
    record({.kind = WindowCall::Kind::clear_surface});
}

void MemoryWindow::fill_box(game::TwipPoint corner1, game::TwipPoint corner2, game::Colour colour)
{
    record({.kind = WindowCall::Kind::fill_box, .point1 = corner1, .point2 = corner2, .colour = colour});
}

void MemoryWindow::fill_disc(game::TwipPoint centre, float radius, game::Colour colour)
{
    // A disc carries the drawing mode in force when it was drawn, since a later switch would
    // otherwise hide which mode applied.
    record({.kind = WindowCall::Kind::fill_disc, .on = m_persistent, .value = radius, .point1 = centre,
            .colour = colour});
}

void MemoryWindow::set_visible(Control control, bool shown)
{
    at(control).visible = shown;
    record({.kind = WindowCall::Kind::visible, .control = control, .on = shown});
}

void MemoryWindow::move(Control control, game::TwipPoint top_left)
{
    at(control).place = top_left;
    record({.kind = WindowCall::Kind::move, .control = control, .point1 = top_left});
}

std::string MemoryWindow::text(Control control) const
{
    return state(control).text;
}

void MemoryWindow::set_text(Control control, std::string_view text)
{
    // With logging off the recorded call has empty text, so an on_call hook must then read the new
    // text through text().
    at(control).text = text;
    // The text goes into the record only where someone keeps it.
    record({.kind = WindowCall::Kind::text, .control = control,
            .text = logging ? std::string(text) : std::string()});
}

void MemoryWindow::type(Control box, std::string_view text)
{
    // Bypasses record(), so neither the log nor on_call learns of it, and the game is not told
    // either.
    at(box).text = text;
}

void MemoryWindow::set_enabled(Control control, bool enabled)
{
    at(control).enabled = enabled;
    record({.kind = WindowCall::Kind::enabled, .control = control, .on = enabled});
}

void MemoryWindow::set_focus(Control control)
{
    m_focus = control;
    record({.kind = WindowCall::Kind::focus, .control = control});
}

bool MemoryWindow::show_message(game::MessageKind kind)
{
    const game::MessageText texts = game::message_text(kind);
    record({.kind = WindowCall::Kind::message_box,
            .text = std::string(texts.text),
            .title = std::string(texts.title),
            .message = kind});
    if (on_message)
        on_message(kind);
    return keep_boxes_open;
}

void MemoryWindow::begin_step()
{
    ++m_steps;
    record({.kind = WindowCall::Kind::step});
    if (on_step)
        on_step(m_steps);
}

void MemoryWindow::end_program()
{
    // Returns normally: the game unwinds only at its next yield or message.
    m_ended = true;
    record({.kind = WindowCall::Kind::end_program});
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
    // Calls that concern no control hold the default Control{}, so the control alone would not
    // tell them apart from calls on that control.
    for (const WindowCall& call : m_calls)
        if (call.kind == kind && call.control == control)
            found.push_back(call);
    return found;
}

void MemoryWindow::note(std::string_view what)
{
    record({.kind = WindowCall::Kind::note, .text = std::string(what)});
}

} // namespace test
