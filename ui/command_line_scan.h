// The command line as Qt's own parser reads it: each argument an option
// (with its value), a stray argument or an error, in the order typed, up to
// the first error. What was typed is kept as the bytes it was, for the
// messages and the file names, whatever their encoding.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// An option the parser is told of: its names without dashes, whether it
// takes a value (always: after '=', or else the next argument, whatever it
// is), and whether it is Qt's (passed on, left out of the help).
struct OptionName {
    std::vector<std::string_view> names;
    bool takes_value = false;
    bool qt = false;
};

struct ScannedArgument {
    enum class Kind {
        option,           // a known option, with its value when it takes one
        argument,         // not an option: the game takes none
        options_end,      // "--": what follows are all arguments
        unknown_option,   // the first error...
        unexpected_value, // ...an option that takes none given one with '='
        missing_value,    // ...the last argument, an option that needs a value
    };
    Kind kind = Kind::argument;
    // The option's name as the parser found it ("h" or "help"); empty for
    // an argument or an unknown option.
    std::string name;
    // What named it as typed: with two dashes up to any '=', with one
    // whole; or the argument.
    std::string_view typed;
    std::optional<std::string_view> value;
    // The value came after '=' in the same argument.
    bool joined = false;
};

// Reads `args` (the program's name left out) with one parse of
// QCommandLineParser, long options with one dash or two as Qt's own options
// are. Stops after the first error, which is the last element then.
std::vector<ScannedArgument> scan_arguments(std::span<const std::string_view> args,
                                            std::span<const OptionName> options);

} // namespace ui
