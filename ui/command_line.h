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
// each ending in '\n') to stdout when status is 0, to stderr otherwise. What
// the player typed is quoted in it with ui::quoted, so a usage error is one
// line whatever was typed.
struct Exit {
    int status = 0;
    std::string text;

    bool operator==(const Exit&) const = default;
};

// No window can be opened: no display named, or Qt could not start the
// platform or finds no screen on it.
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
// counts. The values of --computer are words, read without regard to case;
// "--" ends the options, and as the game takes no other arguments, anything
// after it is a usage error. When all is well but nothing names a place for
// the window (no QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY, and no
// -platform or -display among the arguments), the result is an Exit with
// exit_no_display, so Qt is not left to abort.
Start read_command_line(std::span<const std::string_view> args, const DisplayEnvironment& env);

// The value Qt takes for its option `option` (spelt with one dash, as
// "-visual"), from arguments read_command_line accepted: the last one given,
// with one dash or two; nothing when it is not given.
std::optional<std::string_view> last_qt_option_value(std::span<const std::string_view> args,
                                                    std::string_view option);

// The platform Qt is asked to start: the last -platform among the arguments,
// else QT_QPA_PLATFORM; nothing when Qt is left to pick its default.
std::optional<std::string_view> requested_platform(std::span<const std::string_view> args,
                                                  const DisplayEnvironment& env);

} // namespace ui
