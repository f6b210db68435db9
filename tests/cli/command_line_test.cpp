// The command line as the player types it: options read, help and version,
// usage errors as one line each, and the missing display.
#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// For the failure messages.
void PrintTo(const Options& options, std::ostream* out)
{
    constexpr const char* sides[] = {"none", "green", "red", "both"};
    *out << "Options{computer " << sides[static_cast<int>(options.computer)] << ", skill "
         << options.skill << "}";
}

void PrintTo(const Exit& exit, std::ostream* out)
{
    *out << "Exit{" << exit.status << ", \"" << exit.text << "\"}";
}

} // namespace ui

namespace {

using ui::ComputerSides;
using ui::Exit;
using ui::Options;
using ui::Start;

const ui::DisplayEnvironment x_session{"", ":0", ""};
const ui::DisplayEnvironment no_display{"", "", ""};

Start read(const std::vector<std::string_view>& args, const ui::DisplayEnvironment& env = x_session)
{
    return ui::read_command_line(args, env);
}

Exit usage(const std::string& what)
{
    return Exit{2, "zwackpliff: " + what + "; try 'zwackpliff --help'\n"};
}

std::string describe(const std::vector<std::string_view>& args)
{
    std::string text;
    for (std::string_view arg : args)
        text += "[" + std::string(arg) + "] ";
    return text;
}

struct Case {
    std::vector<std::string_view> args;
    Start expected;
};

TEST(CommandLine, ReadsTheGameOptions)
{
    const Case cases[] = {
        {{}, Options{ComputerSides::none, 3}},
        {{"--computer", "green"}, Options{ComputerSides::green, 3}},
        {{"--computer", "red"}, Options{ComputerSides::red, 3}},
        {{"--computer", "both"}, Options{ComputerSides::both, 3}},
        {{"--computer=red"}, Options{ComputerSides::red, 3}},
        {{"--skill", "1"}, Options{ComputerSides::none, 1}},
        {{"--skill=5"}, Options{ComputerSides::none, 5}},
        {{"--computer", "green", "--skill", "5"}, Options{ComputerSides::green, 5}},
        {{"--skill=1", "--computer=both"}, Options{ComputerSides::both, 1}},
        // A repeated option: the last one counts.
        {{"--computer", "red", "--computer=green"}, Options{ComputerSides::green, 3}},
        {{"--skill", "2", "--skill=4"}, Options{ComputerSides::none, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        EXPECT_EQ(read(c.args), c.expected);
    }
}

TEST(CommandLine, PassesQtsOwnOptionsAndTheirValuesOver)
{
    const Options red{ComputerSides::red, 3};
    const Case cases[] = {
        {{"-platform", "offscreen", "--computer", "red"}, red},
        {{"--computer", "red", "-display", ":1"}, red},
        {{"-style", "fusion", "--computer=red"}, red},
        {{"-style=fusion", "--computer=red"}, red},
        {{"--style", "fusion", "--computer=red"}, red}, // Qt reads two dashes as one
        {{"-qwindowgeometry", "640x480+10+10", "-reverse", "--computer", "red"}, red},
        {{"-qmljsdebugger=port:1234", "--computer", "red"}, red},
        // The value is Qt's even when it looks like one of ours.
        {{"-qwindowtitle", "--skill", "--computer", "red"}, red},
        {{"-session", "stray", "--computer", "red"}, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        EXPECT_EQ(read(c.args), c.expected);
    }
}

TEST(CommandLine, RejectsWhatItDoesNotKnowInOneLine)
{
    const Case cases[] = {
        {{"--foo"}, usage("unknown option '--foo'")},
        {{"--foo=bar"}, usage("unknown option '--foo'")},
        {{"-x"}, usage("unknown option '-x'")},
        {{"-v"}, usage("unknown option '-v'")},
        {{"--"}, usage("unknown option '--'")},
        {{"-skill", "3"}, usage("unknown option '-skill'")},
        {{"red"}, usage("unexpected argument 'red'")},
        {{"--computer", "red", "3"}, usage("unexpected argument '3'")},
        {{"-"}, usage("unexpected argument '-'")},
        {{"--skill", "0"}, usage("bad value '0' for '--skill' (1 to 5)")},
        {{"--skill", "6"}, usage("bad value '6' for '--skill' (1 to 5)")},
        {{"--skill", "-1"}, usage("bad value '-1' for '--skill' (1 to 5)")},
        {{"--skill", "x"}, usage("bad value 'x' for '--skill' (1 to 5)")},
        {{"--skill", "3x"}, usage("bad value '3x' for '--skill' (1 to 5)")},
        {{"--skill", " 3"}, usage("bad value ' 3' for '--skill' (1 to 5)")},
        {{"--skill", "99999999999999999999"},
         usage("bad value '99999999999999999999' for '--skill' (1 to 5)")},
        {{"--skill="}, usage("bad value '' for '--skill' (1 to 5)")},
        {{"--computer", "blue"}, usage("bad value 'blue' for '--computer' (green, red or both)")},
        {{"--computer", "Red"}, usage("bad value 'Red' for '--computer' (green, red or both)")},
        {{"--computer="}, usage("bad value '' for '--computer' (green, red or both)")},
        // The next argument is the value, whatever it looks like.
        {{"--computer", "--skill", "3"},
         usage("bad value '--skill' for '--computer' (green, red or both)")},
        {{"--skill"}, usage("option '--skill' needs a value")},
        {{"--computer", "red", "--computer"}, usage("option '--computer' needs a value")},
        {{"--help=yes"}, usage("option '--help' takes no value")},
        {{"--version=2"}, usage("option '--version' takes no value")},
        // A line feed in what was typed must not break the message in two.
        {{"--fo\no"}, usage("unknown option '--fo\\x0ao'")},
        {{"--computer", "re\x1b[2Jd"},
         usage("bad value 're\\x1b[2Jd' for '--computer' (green, red or both)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        EXPECT_EQ(read(c.args), c.expected);
    }
}

TEST(CommandLine, FirstHelpVersionOrErrorDecides)
{
    const Exit version{0, "zwackpliff " ZWACK_VERSION "\n"};
    const Case cases[] = {
        {{"--version"}, version},
        {{"--computer", "red", "--version"}, version},
        {{"--version", "--help"}, version},
        {{"--version", "--foo"}, version},
        {{"--foo", "--version"}, usage("unknown option '--foo'")},
        {{"--skill", "9", "--help"}, usage("bad value '9' for '--skill' (1 to 5)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        EXPECT_EQ(read(c.args), c.expected);
    }
}

TEST(CommandLine, HelpListsTheOptionsAndTheTwoPlayerGame)
{
    const Start help = read({"--help"});
    ASSERT_TRUE(std::holds_alternative<Exit>(help));
    const Exit& exit = std::get<Exit>(help);
    EXPECT_EQ(exit.status, 0);
    EXPECT_TRUE(exit.text.starts_with("Usage: zwackpliff "));
    EXPECT_TRUE(exit.text.ends_with("\n"));
    for (const char* part : {"--computer SIDE", "green", "red", "both", "--skill N", "1 (beginner)",
                             "5 (sharpshooter)", "-h, --help", "--version",
                             "Without options two people play at one keyboard"})
        EXPECT_NE(exit.text.find(part), std::string::npos) << part;
    EXPECT_EQ(read({"-h"}), help);
    EXPECT_EQ(read({"--computer", "red", "-h", "--foo"}), help);
}

struct DisplayCase {
    ui::DisplayEnvironment env;
    std::vector<std::string_view> args;
    Start expected;
};

TEST(CommandLine, FailsInOneLineOnlyWhenNothingNamesADisplay)
{
    const Exit none{1, "zwackpliff: no display found: set DISPLAY, or run inside a graphical session\n"};
    const Options red{ComputerSides::red, 3};
    const DisplayCase cases[] = {
        {no_display, {}, none},
        {no_display, {"--computer", "red"}, none},
        // Qt's options that do not say where the window goes change nothing.
        {no_display, {"-platformtheme", "gtk3", "-style", "fusion"}, none},
        {{"offscreen", "", ""}, {"--computer", "red"}, red},
        {{"", "", "wayland-0"}, {"--computer", "red"}, red},
        {{"", ":1", ""}, {"--computer", "red"}, red},
        {no_display, {"-platform", "offscreen", "--computer", "red"}, red},
        {no_display, {"--platform", "offscreen", "--computer", "red"}, red},
        {no_display, {"-display", ":1", "--computer", "red"}, red},
        // Help, version and usage errors need no display.
        {no_display, {"--version"}, Exit{0, "zwackpliff " ZWACK_VERSION "\n"}},
        {no_display, {"--skill", "0"}, usage("bad value '0' for '--skill' (1 to 5)")},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(describe(c.args) + "QT_QPA_PLATFORM=" + std::string(c.env.qt_platform) +
                     " DISPLAY=" + std::string(c.env.x_display) +
                     " WAYLAND_DISPLAY=" + std::string(c.env.wayland_display));
        EXPECT_EQ(ui::read_command_line(c.args, c.env), c.expected);
    }
    // The help text itself is checked above; here only that it comes.
    EXPECT_EQ(std::get<Exit>(read({"--help"}, no_display)).status, 0);
}

TEST(CommandLine, NamesTheXDisplayQtCouldNotReach)
{
    struct LogCase {
        std::string_view category;
        std::string_view message;
        std::optional<std::string> expected;
    };
    const LogCase cases[] = {
        {"qt.qpa.xcb", "could not connect to display :97",
         "zwackpliff: cannot connect to the X display ':97'\n"},
        {"qt.qpa.xcb", "could not connect to display localhost:10.0 ",
         "zwackpliff: cannot connect to the X display 'localhost:10.0'\n"},
        {"qt.qpa.xcb", "could not connect to display ",
         "zwackpliff: cannot connect to an X display: DISPLAY is not set\n"},
        {"qt.qpa.xcb", "could not connect to display \n:1", // one line still
         "zwackpliff: cannot connect to the X display '\\x0a:1'\n"},
        {"qt.qpa.xcb", "QXcbConnection: XCB error: 3 (BadWindow)", std::nullopt},
        {"qt.qpa.plugin", "could not connect to display :97", std::nullopt},
        {"default", "could not connect to display :97", std::nullopt},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(std::string(c.category) + ": " + std::string(c.message));
        EXPECT_EQ(ui::unreachable_display_line(c.category, c.message), c.expected);
    }
}

} // namespace
