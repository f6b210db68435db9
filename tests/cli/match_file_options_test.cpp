// The match file's options: --record, --replay and --verify read, the ways
// they cannot go together, a --record file that cannot be written, and
// --replay --verify needing no display.
#include "ui/command_line.h"

#include "tests/cli/print_start.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using ui::ComputerSides;
using ui::Exit;
using ui::Options;
using ui::Start;

// Checks how a command line naming a match file is read, by comparing the whole result with an
// expected Options or Exit. The table tests pass their rows through the fixture's read(), which
// calls ui::read_command_line with a display environment. Running the same row with x_session and
// then with no_display shows which checks are decided before the display matters. The fixture
// gives a test its own directory, because reading --record tries the path on the real file system.
const ui::DisplayEnvironment x_session{"", ":0", ""};
const ui::DisplayEnvironment no_display{"", "", ""};
// Status 1 sets a missing display apart from the usage errors, which exit with 2.
const Exit none{1, "zwackpliff: no display found: set DISPLAY, or run inside a graphical session\n"};

// The full text is compared, prefix and help hint included, so a change of wording in the program
// must be repeated here.
Exit usage(const std::string& what)
{
    return Exit{2, "zwackpliff: " + what + "; try 'zwackpliff --help'\n"};
}

// A --record path that cannot be written: the path is at fault, and the
// line says what is wrong with it, with no hint about --help.
Exit unwritable(const std::string& path, const std::string& reason)
{
    return Exit{2, "zwackpliff: cannot write the match to " + path + ": " + reason + "\n"};
}

// Fields not set here keep their defaults, so comparing with the result also shows that the line
// switched nothing else on.
Options recording(std::string path, ComputerSides computer = ComputerSides::none)
{
    Options options;
    options.computer = computer;
    options.record = std::move(path);
    return options;
}

Options replaying(std::string path, bool verify)
{
    Options options;
    options.replay = std::move(path);
    options.verify = verify;
    return options;
}

// The brackets keep an empty argument visible and show where an argument with blanks or a leading
// dash begins and ends.
std::string describe(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args)
        text += "[" + arg + "] ";
    return text;
}

// A directory of its own for the files --record is given.
class MatchFileOptions : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's
        // directory. Within one process the tests run in turn, and TearDown removes the directory
        // before the next SetUp makes it again.
        m_dir = std::filesystem::temp_directory_path() /
                ("zwack_match_options_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Builds the name without creating anything, so a test can also name a file whose parent
    // directories do not exist.
    std::string in_dir(const std::string& name) const { return (m_dir / name).string(); }

    Start read(const std::vector<std::string>& args, const ui::DisplayEnvironment& env = x_session) const
    {
        // The views point into args, which therefore has to stay alive and unchanged until
        // read_command_line returns.
        const std::vector<std::string_view> views(args.begin(), args.end());
        return ui::read_command_line(views, env);
    }

    std::filesystem::path m_dir;
};

// The arguments are owned strings because many are built at run time by in_dir().
struct Case {
    std::vector<std::string> args;
    Start expected;
};

