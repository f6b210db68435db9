// Writes the main window's layout table as JSON, for the end-to-end cases
// to find the controls on the screen by:
//
//   print_layout [FILE]      (standard output without FILE)
//
// {"caption", "client_width", "client_height", "controls": [{"name", "kind",
// "panel", "left", "top", "width", "height", "text", "shown"}, ...]} with
// places and sizes in twips, a panel's children placed from the panel's
// top-left corner, the controls in the table's order.

#include "game/layout.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

std::string_view kind_name(game::ControlKind kind)
{
    switch (kind) {
    case game::ControlKind::panel:
        return "panel";
    case game::ControlKind::text_box:
        return "text_box";
    case game::ControlKind::button:
        return "button";
    case game::ControlKind::label:
        return "label";
    case game::ControlKind::picture:
        return "picture";
    case game::ControlKind::ball:
        return "ball";
    }
    return "unknown";
}

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// Exact for any single-precision value; whole twips print without a fraction.
std::string number(float twips)
{
    std::ostringstream out;
    out.precision(9);
    out << twips;
    return out.str();
}

void write(std::ostream& out)
{
    out << "{\n  \"caption\": " << quoted(game::window_caption) << ",\n  \"client_width\": "
        << number(game::client_width_twips) << ",\n  \"client_height\": " << number(game::client_height_twips)
        << ",\n  \"controls\": [\n";
    bool first = true;
    for (const game::ControlLayout& c : game::window_layout()) {
        out << (first ? "" : ",\n") << "    {\"name\": " << quoted(game::object_name(c.control))
            << ", \"kind\": " << quoted(kind_name(c.kind))
            << ", \"panel\": " << (c.panel ? quoted(game::object_name(*c.panel)) : std::string("null"))
            << ", \"left\": " << number(c.box.left) << ", \"top\": " << number(c.box.top)
            << ", \"width\": " << number(c.box.width) << ", \"height\": " << number(c.box.height)
            << ", \"text\": " << quoted(c.text) << ", \"shown\": " << (c.shown ? "true" : "false") << "}";
        first = false;
    }
    out << "\n  ]\n}\n";
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 2) {
        std::cerr << "usage: print_layout [FILE]\n";
        return 2;
    }
    if (argc == 1) {
        write(std::cout);
        return std::cout ? 0 : 1;
    }
    std::ofstream file(argv[1]);
    write(file);
    file.close();
    if (!file) {
        std::cerr << "print_layout: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
