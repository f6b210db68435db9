/*
 * Picks the facts worth telling out of Qt's start-up messages and turns them into one line. note()
 * recognises messages by category and fixed opening words and keeps the display or plugin name;
 * failure_line() then uses the first fact in its order of preference. Text taken from messages or
 * options is escaped on its way into the line.
 */
#include "ui/qt_start_log.h"

#include "ui/quoted.h"

namespace ui {
namespace {

constexpr std::string_view program = "zwackpliff: ";

std::string_view trimmed(std::string_view text, std::string_view drop = " \t\r\n")
{
    const std::size_t first = text.find_first_not_of(drop);
    // Text made up only of dropped characters must return here: substr with npos as its start
    // would throw.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(drop) - first + 1);
}

// The plugin's name in Qt's 'Could not ... the Qt platform plugin "NAME" in
// "DIR" ...', when `message` begins with `lead`.
std::optional<std::string> plugin_named(std::string_view message, std::string_view lead)
{
    if (!message.starts_with(lead))
        return std::nullopt;
    message.remove_prefix(lead.size());
    // `lead` ends with the opening quote, so the next quote closes the name. Without one the
    // message is cut short and gives no name.
    const std::size_t end = message.find('"');
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(message.substr(0, end));
}

std::string either(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : " or ") + quoted(name);
    return out;
}

// " (available: a, b)" from the fatal message's list of the plugins Qt has,
// or nothing when it has none.
std::string available(std::string_view fatal)
{
    constexpr std::string_view lead = "Available platform plugins are:";
    const std::size_t at = fatal.find(lead);
    if (at == std::string_view::npos)
        return {};
    std::string_view list = fatal.substr(at + lead.size());
    // Without a line break find gives npos and the whole rest is kept. " xcb, offscreen.\n" ends
    // up as "xcb, offscreen" once the blanks and the full stop are trimmed.
    list = list.substr(0, list.find('\n'));
    list = trimmed(list, " \t\r.");
    if (list.empty())
        return {};
    return " (available: " + escaped(list) + ")";
}

} // namespace

void QtStartLog::note(std::string_view category, std::string_view message)
{
    constexpr std::string_view display_lead = "could not connect to display";
    if (category == "qt.qpa.xcb" && message.starts_with(display_lead)) {
        // The first display reported wins. An empty name is stored too, since failure_line() tells
        // "no display named" from "no display trouble".
        if (!m_unreachable_display)
            m_unreachable_display = std::string(trimmed(message.substr(display_lead.size()), " "));
        return;
    }
    if (category != "qt.qpa.plugin")
        return;
    if (auto name = plugin_named(message, "Could not find the Qt platform plugin \""))
        m_missing_plugins.push_back(std::move(*name));
    else if (auto failed = plugin_named(message, "Could not load the Qt platform plugin \""))
        m_failed_plugins.push_back(std::move(*failed));
}

std::string QtStartLog::failure_line(std::string_view fatal) const
{
    std::string line(program);
    // The display goes first because Qt may also report the xcb plugin as not loaded when the
    // display is out of reach, and that would name only the consequence.
    if (m_unreachable_display) {
        if (m_unreachable_display->empty())
            line += "cannot connect to an X display: DISPLAY is not set";
        else
            line += "cannot connect to the X display " + quoted(*m_unreachable_display);
    } else if (!m_missing_plugins.empty()) {
        line += "Qt has no platform plugin " + either(m_missing_plugins) + available(fatal);
    } else if (!m_failed_plugins.empty()) {
        line += "Qt could not start its platform plugin " + either(m_failed_plugins);
    } else if (m_platform) {
        line += "Qt could not start the platform " + quoted(*m_platform) + available(fatal);
    } else {
        // Nothing more specific is known, so the first line of Qt's own text stands in; the rest
        // would break the one-line rule.
        line += "Qt could not start: " + escaped(trimmed(fatal.substr(0, fatal.find('\n'))));
    }
    return line + "\n";
}

std::string no_screen_line(std::string_view platform)
{
    return std::string(program) + "the Qt platform " + quoted(platform) +
           " has no screen to open the window on\n";
}

std::string missing_visual_line(std::string_view value)
{
    return std::string(program) + "the X screen has no visual " + quoted(value) + " (-visual)\n";
}

} // namespace ui
