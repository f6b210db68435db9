#include "ui/command_line.h"

#include "net/address_text.h"
#include "ui/command_line_scan.h"
#include "ui/quoted.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace ui {
namespace {

constexpr std::string_view program = "zwackpliff";

const std::string skill_range =
    std::to_string(game::lowest_skill) + " to " + std::to_string(game::highest_skill);

// Where network play is explained, after the options.
constexpr std::string_view network_help =
    "Network play: one player hosts (--host, or Game, Network, Host...) and\n"
    "gives the other the address and the six-digit pairing code the game\n"
    "shows; the other connects (--connect HOST, or Game, Network, Connect...)\n"
    "and types the code. The host plays green, the joiner red; with --computer\n"
    "the computer plays this machine's side. The port is 2211 unless given as\n"
    "HOST:PORT, or [ADDRESS]:PORT for an IPv6 address. The code never\n"
    "crosses the network, and everything after pairing is encrypted.\n"
    "\n"
    "Qt's standard options (-platform, -display, -style, -qwindowgeometry and\n"
    "the others) are passed on to Qt.\n";

std::string help_text()
{
    const std::string lowest = std::to_string(game::lowest_skill);
    const std::string highest = std::to_string(game::highest_skill);
    const std::string fallback = std::to_string(game::default_skill);
    return "Usage: zwackpliff [--computer SIDE] [--skill N] [--record FILE]\n"
           "                  [--network | --host [--listen [ADDRESS][:PORT]] |\n"
           "                   --connect HOST[:PORT]] [--code NNNNNN]\n"
           "       zwackpliff --replay FILE [--verify]\n"
           "\n"
           "Zwack Pliff, an artillery duel across a mountain.\n"
           "Without options two people play at one keyboard, taking turns.\n"
           "\n"
           "Options:\n"
           "  --computer SIDE  the computer plays SIDE: green (the left cannon),\n"
           "                   red (the right cannon) or both\n"
           "  --skill N        how well the computer aims, from " + lowest + " (beginner) to\n"
           "                   " + highest + " (sharpshooter); " + fallback + " when not given\n"
           "  --record FILE    write the match to FILE as it is played\n"
           "  --replay FILE    play the match recorded in FILE back in the window\n"
           "  --verify         with --replay: check the match with no window, print\n"
           "                   one line and exit 0, or 1 where it differs\n"
           "  --network        allow network play from the Game menu (Network, Host...\n"
           "                   and Connect...)\n"
           "  --host [ADDRESS][:PORT]\n"
           "                   host a network game at once, on ADDRESS (all of this\n"
           "                   machine's addresses when not given) and PORT\n"
           "  --listen [ADDRESS][:PORT]\n"
           "                   with --host: the same, as an option of its own\n"
           "  --connect HOST[:PORT]\n"
           "                   join the network game hosted on HOST at once\n"
           "  --code NNNNNN    the six-digit pairing code: the host uses it instead of\n"
           "                   drawing one, and the joiner need not type it\n"
           "  -h, --help       print this help and exit\n"
           "  --version        print the version and exit\n"
           "\n" + std::string(network_help);
}

// The game's own, which take two dashes (and -h).
const std::array game_options{
    OptionName{{"h", "help"}},      OptionName{{"version"}},
    OptionName{{"computer"}, true}, OptionName{{"skill"}, true},
    OptionName{{"record"}, true},   OptionName{{"replay"}, true},
    OptionName{{"verify"}},         OptionName{{"network"}},
    // --host never takes a value, as Qt's parser knows no optional one:
    // where it listens is --listen's.
    OptionName{{"host"}},           OptionName{{"listen"}, true},
    OptionName{{"connect"}, true},
    OptionName{{"code"}, true},
};
// Qt's standard options, which it takes with one dash or two. Those that
// take a value take the next argument, as Qt does, or one after '='.
const std::array qt_options{
    OptionName{{"platform"}, true, true},   OptionName{{"platformpluginpath"}, true, true},
    OptionName{{"platformtheme"}, true, true}, OptionName{{"plugin"}, true, true},
    OptionName{{"qwindowgeometry"}, true, true}, OptionName{{"qwindowicon"}, true, true},
    OptionName{{"qwindowtitle"}, true, true}, OptionName{{"session"}, true, true},
    OptionName{{"style"}, true, true},      OptionName{{"stylesheet"}, true, true},
    // Qt takes it only as -qmljsdebugger=value.
    OptionName{{"qmljsdebugger"}, true, true},
    // The X11 platform's own.
    OptionName{{"display"}, true, true},    OptionName{{"geometry"}, true, true},
    OptionName{{"title"}, true, true},      OptionName{{"icon"}, true, true},
    OptionName{{"name"}, true, true},       OptionName{{"visual"}, true, true},
    OptionName{{"reverse"}, false, true},   OptionName{{"widgetcount"}, false, true},
    OptionName{{"testability"}, false, true}, OptionName{{"sync"}, false, true},
    OptionName{{"nograb"}, false, true},    OptionName{{"dograb"}, false, true},
};

std::vector<ScannedArgument> scan(std::span<const std::string_view> args)
{
    // Both tables go to the scanner: without Qt's, the "fusion" of "-style fusion" could not be
    // told from a stray argument.
    std::vector<OptionName> all(game_options.begin(), game_options.end());
    all.insert(all.end(), qt_options.begin(), qt_options.end());
    return scan_arguments(args, all);
}

bool is_qt_option(const std::string& name)
{
    // Looking at the first name is enough while each entry of qt_options has just one; a second
    // name there would not be found.
    return std::ranges::any_of(qt_options, [&](const OptionName& o) { return o.names.front() == name; });
}

// As Qt reads them: the game's options take two dashes, except -h; Qt's
// one or two, with the value after '=' only for those Qt reads so, and
// -qmljsdebugger only so.
bool spelt_as_taken(const ScannedArgument& arg)
{
    // With the value as a separate argument this is false, and take() reports an unknown option.
    if (arg.name == "qmljsdebugger")
        return arg.kind == ScannedArgument::Kind::option && arg.joined;
    // A flag given a value, as "-sync=1", is refused here, and so is "-platform=xcb": Qt would not
    // read them so. "-style=fusion" passes. A missing value passes too, because take() leaves that
    // case to Qt.
    if (is_qt_option(arg.name))
        return arg.kind != ScannedArgument::Kind::unexpected_value &&
               (!arg.joined || arg.name == "style" || arg.name == "stylesheet");
    if (arg.name == "h")
        return arg.typed == "-h";
    // The scanner cuts "--skill=3" down to "--skill", which matches; "-skill=3" is kept whole and
    // does not, so one dash is refused for the game's long options.
    return arg.typed == "--" + arg.name;
}

Exit usage_error(const std::string& what)
{
    // Ends the line itself, so `what` comes without a newline and with anything the player typed
    // already quoted.
    return Exit{exit_usage, std::string(program) + ": " + what + "; try 'zwackpliff --help'\n"};
}

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    // Folds ASCII letters only, so the result does not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, {}, lower, lower);
}

