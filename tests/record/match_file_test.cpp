// A match file as a whole: written event by event and read back, and every
// kind of file the game did not write refused in one line that says why.

#include "record/match_file.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace {

using namespace game;
using record::Header;

// The header of the game that does the reading, for each test in this file. A case that changes
// one field of it is refused for that field alone. The expected messages quote its version and
// fingerprint, so a change here must be made there too.
const Header this_game{record::format_version, "1.0.0", "c0ffee00c0ffee00"};

// header_line returns the line without its line feed, so it is added here; a header without one
// would count as cut off.
QByteArray header_bytes(const Header& header = this_game)
{
    return record::header_line(header) + '\n';
}

const QByteArray a_shot = R"({"event":"shot","side":"green","angle":"45","velocity":"60","digest":"0000000000000001"})";

record::ReadMatch read_bytes(const QByteArray& bytes)
{
    // QBuffer works on a non-const array that it does not own, so the copy is declared first and
    // outlives the buffer.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return record::read_match(buffer, this_game);
}

TEST(MatchFile, WrittenEventByEventReadsBackWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("match.zpm");
    std::string error;
    auto writer = record::MatchWriter::open(path, this_game, error);
    ASSERT_TRUE(writer) << error;
    // One event of each kind, each with its own digest, so a swapped order or a digest on the
    // wrong event shows in the comparison.
    const std::vector<RecordedEvent> events{
        {RoundBegun{}, 10}, {ShotFired{Side::red, "45", "60.5"}, 11}, {NewGame{3}, 12},
        {ScoreTyped{Side::green, "7"}, 13}};
    // The writer stays open while the file is read again after each event, so bytes still held
    // back in a buffer would fail the test.
    for (const RecordedEvent& event : events) {
        ASSERT_TRUE(writer->write(event));
        // Each event is in the file as soon as it is written.
        const auto so_far = record::read_match_file(path, this_game);
        ASSERT_TRUE(so_far.match) << so_far.error;
        // Only the newest event is compared here; after the second pass that is the shot with
        // digest 11. The whole list is compared once at the end.
        EXPECT_EQ(so_far.match->events.back(), event);
    }
    const auto read = record::read_match_file(path, this_game);
    ASSERT_TRUE(read.match) << read.error;
    EXPECT_EQ(read.match->header, this_game);
    EXPECT_EQ(read.match->events, events);
}

TEST(MatchFile, AHeaderAloneIsAMatchOfNoEvents)
{
    const auto read = read_bytes(header_bytes());
    ASSERT_TRUE(read.match) << read.error;
    EXPECT_TRUE(read.match->events.empty());
}

TEST(MatchFile, RefusedInOneLineThatSaysWhy)
{
    Header other_format = this_game;
    // Counts as another format only while format_version is 1; raising that constant means
    // changing this number and the expected message.
    other_format.format = 2;
    Header other_core = this_game;
    other_core.core_fingerprint = "0000000011111111";
    // The error must contain the reason, not equal it. A complete shot without its line feed is
    // refused like half a shot, since the line feed marks a finished line. The binary case gives
    // its length, 10, because its zero bytes would otherwise end the array early.
    const struct {
        const char* what;
        QByteArray bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "empty: no match header"},
        {"no header", a_shot + '\n', "line 1: not the header"},
        {"another format", header_bytes(other_format), "format 2; this game reads format 1"},
        {"another core", header_bytes(other_core),
         "fingerprint 0000000011111111 (version 1.0.0); this game's core has fingerprint c0ffee00c0ffee00"},
        {"cut off mid-line", header_bytes() + a_shot.left(40), "line 2: cut off before its end"},
        {"last line without its end", header_bytes() + a_shot, "line 2: cut off"},
        {"a line of 1 MB", header_bytes() + QByteArray(1 << 20, 'x') + '\n',
         "line 2: longer than any line the game writes"},
        {"garbled", header_bytes() + a_shot + '\n' + "\x01\xff{{\n", "line 3: not JSON"},
        {"binary", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "line 1"},
    };
    for (const auto& c : cases) {
        const auto read = read_bytes(c.bytes);
        EXPECT_FALSE(read.match) << c.what;
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.what << "\n  said: " << read.error;
        EXPECT_EQ(read.error.find('\n'), std::string::npos) << c.what;
    }
}

TEST(MatchFile, AHugeFileIsRefusedBeforeItIsRead)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("huge.zpm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(header_bytes());
    ASSERT_TRUE(file.resize(record::max_file_bytes + 1)); // sparse: costs no disk
    file.close();
    const auto read = record::read_match_file(file.fileName(), this_game);
    EXPECT_FALSE(read.match);
    EXPECT_EQ(read.error, "larger than any match the game writes");
}

TEST(MatchFile, AMissingFileSaysSo)
{
    const auto read = record::read_match_file("/nonexistent/match.zpm", this_game);
    EXPECT_FALSE(read.match);
    EXPECT_NE(read.error.find("cannot be read"), std::string::npos) << read.error;
}

TEST(MatchFile, AnUnwritablePathIsRefusedAtOnce)
{
    std::string error;
    // A bad path must show when the match is opened, not at the first event.
    EXPECT_FALSE(record::MatchWriter::open("/nonexistent/match.zpm", this_game, error));
    EXPECT_FALSE(error.empty());
}

// The file may grow no further than its header, as on a disk that is full.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so it must last no longer than the test that needs
    // it.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write fail with an error instead, so this must come before the limit is set.
        m_old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard one stays as it was, because an unprivileged
        // process could not raise it again afterwards.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_old_handler);
    }
    // A copy would put the old limit and handler back a second time, perhaps while the other
    // object still needs the new ones.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_old_handler)(int) = nullptr;
};

TEST(MatchFile, AWriteThatFailsStopsTheWriter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("match.zpm");
    // Exactly the header's size: opening succeeds and the first byte of an event is already too
    // many. Declared before the writer, so it is still in force when the writer is destroyed.
    const FileSizeLimit full(static_cast<rlim_t>(header_bytes().size()));
    std::string error;
    auto writer = record::MatchWriter::open(path, this_game, error);
    ASSERT_TRUE(writer) << error;
    EXPECT_FALSE(writer->write({NewGame{}, 0}));
    EXPECT_TRUE(writer->failed());
    EXPECT_FALSE(writer->write({NewGame{}, 0}));
}

TEST(MatchFile, AFullDeviceRefusesTheHeader)
{
    std::string error;
    // On Linux this device opens normally and fails each write for lack of space, so the refusal
    // has to come from writing the header out, not from opening the path.
    EXPECT_FALSE(record::MatchWriter::open("/dev/full", this_game, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
