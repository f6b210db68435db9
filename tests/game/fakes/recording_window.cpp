/*
 * Stands in for the real window by holding each control's state in an array and appending an entry
 * to a log for each change, drawing call, message box or yield. Setters log first and then update
 * the state, while getters read the state and leave no trace. Boxes and circles are also copied
 * into a picture, which lasts until the surface is cleared, whereas the log lasts until a test
 * clears it. Ending the program only sets a flag; the next yield, or the one in progress, turns it
 * into a ProgramEnded exception that unwinds the game.
 */
#include "fakes/recording_window.h"

#include <cstddef>
#include <iterator>

namespace game::fakes {

namespace {

struct DesignState {
    Control control;
    float left, top, width, height;
    const char* text;
    bool visible;
};

// The window as it opens. Children of a panel are placed within the panel.
constexpr DesignState design[] = {
    {Control::green_panel, 75, 15, 2910, 1110, "GREEN'S INPUT", false},
    {Control::green_angle, 945, 270, 1140, 285, "20", true},
    {Control::green_velocity, 945, 660, 1140, 285, "50", true},
    {Control::green_fire, 2220, 270, 540, 675, "X", true},
    {Control::green_angle_label, 210, 330, 570, 255, "Angle", true},
    {Control::green_velocity_label, 150, 675, 720, 300, "Velocity", true},
    {Control::red_panel, 9015, 15, 2910, 1110, "RED'S INPUT", false},
    {Control::red_angle, 945, 255, 1140, 285, "20", true},
    {Control::red_velocity, 945, 660, 1140, 285, "50", true},
    {Control::red_fire, 2205, 270, 540, 675, "X", true},
    {Control::red_angle_label, 210, 330, 570, 255, "Angle", true},
    {Control::red_velocity_label, 150, 675, 720, 300, "Velocity", true},
    {Control::green_score, 435, 8475, 975, 300, "0", false},
    {Control::red_score, 10560, 8490, 975, 300, "0", false},
    {Control::wind_label, 4305, 8475, 3375, 375, "no wind before the first round", true},
    {Control::title, 4665, 3075, 2895, 1215, "ZWACK", true},
    {Control::subtitle, 5130, 4140, 1935, 630, "!! PLIFF !!", true},
    {Control::green_cannon, 3495, 4320, 525, 1005, "", true},
    {Control::red_cannon, 8040, 4335, 540, 990, "", true},
    {Control::explosion, 11190, 2040, 540, 525, "", false},
    {Control::blast, 5490, 6060, 1200, 1065, "", true},
    {Control::ball, 11325, 1455, 255, 255, "", false},
    {Control::sky_0, 840, 120, 1185, 1080, "", true},
    {Control::sky_1, 1920, 1440, 330, 210, "", true},
    {Control::sky_2, 840, 1920, 330, 210, "", true},
    {Control::sky_3, 8160, 960, 570, 375, "", true},
    {Control::sky_4, 4920, 1320, 570, 375, "", true},
    {Control::sky_5, 7320, 1560, 570, 375, "", true},
    {Control::sky_6, 6000, 360, 1125, 660, "", true},
    {Control::sky_7, 3120, 960, 1020, 525, "", true},
    {Control::sky_8, 6120, 1680, 330, 210, "", true},
    {Control::sky_9, 3960, 1680, 330, 210, "", true},
    {Control::sky_10, 5040, 2280, 330, 210, "", true},
    {Control::sky_11, 8880, 1800, 330, 210, "", true},
};
// The array takes its size from its rows, so a control added to the enum without a row here stops
// the build.
static_assert(std::size(design) == control_count);

// The result indexes the control array directly, so the enumerators must run from 0 to
// control_count - 1.
std::size_t index(Control control)
{
    return static_cast<std::size_t>(control);
}

} // namespace

// The state is written directly, not through the setters, so a new window starts with an empty
// log. Rows are matched by their control, so their order doesn't matter.
RecordingWindow::RecordingWindow()
{
    for (const DesignState& d : design) {
        ControlState& s = m_controls[index(d.control)];
        s.left = d.left;
        s.top = d.top;
        s.width = d.width;
        s.height = d.height;
        s.text = d.text;
        s.visible = d.visible;
    }
}

// The reference points into the log vector and may dangle once another call is logged, so callers
// fill in the entry straight away.
WindowCall& RecordingWindow::log(WindowCall::Kind kind, Control control)
{
    WindowCall& call = m_calls.emplace_back();
    call.kind = kind;
    call.control = control;
    return call;
}

void RecordingWindow::set_persistent_drawing(bool on)
{
    log(WindowCall::Kind::persistent_drawing).on = on;
    m_persistent = on;
}

// Only the picture is emptied. The log keeps the earlier shapes, and the fill style and colour
// stay in force.
void RecordingWindow::clear_surface()
{
    log(WindowCall::Kind::clear_surface);
    m_picture.clear();
}

void RecordingWindow::fill_box(TwipPoint corner1, TwipPoint corner2, Colour colour)
{
    WindowCall& call = log(WindowCall::Kind::fill_box);
    call.point1 = corner1;
    call.point2 = corner2;
    call.colour = colour;
    // This comes last because it copies the entry into the picture; a field set afterwards would
    // reach the log alone.
    keep_drawn(call);
}

// A shape is drawn with the fill in force at the time, and stays in the picture.
void RecordingWindow::keep_drawn(WindowCall& call)
{
    call.fill_style = m_fill_style;
    call.fill_colour = m_fill_colour;
    m_picture.push_back(call);
}

void RecordingWindow::set_fill_style(FillStyle style)
{
    log(WindowCall::Kind::fill_style).fill_style = style;
    m_fill_style = style;
}

void RecordingWindow::set_fill_colour(Colour colour)
{
    log(WindowCall::Kind::fill_colour).colour = colour;
    m_fill_colour = colour;
}

void RecordingWindow::circle(TwipPoint centre, float radius, Colour outline)
{
    WindowCall& call = log(WindowCall::Kind::circle);
    call.point1 = centre;
    call.value = radius;
    call.colour = outline;
    // For a circle, this flag records whether persistent drawing was on when it was drawn.
    call.on = m_persistent;
    keep_drawn(call);
}

// A call is logged even if the control already has that visibility, so tests can count redundant
// calls too.
void RecordingWindow::set_visible(Control control, bool shown)
{
    log(WindowCall::Kind::visible, control).on = shown;
    state(control).visible = shown;
}

// This is the control's own flag, without regard to its panel: at the start green_angle reads as
// visible although green_panel is hidden.
bool RecordingWindow::visible(Control control) const
{
    return state(control).visible;
}

float RecordingWindow::left(Control control) const
{
    return state(control).left;
}

float RecordingWindow::top(Control control) const
{
    return state(control).top;
}

float RecordingWindow::width(Control control) const
{
    return state(control).width;
}

float RecordingWindow::height(Control control) const
{
    return state(control).height;
}

// Left and top are logged separately, so moving a control both ways leaves two entries.
void RecordingWindow::set_left(Control control, float twips)
{
    log(WindowCall::Kind::left, control).value = twips;
    state(control).left = twips;
}

void RecordingWindow::set_top(Control control, float twips)
{
    log(WindowCall::Kind::top, control).value = twips;
    state(control).top = twips;
}

std::string RecordingWindow::text(Control control) const
{
    return state(control).text;
}

void RecordingWindow::set_text(Control control, std::string_view text)
{
    log(WindowCall::Kind::text, control).text = text;
    state(control).text = text;
}

void RecordingWindow::set_enabled(Control control, bool enabled)
{
    log(WindowCall::Kind::enabled, control).on = enabled;
    state(control).enabled = enabled;
}

void RecordingWindow::set_focus(Control control)
{
    log(WindowCall::Kind::focus, control);
    m_focus = control;
}

std::string RecordingWindow::ball_tag() const
{
    return m_ball_tag;
}

void RecordingWindow::set_ball_tag(std::string_view tag)
{
    // Filed under the ball, so a search by kind and control finds it.
    log(WindowCall::Kind::ball_tag, Control::ball).text = tag;
    m_ball_tag = tag;
}

void RecordingWindow::message_box(std::string_view text, std::string_view title)
{
    WindowCall& call = log(WindowCall::Kind::message_box);
    call.text = text;
    call.title = title;
    // The box is logged before the hook runs, so whatever the hook logs comes after it. The hook
    // gets the caller's text rather than the entry's, because its own logging may move the entry
    // in memory.
    if (on_message_box)
        on_message_box(text, title);
}

void RecordingWindow::yield()
{
    // A yield after the end throws at once, with no log entry, no count and no hook. If the
    // program ends inside the hook of yield 2, that yield throws and the count stays at 2 from
    // then on.
    if (m_ended)
        throw ProgramEnded{};
    log(WindowCall::Kind::yield);
    ++m_yields;
    if (on_yield)
        on_yield(m_yields);
    // The hook may have ended the program, for example by simulating Quit during a flight, so the
    // flag is tested again.
    if (m_ended)
        throw ProgramEnded{};
}

// Control returns to the caller, and code that never yields afterwards runs to its normal end.
void RecordingWindow::end_program()
{
    log(WindowCall::Kind::end_program);
    m_ended = true;
}

// Writes through this reference bypass the log.
ControlState& RecordingWindow::state(Control control)
{
    return m_controls[index(control)];
}

const ControlState& RecordingWindow::state(Control control) const
{
    return m_controls[index(control)];
}

void RecordingWindow::place(Control control, float left, float top)
{
    state(control).left = left;
    state(control).top = top;
}

void RecordingWindow::resize(Control control, float width, float height)
{
    state(control).width = width;
    state(control).height = height;
}

// The entries are copies, in call order, and stay valid after the log is cleared or grows.
std::vector<WindowCall> RecordingWindow::calls(WindowCall::Kind kind) const
{
    std::vector<WindowCall> found;
    for (const WindowCall& call : m_calls)
        if (call.kind == kind)
            found.push_back(call);
    return found;
}

// Calls that concern no control carry the default Control value, so look those up by kind alone.
std::vector<WindowCall> RecordingWindow::calls(WindowCall::Kind kind, Control control) const
{
    std::vector<WindowCall> found;
    for (const WindowCall& call : m_calls)
        if (call.kind == kind && call.control == control)
            found.push_back(call);
    return found;
}

// A marker takes its place in the same sequence as the window calls, which lets a test check what
// came before and after it.
void RecordingWindow::note(std::string_view what)
{
    log(WindowCall::Kind::note).text = what;
}

} // namespace game::fakes