// The words --computer takes.
constexpr std::array side_words{std::pair{std::string_view("green"), ComputerSides::green},
                                std::pair{std::string_view("red"), ComputerSides::red},
                                std::pair{std::string_view("both"), ComputerSides::both}};

// "RED" and "Red" as well as "red": a value is a word, not a spelling.
std::optional<ComputerSides> computer_sides(std::string_view value)
{
    for (const auto& [name, sides] : side_words)
        if (same_ignoring_case(value, name))
            return sides;
    // "none" is not in the table, so it cannot be typed: leaving --computer out is the way to say
    // it.
    return std::nullopt;
}

std::string side_word(ComputerSides sides)
{
    // Reads the table backwards, so a message shows "red" even where "RED" was typed.
    // ComputerSides::none has no entry and needs the fallback.
    const auto named = std::ranges::find(side_words, sides, &decltype(side_words)::value_type::second);
    return named == side_words.end() ? "none" : std::string(named->first);
}

std::optional<int> skill(std::string_view value)
{
    int number = 0;
    const char* end = value.data() + value.size();
    // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" fail at once. "5x"
    // yields 5 but stops before the x, which the test of `stop` catches; a number too big for int
    // sets `error`. A minus sign is read, and the range decides.
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    if (value.empty() || error != std::errc{} || stop != end || number < game::lowest_skill ||
        number > game::highest_skill)
        return std::nullopt;
    return number;
}

