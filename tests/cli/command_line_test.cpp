// The command line as the player types it: options read, help and version,
// usage errors as one line each, and the missing display.
#include "ui/command_line.h"

#include "tests/cli/print_start.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The sides the computer plays and its skill, no match file.
Options plays(ComputerSides sides, int skill)
{
    Options options;
    options.computer = sides;
    options.skill = skill;
    return options;
}

using test::describe;
using test::usage;

struct Case {
    std::vector<std::string_view> args;
    Start expected;
};

TEST(CommandLine, ReadsTheGameOptions)
{
    const Case cases[] = {
        {{}, plays(ComputerSides::none, 3)},
        {{"--computer", "green"}, plays(ComputerSides::green, 3)},
        {{"--computer", "red"}, plays(ComputerSides::red, 3)},
        {{"--computer", "both"}, plays(ComputerSides::both, 3)},
        {{"--computer=red"}, plays(ComputerSides::red, 3)},
        {{"--skill", "1"}, plays(ComputerSides::none, 1)},
        {{"--skill=5"}, plays(ComputerSides::none, 5)},
        {{"--computer", "green", "--skill", "5"}, plays(ComputerSides::green, 5)},
        {{"--skill=1", "--computer=both"}, plays(ComputerSides::both, 1)},
        // A repeated option: the last one counts.
        {{"--computer", "red", "--computer=green"}, plays(ComputerSides::green, 3)},
        {{"--skill", "2", "--skill=4"}, plays(ComputerSides::none, 4)},
        // The sides are words: any case will do.
        {{"--computer", "RED"}, plays(ComputerSides::red, 3)},
        {{"--computer=Green"}, plays(ComputerSides::green, 3)},
        {{"--computer", "bOtH"}, plays(ComputerSides::both, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        EXPECT_EQ(read(c.args), c.expected);
    }
}

TEST(CommandLine, PassesQtsOwnOptionsAndTheirValuesOver)
{
    const Options red = plays(ComputerSides::red, 3);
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
        {{"--computer", "reds"}, usage("bad value 'reds' for '--computer' (green, red or both)")},
        {{"--computer", "RE D"}, usage("bad value 'RE D' for '--computer' (green, red or both)")},
        {{"--computer="}, usage("bad value '' for '--computer' (green, red or both)")},
        // The next argument is the value, whatever it looks like.
        {{"--computer", "--skill", "3"},
         usage("bad value '--skill' for '--computer' (green, red or both)")},
        {{"--skill"}, usage("option '--skill' needs a value")},
        {{"--computer", "red", "--computer"}, usage("option '--computer' needs a value")},
        // A value given with "=" counts among those the option was given.
        {{"--computer=red", "--computer"}, usage("option '--computer' needs a value")},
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

// Qt takes a value after '=' only for -style, -stylesheet and (only so)
// -qmljsdebugger; any other is not an option to it, so not to the game.
TEST(CommandLine, TakesQtsOptionsOnlyAsQtSpellsThem)
{
    const Options red = plays(ComputerSides::red, 3);
    const Case cases[] = {
        {{"-platform=xcb", "--computer", "red"}, usage("unknown option '-platform=xcb'")},
        {{"--visual=3"}, usage("unknown option '--visual'")},
        {{"-reverse=1"}, usage("unknown option '-reverse=1'")},
        {{"--reverse=1"}, usage("unknown option '--reverse'")},
        {{"-qmljsdebugger", "port:1234"}, usage("unknown option '-qmljsdebugger'")},
        {{"-h=2"}, usage("unknown option '-h=2'")},
        {{"--h"}, usage("unknown option '--h'")},
        {{"-help"}, usage("unknown option '-help'")},
        {{"-computer", "red"}, usage("unknown option '-computer'")},
        // Qt's own without the value they take are Qt's to make of.
        {{"--computer", "red", "-style"}, red},
        {{"--computer", "red", "-platform"}, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        EXPECT_EQ(read(c.args), c.expected);
    }
}

TEST(CommandLine, DoubleDashEndsTheOptions)
{
    const Options red = plays(ComputerSides::red, 3);
    const Case cases[] = {
        {{"--"}, Options{}},
        {{"--computer", "red", "--"}, red},
        {{"-platform", "offscreen", "--computer=red", "--"}, red},
        // The game takes no arguments: whatever follows is a stray one,
        // options and Qt's options too.
        {{"--", "red"}, usage("unexpected argument 'red'")},
        {{"--computer", "red", "--", "--skill", "5"}, usage("unexpected argument '--skill'")},
        {{"--", "--help"}, usage("unexpected argument '--help'")},
        {{"--", "-platform", "offscreen"}, usage("unexpected argument '-platform'")},
        {{"--", "--"}, usage("unexpected argument '--'")},
        {{"--", ""}, usage("unexpected argument ''")},
        // Before it, the first help, version or error still decides.
        {{"--foo", "--", "x"}, usage("unknown option '--foo'")},
        {{"--help", "--", "x"}, Exit{0, std::get<Exit>(read({"--help"})).text}},
        // As the value of an option it is only a value.
        {{"--computer", "--"}, usage("bad value '--' for '--computer' (green, red or both)")},
        {{"-qwindowtitle", "--", "--computer", "red"}, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        EXPECT_EQ(read(c.args), c.expected);
    }
}

// What a usage error quotes cannot break the line or send the terminal a
// control: C0 controls and DEL as the byte (\xNN), C1 controls and the line
// and paragraph separators as the code point (\uNNNN), and every byte of
// what is not well-formed UTF-8 as the byte.
TEST(CommandLine, QuotesWhatWasTypedAsOneLineOfPlainText)
{
    struct QuoteCase {
        std::string_view typed;
        std::string_view shown;
    };
    const QuoteCase cases[] = {
        // Kept as typed: printable ASCII, backslashes, well-formed UTF-8
        // from the first character past the C1 controls to the last.
        {"a\\b", "a\\b"},
        {"gr\xc3\xbcn", "gr\xc3\xbcn"},
        {"\xc2\xa0", "\xc2\xa0"},
        {"\xe2\x82\xac", "\xe2\x82\xac"},
        {"\xe2\x80\xa7", "\xe2\x80\xa7"}, // U+2027, beside the separators
        {"\xf0\x9f\x8e\xaf", "\xf0\x9f\x8e\xaf"},
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"}, // U+10FFFF
        // C0 and DEL.
        {"re\td", "re\\x09d"},
        {"re\rd", "re\\x0dd"},
        {"re\x7f" "d", "re\\x7fd"},
        // C1: NEL, CSI, the first and the last.
        {"re\xc2\x85" "d", "re\\u0085d"},
        {"\xc2\x9b" "2J", "\\u009b2J"},
        {"\xc2\x80", "\\u0080"},
        {"\xc2\x9f", "\\u009f"},
        // The line and paragraph separators.
        {"re\xe2\x80\xa8" "d", "re\\u2028d"},
        {"re\xe2\x80\xa9" "d", "re\\u2029d"},
        // Not UTF-8: an 8-bit CSI or NEL byte, stray continuations, a cut
        // off sequence, overlong forms, a surrogate, past U+10FFFF, a lead
        // byte before ASCII, bytes that never occur.
        {"\x9b" "2J", "\\x9b2J"},
        {"re\x85" "d", "re\\x85d"},
        {"\x80\xbf", "\\x80\\xbf"},
        {"re\xe2\x80", "re\\xe2\\x80"},
        {"\xc0\x8a", "\\xc0\\x8a"},
        {"\xc1\xbf", "\\xc1\\xbf"},
        {"\xe0\x80\x8a", "\\xe0\\x80\\x8a"},
        {"\xc0\xaf", "\\xc0\\xaf"},
        {"\xe0\x81\x81", "\\xe0\\x81\\x81"},
        {"\xf0\x80\x81\x81", "\\xf0\\x80\\x81\\x81"},
        {"\xf0\x80\x80\x8a", "\\xf0\\x80\\x80\\x8a"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"\xc3(", "\\xc3("},
        {"\xe2(\xa8", "\\xe2(\\xa8"},
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xf8\x88\x80\x80\x80", "\\xf8\\x88\\x80\\x80\\x80"},
    };
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(std::string(c.shown));
        EXPECT_EQ(read({"--computer", c.typed}),
                  Start{usage("bad value '" + std::string(c.shown) + "' for '--computer' (green, red or both)")});
    }
    EXPECT_EQ(read({"--\xe2\x80\xa8x"}), Start{usage("unknown option '--\\u2028x'")});
    EXPECT_EQ(read({"\xc2\x9b" "31m"}), Start{usage("unexpected argument '\\u009b31m'")});
}

TEST(CommandLine, FirstHelpVersionOrErrorDecides)
{
    const Exit version{0, "zwackpliff " ZWACK_VERSION "\n"};
    const Case cases[] = {
        {{"--version"}, version},
        {{"--computer", "red", "--version"}, version},
        {{"--version", "--help"}, version},
        {{"--foo", "--version"}, usage("unknown option '--foo'")},
        {{"--skill", "9", "--help"}, usage("bad value '9' for '--skill' (1 to 5)")},
        // An unknown option is a usage error beside them too, wherever it stands.
        {{"--version", "--bogus"}, usage("unknown option '--bogus'")},
        {{"--help", "--bogus"}, usage("unknown option '--bogus'")},
        {{"-h", "--computer", "red", "-bogus"}, usage("unknown option '-bogus'")},
        {{"--help", "-record", "m"}, usage("unknown option '-record'")},
        {{"--version", "--verify=1", "--bogus"}, usage("option '--verify' takes no value")},
        // What follows them is not read for its values, nor after "--".
        {{"--version", "--skill", "9"}, version},
        {{"--version", "--", "--bogus"}, version},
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
    EXPECT_EQ(read({"--computer", "red", "-h", "--foo"}), Start{usage("unknown option '--foo'")});
}

struct DisplayCase {
    ui::DisplayEnvironment env;
    std::vector<std::string_view> args;
    Start expected;
};

TEST(CommandLine, FailsInOneLineOnlyWhenNothingNamesADisplay)
{
    const Exit none{1, "zwackpliff: no display found: set DISPLAY, or run inside a graphical session\n"};
    const Options red = plays(ComputerSides::red, 3);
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

TEST(CommandLine, FindsWhatQtIsAskedForAsQtReadsIt)
{
    struct QtCase {
        std::vector<std::string_view> args;
        std::string_view qt_platform; // QT_QPA_PLATFORM
        std::optional<std::string_view> visual;
        std::optional<std::string_view> platform;
    };
    const QtCase cases[] = {
        {{}, "", std::nullopt, std::nullopt},
        {{}, "offscreen", std::nullopt, "offscreen"},
        {{"-visual", "0x21"}, "", "0x21", std::nullopt},
        {{"--visual", "33"}, "", "33", std::nullopt},
        {{"-platform", "linuxfb"}, "", std::nullopt, "linuxfb"},
        {{"--platform", "linuxfb"}, "", std::nullopt, "linuxfb"},
        // The command line over the environment, the last one given.
        {{"-platform", "nosuch"}, "offscreen", std::nullopt, "nosuch"},
        {{"-platform", "xcb", "-visual", "33", "-platform", "", "-visual", "9"}, "xcb", "9", ""},
        {{"-visual"}, "", std::nullopt, std::nullopt},
        // Values are not options, nor what follows "--".
        {{"-qwindowtitle", "-visual", "--computer", "red"}, "", std::nullopt, std::nullopt},
        {{"--computer", "-visual"}, "", std::nullopt, std::nullopt},
        {{"-display", "-platform", "-visual", "-platform"}, "", "-platform", std::nullopt},
        {{"--", "-visual", "1"}, "", std::nullopt, std::nullopt},
        {{"--computer=red", "-visual", "7"}, "", "7", std::nullopt},
    };
    for (const QtCase& c : cases) {
        SCOPED_TRACE(describe(c.args) + "QT_QPA_PLATFORM=" + std::string(c.qt_platform));
        EXPECT_EQ(ui::last_qt_option_value(c.args, "-visual"), c.visual);
        EXPECT_EQ(ui::requested_platform(c.args, {c.qt_platform, ":0", ""}), c.platform);
    }
}

} // namespace
