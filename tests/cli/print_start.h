// How the tests' failure messages show what the command line was read as.
#pragma once

#include "ui/command_line.h"

#include <ostream>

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