// Exactly six ASCII digits.
bool pairing_code(std::string_view value)
{
    // The size is tested first, and the digits by value rather than with isdigit, which depends on
    // the locale.
    return value.size() == 6 && std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; });
}

// The address --host or --connect (named `option`, as "--host") was given,
// or the usage error saying what is wrong with it; `form` is what it
// should look like.
std::variant<net::TypedAddress, Exit> network_address(std::string_view value, std::string_view option,
                                                 std::string_view form)
{
    const auto address = net::read_typed_address(value);
    if (const auto* error = std::get_if<net::AddressError>(&address)) {
        if (error->kind == net::AddressError::Kind::bad_port)
            return usage_error("bad port " + quoted(error->part) + " in " + quoted(option) +
                               " (1 to 65535)");
        return usage_error("bad value " + quoted(value) + " for " + quoted(option) + " (" +
                           std::string(form) + ")");
    }
    return std::get<net::TypedAddress>(address);
}

bool names_a_place_for_the_window(const DisplayEnvironment& env)
{
    // An empty variable counts as unset. Whether a display answers there is not tried.
    return !env.qt_platform.empty() || !env.x_display.empty() || !env.wayland_display.empty();
}

// The options read so far, and what they tell besides.
struct OptionsRead {
    Options options;
    // -platform or -display among them, or the environment, says where the
    // window goes.
    bool window_place_named = false;
    // --listen's address, given to --host once all is read: the two may
    // come in either order.
    std::optional<HostOption> listen;
    // The option just read was --host, whose address may follow it as the
    // next argument.
    bool host_just_read = false;
};

// Where --host listens: the value of --listen, or the argument after --host.
std::optional<Exit> read_listen_address(std::string_view value, const char* option, OptionsRead& read)
{
    auto address = network_address(value, option, "[ADDRESS][:PORT]");
    if (auto* exit = std::get_if<Exit>(&address))
        return *std::move(exit);
    auto& [host, port] = std::get<net::TypedAddress>(address);
    read.listen = HostOption{std::move(host), port.value_or(net::game_port)};
    return std::nullopt;
}

// The network options, once the option is known to be well formed.
std::optional<Exit> apply_network_option(const std::string& name, std::string_view value, OptionsRead& read)
{
    Options& options = read.options;
    if (name == "network") {
        options.network = true;
    } else if (name == "host") {
        options.host = HostOption{};
        options.network = true;
        read.host_just_read = true;
    } else if (name == "listen") {
        return read_listen_address(value, "--listen", read);
    } else if (name == "connect") {
        auto address = network_address(value, "--connect", "HOST[:PORT]");
        if (auto* exit = std::get_if<Exit>(&address))
            return *std::move(exit);
        auto& [host, port] = std::get<net::TypedAddress>(address);
        if (host.empty())
            return usage_error("option '--connect' needs a host name or address");
        options.connect = ConnectOption{std::move(host), port.value_or(net::game_port)};
        options.network = true;
    } else if (name == "code") {
        if (!pairing_code(value))
            return usage_error("bad value " + quoted(value) + " for '--code' (six digits)");
        options.code = std::string(value);
    }
    return std::nullopt;
}

// Every other option of the game's, once it is known to be well formed.
std::optional<Exit> apply_game_option(const std::string& name, std::string_view value, OptionsRead& read)
{
    Options& options = read.options;
    if (name == "h" || name == "help")
        return Exit{0, help_text()};
    if (name == "version")
        return Exit{0, std::string(program) + " " ZWACK_VERSION "\n"};
    if (name == "computer") {
        const auto sides = computer_sides(value);
        if (!sides)
            return usage_error("bad value " + quoted(value) + " for '--computer' (green, red or both)");
        options.computer = *sides;
    } else if (name == "skill") {
        const auto level = skill(value);
        if (!level)
            return usage_error("bad value " + quoted(value) + " for '--skill' (" + skill_range + ")");
        options.skill = *level;
    } else if (name == "record") {
        options.record = std::string(value);
    } else if (name == "replay") {
        options.replay = std::string(value);
    } else if (name == "verify") {
        options.verify = true;
    } else {
        return apply_network_option(name, value, read);
    }
    return std::nullopt;
}

