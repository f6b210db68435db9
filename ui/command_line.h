// The game's command line, read before Qt starts: which sides the computer
// plays and how well it aims, or a text to print and an exit status (help,
// version, a usage error, no display to open the window on).
//
// Qt's own standard options (-platform, -display, -style, -qwindowgeometry
// and the rest, with one dash or two, as Qt takes them) are passed over here
// with their values and left in argv for QApplication. Anything else that is
// not one of the game's options is a usage error.
//
// Plain C++ on purpose: --help and --version must work without a display.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ui {

enum class ComputerSides { none, green, red, both };

// What the game is started with. Without options two people play.
struct Options {
    ComputerSides computer = ComputerSides::none;
    // 1 (beginner) to 5 (sharpshooter). Read even without --computer, where
    // it changes nothing.
    int skill = 3;

    bool operator==(const Options&) const = default;
};

// The program ends before any window: print `text` (one or more whole lines,
// each ending in '\n') to stdout when status is 0, to stderr otherwise.
struct Exit {
    int status = 0;
    std::string text;

    bool operator==(const Exit&) const = default;
};

inline constexpr int exit_no_display = 1;
inline constexpr int exit_usage = 2;

// The environment variables that decide whether Qt can open a window; an
// unset variable and an empty one are the same to Qt.
struct DisplayEnvironment {
    std::string_view qt_platform;     // QT_QPA_PLATFORM
    std::string_view x_display;       // DISPLAY
    std::string_view wayland_display; // WAYLAND_DISPLAY
};

using Start = std::variant<Options, Exit>;

// Reads the arguments after the program's name, left to right; the first
// --help, --version or error decides, and a repeated option's last value
// counts. When all is well but nothing names a place for the window (no
// QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY, and no -platform or -display
// among the arguments), the result is an Exit with exit_no_display, so Qt
// is not left to abort.
Start read_command_line(std::span<const std::string_view> args, const DisplayEnvironment& env);

// Qt finds out only while starting up that DISPLAY names an X server it
// cannot reach; it then logs a warning and aborts. Given a message Qt logs,
// this is the one line to print instead, if the message is that warning.
std::optional<std::string> unreachable_display_line(std::string_view category,
                                                    std::string_view message);

} // namespace ui
