// How the command line's tests write what they expect, and how their
// failure messages show what the command line was read as.
#pragma once

#include "ui/command_line.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

inline void PrintTo(const Options& options, std::ostream* out)
{
    constexpr const char* sides[] = {"none", "green", "red", "both"};
    *out << "Options{computer " << sides[static_cast<int>(options.computer)] << ", skill "
         << options.skill << ", record " << options.record.value_or("-") << ", replay "
         << options.replay.value_or("-") << (options.verify ? ", verify" : "")
         << (options.network ? ", network" : "");
    if (options.host)
        *out << ", host '" << options.host->address << "' port " << options.host->port;
    if (options.connect)
        *out << ", connect '" << options.connect->host << "' port " << options.connect->port;
    if (options.code)
        *out << ", code " << *options.code;
    *out << "}";
}

inline void PrintTo(const Exit& exit, std::ostream* out)
{
    *out << "Exit{" << exit.status << ", \"" << exit.text << "\"}";
}

} // namespace ui

namespace test {

// The one-line usage error for `what`.
inline ui::Exit usage(const std::string& what)
{
    return ui::Exit{2, "zwackpliff: " + what + "; try 'zwackpliff --help'\n"};
}

// A command line as a trace shows it, each argument in brackets.
inline std::string describe(const std::vector<std::string_view>& args)
{
    std::string text;
    for (std::string_view arg : args)
        text += "[" + std::string(arg) + "] ";
    return text;
}

} // namespace test
