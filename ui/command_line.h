// The game's command line, read before Qt starts: which sides the computer
// plays and how well it aims, the match file to record or replay, network
// play (allowed, or hosted or joined at once, and its pairing code), or a text
// to print and an exit status (help, version, a usage error, no display to
// open the window on).
//
// Qt's own parser reads it, in one pass. Qt's standard options (-platform,
// -display, -style, -qwindowgeometry and the rest, with one dash or two, as
// Qt takes them) are declared to it, hidden, so they are passed over here
// with their values and left in argv for QApplication. Anything else that
// is not one of the game's options is a usage error.
//
// No QCoreApplication is needed: --help and --version work without a
// display.
#pragma once

#include "game/computer_player.h"
#include "net/game_port.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ui {

enum class ComputerSides { none, green, red, both };

// --host: host a network game at once, where --listen [ADDRESS][:PORT]
// says, if given. The host plays green.
struct HostOption {
    // A host name, an IPv4 or an IPv6 address (no brackets) to listen on;
    // empty for all of this machine's.
    std::string address;
    std::uint16_t port = net::game_port;

    bool operator==(const HostOption&) const = default;
};

// --connect HOST[:PORT]: join the game hosted there at once. The joiner
// plays red.
struct ConnectOption {
    // A host name, an IPv4 or an IPv6 address (no brackets); never empty.
    std::string host;
    std::uint16_t port = net::game_port;

    bool operator==(const ConnectOption&) const = default;
};

// What the game is started with. Without options two people play.
struct Options {
    ComputerSides computer = ComputerSides::none;
    // From game::lowest_skill to game::highest_skill. Read even without
    // --computer, where it changes nothing.
    int skill = game::default_skill;
    // --record FILE: the match is written to it as it is played.
    std::optional<std::string> record;
    // --replay FILE: the recorded match is played back in the window...
    std::optional<std::string> replay;
    // ...or, with --verify, checked with no window at all.
    bool verify = false;
    // --network: the Network submenu can be chosen. --host and --connect
    // set it too.
    bool network = false;
    std::optional<HostOption> host;
    std::optional<ConnectOption> connect;
    // --code NNNNNN, six ASCII digits: the pairing code the host uses
    // instead of drawing one, and the joiner sends without asking.
    std::optional<std::string> code;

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
// counts, except that an unknown option anywhere is a usage error, also
// after --help or --version. The values of --computer are words, read without regard to case;
// "--" ends the options, and as the game takes no other arguments, anything
// after it is a usage error. Then the options must go together: --verify
// only with --replay, --replay with neither --record nor --computer, and
// neither file name empty; a --record file that cannot be written is a
// usage error too (checked with check_record_path). Network play: --host
// takes no value, and --listen, which says where it listens, goes only with
// it; --host goes without --connect, neither nor --network with --replay,
// --computer plays only this machine's side (green with --host, red with
// --connect), and --code needs one of the three. When all is well but
// nothing names a place for the window (no QT_QPA_PLATFORM, DISPLAY or
// WAYLAND_DISPLAY, and no -platform or -display among the arguments), the
// result is an Exit with exit_no_display, so Qt is not left to abort;
// --replay with --verify opens no window and needs none.
Start read_command_line(std::span<const std::string_view> args, const DisplayEnvironment& env);

// The error when the match cannot be written to `path`, `reason` saying
// why: for whoever opens the file. A usage error's status, but no hint
// about --help, which cannot make a folder or a permission.
Exit cannot_write_match(std::string_view path, std::string_view reason);

// What is wrong with a path open() failed on with `error` (an errno
// value), as the player fixes it: "no such folder", "permission denied".
std::string write_error_reason(int error);

// Whether the match could be written to `path`: tried by opening it for
// writing, without truncating a file that is there and without leaving one
// that was not. The usage error when it cannot.
std::optional<Exit> check_record_path(const std::string& path);

// The value Qt takes for its option `option` (spelt with one dash, as
// "-visual"), from arguments read_command_line accepted: the last one given,
// with one dash or two; nothing when it is not given.
std::optional<std::string> last_qt_option_value(std::span<const std::string_view> args,
                                               std::string_view option);

// The platform Qt is asked to start: the last -platform among the arguments,
// else QT_QPA_PLATFORM; nothing when Qt is left to pick its default.
std::optional<std::string> requested_platform(std::span<const std::string_view> args,
                                             const DisplayEnvironment& env);

} // namespace ui
