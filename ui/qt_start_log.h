// What Qt logs while it starts its platform plugin, read for the one line
// the game prints instead when Qt gives up: Qt's own report is a fatal
// message with advice about reinstalling, followed by an abort and a core
// dump, for what is a mistyped -platform or an X display that is not there.
//
// Plain C++, so the lines are tested without a display.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class QtStartLog {
public:
    // `platform`: the platform Qt was asked for (ui::requested_platform),
    // named in the line when nothing Qt logs names it.
    explicit QtStartLog(std::optional<std::string> platform) : m_platform(std::move(platform)) {}

    // Takes one message Qt logged, before it gave up or started.
    void note(std::string_view category, std::string_view message);

    // The one line (ending in '\n') to print when Qt gives up with the
    // fatal message `fatal`: the X display it could not reach, else the
    // plugins it could not find (with those it has) or could not start,
    // else the platform asked for, else Qt's first line.
    std::string failure_line(std::string_view fatal) const;

private:
    std::optional<std::string> m_platform;
    std::optional<std::string> m_unreachable_display;
    std::vector<std::string> m_missing_plugins;
    std::vector<std::string> m_failed_plugins;
};

// The line when Qt started `platform` but it offers no screen to open the
// window on (linuxfb without a framebuffer, for one).
std::string no_screen_line(std::string_view platform);

// The line when -visual names a visual the X screen does not have.
std::string missing_visual_line(std::string_view value);

} // namespace ui