// An option the game does not take, or one written as it is not taken:
// unknown, or given a value it takes none of.
std::optional<Exit> spelling_error(const ScannedArgument& arg)
{
    using Kind = ScannedArgument::Kind;
    if (arg.kind == Kind::argument || arg.kind == Kind::options_end)
        return std::nullopt;
    if (arg.kind == Kind::unknown_option || !spelt_as_taken(arg))
        return usage_error("unknown option " + quoted(arg.typed));
    // --host=ADDRESS is a value Qt's parser cannot give an option that
    // mostly takes none.
    if (arg.kind == Kind::unexpected_value && arg.name == "host")
        return usage_error("option '--host' takes no value (give the address after it, or with '--listen')");
    if (arg.kind == Kind::unexpected_value)
        return usage_error("option " + quoted(arg.typed) + " takes no value");
    return std::nullopt;
}

// Applies one more option to those read so far: an Exit when it decides.
std::optional<Exit> apply_option(const ScannedArgument& arg, OptionsRead& read)
{
    using Kind = ScannedArgument::Kind;
    const bool after_host = std::exchange(read.host_just_read, false);
    if (arg.kind == Kind::options_end)
        return std::nullopt;
    // "--host ADDRESS", as the address has long been given.
    if (arg.kind == Kind::argument && after_host && !read.listen)
        return read_listen_address(arg.typed, "--host", read);
    if (arg.kind == Kind::argument)
        return usage_error("unexpected argument " + quoted(arg.typed));
    if (auto error = spelling_error(arg))
        return error;
    if (arg.name == "platform" || arg.name == "display")
        read.window_place_named = true;
    if (arg.kind == Kind::missing_value) {
        // Qt's own are left for Qt to make of, as they always were.
        if (is_qt_option(arg.name))
            return std::nullopt;
        return usage_error("option " + quoted(arg.typed) + " needs a value");
    }
    return apply_game_option(arg.name, arg.value.value_or(""), read);
}

// --listen says where --host listens, and means nothing without it.
std::optional<Exit> place_the_host(const std::optional<HostOption>& listen, Options& options)
{
    if (listen && !options.host)
        return usage_error("option '--listen' needs '--host'");
    if (listen)
        options.host = *listen;
    return std::nullopt;
}

// Network play's options that cannot go together. A played-back match
// takes no link; and over the link each machine plays its own side only.
std::optional<Exit> network_combination_error(const Options& options)
{
    if (options.host && options.connect)
        return usage_error("options '--host' and '--connect' cannot be used together");
    // --host and --connect also set `network`, so they must be tried before it; otherwise
    // "--replay f --host" would be told about a '--network' nobody typed.
    for (const auto& [given, name] : {std::pair{options.host.has_value(), "'--host'"},
                                      std::pair{options.connect.has_value(), "'--connect'"},
                                      std::pair{options.network, "'--network'"}})
        if (options.replay && given)
            return usage_error("options '--replay' and " + std::string(name) + " cannot be used together");
    const auto other_side = [&](const char* option, const char* ours) {
        return usage_error("option '--computer " + side_word(options.computer) +
                           "' names the other machine's side: with '" + option + "' this game plays " +
                           ours);
    };
    // "both" counts for each colour, so it is refused with --host and with --connect. "--host
    // --computer green" passes, and "--host --computer red" does not.
    const bool plays_green = options.computer == ComputerSides::green || options.computer == ComputerSides::both;
    const bool plays_red = options.computer == ComputerSides::red || options.computer == ComputerSides::both;
    if (options.host && plays_red)
        return other_side("--host", "green");
    if (options.connect && plays_green)
        return other_side("--connect", "red");
    // Which side is this machine's is only known once it hosts or joins.
    if (options.network && !options.host && !options.connect && options.computer != ComputerSides::none)
        return usage_error("option '--computer' with '--network' needs '--host' or '--connect', which decide this "
                           "machine's side");
    // One test covers all three options, as --host and --connect set `network` when they are read.
    if (options.code && !options.network)
        return usage_error("option '--code' needs '--host', '--connect' or '--network'");
    return std::nullopt;
}

