// The one line the game prints in place of Qt's abort when Qt cannot start
// its platform, from what Qt 6 logs on the way (its messages as it words
// them), and the lines for a platform without a screen or an X visual.
#include "ui/qt_start_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Qt's fatal message when no plugin could be started.
constexpr std::string_view no_plugin =
    "This application failed to start because no Qt platform plugin could be initialized. "
    "Reinstalling the application may fix this problem.\n\n"
    "Available platform plugins are: minimal, offscreen, xcb.\n";
// Checks the line shown when Qt cannot start, by replaying log messages into a ui::QtStartLog and
// then asking it for the reason. A row gives the platform asked for, the messages with their
// categories, and the fatal text. The messages go in through note() in order, and failure_line()
// then combines them with the fatal text. A last test covers two lines built by free functions,
// which need no log. This constant is the plugin list as it should reappear, taken from the fatal
// text without its full stop.
constexpr std::string_view available = " (available: minimal, offscreen, xcb)";

// Holds views, which is enough because the messages in this file are string literals.
struct Logged {
    std::string_view category;
    std::string_view message;
};

// A platform of nullopt means none was named, which is distinct from a name that is empty. The
// expected line is an owned string because some rows join it from parts.
struct StartCase {
    const char* what;
    std::optional<std::string> platform;
    std::vector<Logged> logged;
    std::string_view fatal;
    std::string expected;
};

// The most specific cause wins: when the log has both an unreachable display and an xcb plugin
// that failed to load, the line names the display. The fatal text's own first line is used when
// neither the log nor a platform name explains the failure.
TEST(QtStartLog, SaysInOneLineWhyQtCouldNotStart)
{
    const Logged missing_nosuch{"qt.qpa.plugin", R"(Could not find the Qt platform plugin "nosuch" in "")"};
    const Logged missing_wayland{"qt.qpa.plugin",
                                 R"(Could not find the Qt platform plugin "wayland" in "/usr/lib/plugins")"};
    // One row pairs this with the platform 'wayland' and still expects 'xcb', so the name must
    // come from the message and not from the platform asked for.
    const Logged xcb_failed{"qt.qpa.plugin",
                            R"(Could not load the Qt platform plugin "xcb" in "" even though it was found.)"};
    // Category and text must both match. The last row logs the display message under two other
    // categories and a missing-plugin message under 'qt.qpa.xcb', and expects them all to be
    // ignored.
    const StartCase cases[] = {
        {"an X display that is not there", "xcb",
         {{"qt.qpa.xcb", "could not connect to display :97"}, xcb_failed}, no_plugin,
         "zwackpliff: cannot connect to the X display ':97'\n"},
        {"the display's name trimmed", std::nullopt,
         {{"qt.qpa.xcb", "could not connect to display localhost:10.0 "}}, no_plugin,
         "zwackpliff: cannot connect to the X display 'localhost:10.0'\n"},
        {"no DISPLAY", "xcb", {{"qt.qpa.xcb", "could not connect to display "}, xcb_failed}, no_plugin,
         "zwackpliff: cannot connect to an X display: DISPLAY is not set\n"},
        {"a line feed in the display's name", std::nullopt,
         {{"qt.qpa.xcb", "could not connect to display \n:1"}}, no_plugin,
         "zwackpliff: cannot connect to the X display '\\x0a:1'\n"},
        {"the first unreachable display counts", std::nullopt,
         {{"qt.qpa.xcb", "could not connect to display :1"}, {"qt.qpa.xcb", "could not connect to display :2"}},
         no_plugin, "zwackpliff: cannot connect to the X display ':1'\n"},
        {"a plugin Qt does not have", "nosuch", {missing_nosuch}, no_plugin,
         "zwackpliff: Qt has no platform plugin 'nosuch'" + std::string(available) + "\n"},
        {"each of a list it does not have", "nosuch;wayland", {missing_nosuch, missing_wayland}, no_plugin,
         "zwackpliff: Qt has no platform plugin 'nosuch' or 'wayland'" + std::string(available) + "\n"},
        {"a plugin that would not start", "wayland", {xcb_failed}, no_plugin,
         "zwackpliff: Qt could not start its platform plugin 'xcb'\n"},
        {"an empty name: Qt logs nothing", "", {}, no_plugin,
         "zwackpliff: Qt could not start the platform ''" + std::string(available) + "\n"},
        {"no list of plugins", "", {}, "This application failed to start.\n",
         "zwackpliff: Qt could not start the platform ''\n"},
        {"an empty list", "x", {}, "Available platform plugins are: .\n",
         "zwackpliff: Qt could not start the platform 'x'\n"},
        {"something else fatal: Qt's first line", std::nullopt, {}, "  out of cheese\nsecond line\n",
         "zwackpliff: Qt could not start: out of cheese\n"},
        {"its control characters escaped", std::nullopt, {}, "bad\x1b[2J thing",
         "zwackpliff: Qt could not start: bad\\x1b[2J thing\n"},
        {"other messages change nothing", "nosuch",
         {{"default", "could not connect to display :97"},
          {"qt.qpa.plugin", "could not connect to display :97"},
          {"qt.qpa.xcb", "QXcbConnection: XCB error: 3 (BadWindow)"},
          {"qt.qpa.xcb", R"(Could not find the Qt platform plugin "xcb" in "")"},
          {"default", "QStandardPaths: XDG_RUNTIME_DIR not set"}},
         no_plugin, "zwackpliff: Qt could not start the platform 'nosuch'" + std::string(available) + "\n"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new log for each row, since it gathers what it is told and an earlier row's messages
        // would change the answer.
        ui::QtStartLog log(c.platform);
        for (const Logged& m : c.logged)
            log.note(m.category, m.message);
        // Asked after all the notes, as the fatal message is the last thing Qt logs before it
        // aborts.
        EXPECT_EQ(log.failure_line(c.fatal), c.expected);
    }
}

TEST(QtStartLog, NamesAPlatformWithoutAScreenAndAMissingVisual)
{
    EXPECT_EQ(ui::no_screen_line("linuxfb"),
              "zwackpliff: the Qt platform 'linuxfb' has no screen to open the window on\n");
    EXPECT_EQ(ui::missing_visual_line("99999"), "zwackpliff: the X screen has no visual '99999' (-visual)\n");
    // The visual's name is text from the player, so a line feed in it is escaped to keep the
    // message on one line.
    EXPECT_EQ(ui::missing_visual_line("9\n9"), "zwackpliff: the X screen has no visual '9\\x0a9' (-visual)\n");
}

} // namespace