// The --record rows use the fixture's directory because that path is tried. The --replay names are
// not created here, so their rows expect the line to be accepted without such a file.
TEST_F(MatchFileOptions, ReadsTheFileNamesAsTyped)
{
    const std::string match = in_dir("match.jsonl");
    // Not UTF-8, yet a name a file can have: kept byte for byte.
    const std::string latin1 = in_dir("m\xe4tch.jsonl");
    const Case cases[] = {
        {{"--record", match}, recording(match)},
        {{"--record=" + match}, recording(match)},
        {{"--record", match, "--computer", "red"}, recording(match, ComputerSides::red)},
        {{"--record", latin1}, recording(latin1)},
        {{"--replay", "old.jsonl"}, replaying("old.jsonl", false)},
        {{"--replay=old.jsonl", "--verify"}, replaying("old.jsonl", true)},
        {{"--verify", "--replay", "old.jsonl"}, replaying("old.jsonl", true)},
        {{"--replay", "m\xe4tch.jsonl"}, replaying("m\xe4tch.jsonl", false)},
        // A name that looks like an option is still the name.
        {{"--replay", "--verify"}, replaying("--verify", false)},
        {{"--replay", "a", "--replay", "b"}, replaying("b", false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        // Start holds one of several types, so this fails both when the wrong kind comes back and
        // when a field differs.
        EXPECT_EQ(read(c.args), c.expected);
    }
    // Three rows have tried this path by now, and it did not exist before them.
    EXPECT_FALSE(std::filesystem::exists(match)) << "trying the path left a file behind";
}

// The combinations are judged after the whole line is read: with '--replay a --record FILE --skill
// 0' the bad skill is reported, not the clash that stands before it.
TEST_F(MatchFileOptions, RejectsWhatCannotGoTogetherInOneLine)
{
    const std::string match = in_dir("match.jsonl");
    const Case cases[] = {
        {{"--verify"}, usage("option '--verify' needs '--replay FILE'")},
        {{"--verify", "--computer", "red"}, usage("option '--verify' needs '--replay FILE'")},
        {{"--replay", "a", "--record", match},
         usage("options '--replay' and '--record' cannot be used together")},
        {{"--replay", "a", "--computer", "both"},
         usage("options '--replay' and '--computer' cannot be used together")},
        {{"--replay", "a", "--verify", "--computer", "green"},
         usage("options '--replay' and '--computer' cannot be used together")},
        {{"--record", ""}, usage("option '--record' needs a file name")},
        {{"--record="}, usage("option '--record' needs a file name")},
        {{"--replay="}, usage("option '--replay' needs a file name")},
        {{"--record"}, usage("option '--record' needs a value")},
        {{"--replay"}, usage("option '--replay' needs a value")},
        {{"--verify=yes", "--replay", "a"}, usage("option '--verify' takes no value")},
        {{"-record", match}, usage("unknown option '-record'")},
        {{"-verify"}, usage("unknown option '-verify'")},
        // The first help, version or error still decides.
        {{"--verify", "--version"}, Exit{0, "zwackpliff " ZWACK_VERSION "\n"}},
        {{"--replay", "a", "--record", match, "--skill", "0"},
         usage("bad value '0' for '--skill' (1 to 5)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        EXPECT_EQ(read(c.args), c.expected);
        // A usage error needs no display.
        EXPECT_EQ(read(c.args, no_display), c.expected);
    }
}

TEST_F(MatchFileOptions, AFileThatCannotBeWrittenSaysWhatIsWrongWithIt)
{
    const std::string missing_dir = in_dir("no/such/dir/match.jsonl");
    ASSERT_EQ(::mkfifo(in_dir("pipe").c_str(), 0600), 0);
    std::ofstream(in_dir("plain")) << "x";
    const Case cases[] = {
        {{"--record", missing_dir}, unwritable("'" + missing_dir + "'", "no such folder")},
        {{"--record", m_dir.string()}, unwritable("'" + m_dir.string() + "'", "it is a folder")},
        {{"--record", in_dir("plain/match.jsonl")},
         unwritable("'" + in_dir("plain/match.jsonl") + "'", "a part of the path is not a folder")},
        // A pipe nobody reads would hang the start.
        {{"--record", in_dir("pipe")}, unwritable("'" + in_dir("pipe") + "'", "a pipe nobody reads")},
        // Checked before the display: it is the player's to fix first.
        {{"--record", in_dir("no/x\nmatch")}, unwritable("'" + in_dir("no/x\\x0amatch") + "'", "no such folder")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        EXPECT_EQ(read(c.args), c.expected);
        EXPECT_EQ(read(c.args, no_display), c.expected);
    }
}

TEST_F(MatchFileOptions, TryingAFileThatIsThereKeepsWhatItHolds)
{
    const std::string match = in_dir("match.jsonl");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is tried.
    std::ofstream(match) << "{\"earlier\":1}\n";
    EXPECT_EQ(ui::check_record_path(match), std::nullopt);
    std::ifstream in(match);
    // Reading through the stream buffer keeps the line feed, so truncating, appending or rewriting
    // the file would all show.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"earlier\":1}\n");
}

TEST(MatchFileMessages, TheWriterReportsAFailedOpenWithoutAHint)
{
    EXPECT_EQ(ui::cannot_write_match("/full/m\x1b.jsonl", "No space left on device"),
              unwritable("'/full/m\\x1b.jsonl'", "No space left on device"));
}

TEST(MatchFileMessages, SaysWhatIsWrongWithAPathAsThePlayerFixesIt)
{
    const struct {
        int error;
        const char* says;
    } cases[] = {
        {ENOENT, "no such folder"},       {EACCES, "permission denied"},
        {EPERM, "permission denied"},     {EROFS, "read-only file system"},
        {ENOSPC, "no space left on the device"},
        // Any other in the system's words, as a clause goes on.
        {EIO, "input/output error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::write_error_reason(c.error), c.says) << c.error;
}

// The --record row names a file that can be written, so it gets past the path check and reaches
// the display check.
TEST_F(MatchFileOptions, OnlyVerifyingNeedsNoDisplay)
{
    const std::string match = in_dir("match.jsonl");
    const Case cases[] = {
        {{"--replay", "a", "--verify"}, replaying("a", true)},
        {{"--replay", "a"}, none},
        {{"--record", match}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        EXPECT_EQ(read(c.args, no_display), c.expected);
    }
}

TEST(MatchFileHelp, NamesTheThreeOptions)
{
    const std::vector<std::string_view> args{"--help"};
    // std::get throws if --help was read as Options, which fails the test before the text is
    // searched.
    const Exit help = std::get<Exit>(ui::read_command_line(args, x_session));
    for (const char* part : {"--record FILE", "--replay FILE", "--verify"})
        EXPECT_NE(help.text.find(part), std::string::npos) << part;
}

} // namespace
