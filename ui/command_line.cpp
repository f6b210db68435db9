#include "ui/command_line.h"

#include "ui/quoted.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace ui {
namespace {

constexpr std::string_view program = "zwackpliff";

constexpr std::string_view help_text =
    "Usage: zwackpliff [--computer SIDE] [--skill N]\n"
    "\n"
    "Zwack Pliff, an artillery duel across a mountain.\n"
    "Without options two people play at one keyboard, taking turns.\n"
    "\n"
    "Options:\n"
    "  --computer SIDE  the computer plays SIDE: green (the left cannon),\n"
    "                   red (the right cannon) or both\n"
    "  --skill N        how well the computer aims, from 1 (beginner) to\n"
    "                   5 (sharpshooter); 3 when not given\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n"
    "\n"
    "Qt's standard options (-platform, -display, -style, -qwindowgeometry and\n"
    "the others) are passed on to Qt.\n";

// Qt's standard options, without their leading dash; Qt also takes them
// with two. Those that take a value take the next argument, as Qt does.
constexpr std::array qt_options_with_value{
    std::string_view{"-platform"}, std::string_view{"-platformpluginpath"},
    std::string_view{"-platformtheme"}, std::string_view{"-plugin"},
    std::string_view{"-qwindowgeometry"}, std::string_view{"-qwindowicon"},
    std::string_view{"-qwindowtitle"}, std::string_view{"-session"},
    std::string_view{"-style"}, std::string_view{"-stylesheet"},
    // The X11 platform's own.
    std::string_view{"-display"}, std::string_view{"-geometry"},
    std::string_view{"-title"}, std::string_view{"-icon"},
    std::string_view{"-name"}, std::string_view{"-visual"},
};
constexpr std::array qt_flags{
    std::string_view{"-reverse"}, std::string_view{"-widgetcount"},
    std::string_view{"-testability"}, std::string_view{"-sync"},
    std::string_view{"-nograb"}, std::string_view{"-dograb"},
};
// Options Qt takes only as -name=value.
constexpr std::array qt_joined_options{
    std::string_view{"-style="}, std::string_view{"-stylesheet="},
    std::string_view{"-qmljsdebugger="},
};

template <std::size_t n>
bool listed(const std::array<std::string_view, n>& list, std::string_view name)
{
    return std::ranges::find(list, name) != list.end();
}

// Qt reads "--x" as "-x".
std::string_view qt_spelling(std::string_view arg)
{
    return arg.starts_with("--") ? arg.substr(1) : arg;
}

Exit usage_error(const std::string& what)
{
    return Exit{exit_usage, std::string(program) + ": " + what + "; try 'zwackpliff --help'\n"};
}

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, {}, lower, lower);
}

// "RED" and "Red" as well as "red": a value is a word, not a spelling.
std::optional<ComputerSides> computer_sides(std::string_view value)
{
    for (const auto& [name, sides] : {std::pair{"green", ComputerSides::green},
                                      std::pair{"red", ComputerSides::red},
                                      std::pair{"both", ComputerSides::both}})
        if (same_ignoring_case(value, name))
            return sides;
    return std::nullopt;
}

std::optional<int> skill(std::string_view value)
{
    int number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    if (value.empty() || error != std::errc{} || stop != end || number < 1 || number > 5)
        return std::nullopt;
    return number;
}

bool names_a_place_for_the_window(const DisplayEnvironment& env)
{
    return !env.qt_platform.empty() || !env.x_display.empty() || !env.wayland_display.empty();
}

} // namespace

Start read_command_line(std::span<const std::string_view> args, const DisplayEnvironment& env)
{
    Options options;
    bool window_place_named = names_a_place_for_the_window(env);

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];

        // "--" ends the options; the game takes no other arguments, so
        // anything after it is a stray argument, whatever it looks like.
        if (arg == "--") {
            if (i + 1 < args.size())
                return usage_error("unexpected argument " + quoted(args[i + 1]));
            break;
        }
        if (arg == "--help" || arg == "-h")
            return Exit{0, std::string(help_text)};
        if (arg == "--version")
            return Exit{0, std::string(program) + " " ZWACK_VERSION "\n"};

        const std::string_view qt = qt_spelling(arg);
        if (listed(qt_options_with_value, qt)) {
            if (qt == "-platform" || qt == "-display")
                window_place_named = true;
            ++i; // its value, which Qt takes too
            continue;
        }
        if (listed(qt_flags, qt) ||
            std::ranges::any_of(qt_joined_options, [qt](std::string_view o) { return qt.starts_with(o); }))
            continue;

        if (!arg.starts_with("--")) {
            if (arg.starts_with("-") && arg != "-")
                return usage_error("unknown option " + quoted(arg));
            return usage_error("unexpected argument " + quoted(arg));
        }

        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos)
            value = arg.substr(equals + 1);

        if (name == "--help" || name == "--version")
            return usage_error("option " + quoted(name) + " takes no value");
        if (name != "--computer" && name != "--skill")
            return usage_error("unknown option " + quoted(name));

        if (!value) {
            if (i + 1 == args.size())
                return usage_error("option " + quoted(name) + " needs a value");
            value = args[++i];
        }
        if (name == "--computer") {
            const auto sides = computer_sides(*value);
            if (!sides)
                return usage_error("bad value " + quoted(*value) +
                                   " for '--computer' (green, red or both)");
            options.computer = *sides;
        } else {
            const auto level = skill(*value);
            if (!level)
                return usage_error("bad value " + quoted(*value) + " for '--skill' (1 to 5)");
            options.skill = *level;
        }
    }

    if (!window_place_named)
        return Exit{exit_no_display,
                    std::string(program) +
                        ": no display found: set DISPLAY, or run inside a graphical session\n"};
    return options;
}

std::optional<std::string_view> last_qt_option_value(std::span<const std::string_view> args,
                                                    std::string_view option)
{
    std::optional<std::string_view> value;
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        const std::string_view qt = qt_spelling(args[i]);
        if (listed(qt_options_with_value, qt)) {
            if (qt == option && i + 1 < args.size())
                value = args[i + 1];
            ++i;
        } else if (args[i] == "--computer" || args[i] == "--skill") {
            ++i; // the game's value, not an option
        }
    }
    return value;
}

std::optional<std::string_view> requested_platform(std::span<const std::string_view> args,
                                                  const DisplayEnvironment& env)
{
    if (const auto named = last_qt_option_value(args, "-platform"))
        return named;
    if (!env.qt_platform.empty())
        return env.qt_platform;
    return std::nullopt;
}

} // namespace ui