// The options that only make sense together, or not at all.
std::optional<Exit> combination_error(const Options& options)
{
    // Runs on the finished options, so the order in which they were typed makes no difference to
    // these checks.
    if (options.verify && !options.replay)
        return usage_error("option '--verify' needs '--replay FILE'");
    if (options.replay && options.record)
        return usage_error("options '--replay' and '--record' cannot be used together");
    // The recorded match says who played.
    if (options.replay && options.computer != ComputerSides::none)
        return usage_error("options '--replay' and '--computer' cannot be used together");
    // take() reports only a value that is absent; "--replay=" has one, the empty text, and gets
    // this far.
    if (options.replay && options.replay->empty())
        return usage_error("option '--replay' needs a file name");
    if (options.record && options.record->empty())
        return usage_error("option '--record' needs a file name");
    return network_combination_error(options);
}

} // namespace

Start read_command_line(std::span<const std::string_view> args, const DisplayEnvironment& env)
{
    OptionsRead read;
    read.window_place_named = names_a_place_for_the_window(env);
    // --help or --version, which decide once no option after them is one
    // the game does not take: a typo there is still the player's to hear of.
    std::optional<Exit> asked;
    for (const ScannedArgument& arg : scan(args)) {
        if (asked) {
            if (auto error = spelling_error(arg))
                return *std::move(error);
            continue;
        }
        if (auto exit = apply_option(arg, read)) {
            if (exit->status != 0)
                return *std::move(exit);
            asked = std::move(exit);
        }
    }
    if (asked)
        return *std::move(asked);
    Options& options = read.options;
    if (auto exit = place_the_host(read.listen, options))
        return *std::move(exit);
    if (auto exit = combination_error(options))
        return *std::move(exit);
    if (options.record)
        if (auto exit = check_record_path(*options.record))
            return *std::move(exit);

    const bool opens_a_window = !(options.replay && options.verify);
    if (opens_a_window && !read.window_place_named)
        return Exit{exit_no_display,
                    std::string(program) +
                        ": no display found: set DISPLAY, or run inside a graphical session\n"};
    return options;
}

Exit cannot_write_match(std::string_view path, std::string_view reason)
{
    // The path is at fault, not the command line: no hint about --help.
    return Exit{exit_usage, std::string(program) + ": cannot write the match to " + quoted(path) + ": " +
                                std::string(reason) + "\n"};
}

std::string write_error_reason(int error)
{
    switch (error) {
    case ENOENT:
        return "no such folder";
    case ENOTDIR:
        return "a part of the path is not a folder";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EISDIR:
        return "it is a folder";
    case EROFS:
        return "read-only file system";
    case ENXIO:
        // O_NONBLOCK on a pipe with no reader.
        return "a pipe nobody reads";
    case ENOSPC:
        return "no space left on the device";
    case ENAMETOOLONG:
        return "the name is too long";
    default: {
        std::string text = std::strerror(error);
        if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
            text[0] = static_cast<char>(text[0] - 'A' + 'a');
        return text;
    }
    }
}

std::optional<Exit> check_record_path(const std::string& path)
{
    // A file made only to try is removed again; one that was there is
    // opened to append, which changes nothing in it, and without waiting,
    // so a pipe nobody reads is refused rather than hanging the start.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool made = fd >= 0;
    if (!made && errno == EEXIST)
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return cannot_write_match(path, write_error_reason(errno));
    ::close(fd);
    if (made)
        ::unlink(path.c_str());
    return std::nullopt;
}

std::optional<std::string> last_qt_option_value(std::span<const std::string_view> args,
                                               std::string_view option)
{
    // `option` needs a character other than a dash: with none, the search gives npos and substr
    // throws.
    const std::string name(option.substr(option.find_first_not_of('-')));
    std::optional<std::string> value;
    // Each match overwrites the one before, so the last counts. A match without a value is passed
    // over and leaves the earlier one standing.
    for (const ScannedArgument& arg : scan(args))
        if (arg.kind == ScannedArgument::Kind::option && arg.name == name && arg.value)
            value = std::string(*arg.value);
    return value;
}

std::optional<std::string> requested_platform(std::span<const std::string_view> args,
                                             const DisplayEnvironment& env)
{
    // The argument outranks the variable, so the environment is looked at only when no -platform
    // has a value.
    if (auto named = last_qt_option_value(args, "-platform"))
        return named;
    if (!env.qt_platform.empty())
        return std::string(env.qt_platform);
    return std::nullopt;
}

} // namespace ui
