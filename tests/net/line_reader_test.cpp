// The lines of a byte stream: whole lines however the bytes are cut, and a
// line too long refused the moment it is, never held whole.

#include "net/line_reader.h"

#include <gtest/gtest.h>

namespace {

using net::LineReader;

std::vector<QByteArray> all_lines(LineReader& reader, const std::vector<QByteArray>& feeds)
{
    std::vector<QByteArray> lines;
    for (const QByteArray& bytes : feeds) {
        auto fed = reader.feed(bytes);
        EXPECT_EQ(fed.error, "");
        lines.insert(lines.end(), fed.lines.begin(), fed.lines.end());
    }
    return lines;
}

TEST(LineReader, LinesAcrossFeeds)
{
    const std::vector<QByteArray> expected{"{\"m\":\"ping\"}", "", "ab", "cd"};
    const std::vector<std::vector<QByteArray>> cuts{
        {"{\"m\":\"ping\"}\n\nab\ncd\n"},
        {"{\"m\"", ":\"pi", "ng\"}", "\n", "\na", "b\ncd", "\n"},
        {"{\"m\":\"ping\"}\n\n", "", "ab\n", "c", "d", "\n", "ef"},
    };
    for (const auto& feeds : cuts) {
        LineReader reader;
        EXPECT_EQ(all_lines(reader, feeds), expected);
    }
    // One byte at a time.
    LineReader reader;
    std::vector<QByteArray> bytes;
    for (char c : QByteArray("{\"m\":\"ping\"}\n\nab\ncd\n"))
        bytes.push_back(QByteArray(1, c));
    EXPECT_EQ(all_lines(reader, bytes), expected);
}

// 4095 bytes and "\n" make a line; 4096 bytes without one are refused
// before any "\n" comes, in one feed or many.
TEST(LineReader, LongestLineAtTheEdge)
{
    LineReader reader;
    auto fed = reader.feed(QByteArray(4000, 'a'));
    fed = reader.feed(QByteArray(95, 'a') + "\n" + QByteArray(4095, 'b'));
    ASSERT_EQ(fed.error, "");
    ASSERT_EQ(fed.lines.size(), 1U);
    EXPECT_EQ(fed.lines[0], QByteArray(4095, 'a'));
    fed = reader.feed("\n");
    ASSERT_EQ(fed.lines.size(), 1U);
    EXPECT_EQ(fed.lines[0], QByteArray(4095, 'b'));

    for (const std::vector<QByteArray>& feeds :
         {std::vector<QByteArray>{QByteArray(4096, 'c')}, {QByteArray(4095, 'c'), "c"},
          {"ok\n" + QByteArray(4096, 'c') + "\n"}}) {
        LineReader refusing;
        LineReader::Lines last;
        std::size_t lines = 0;
        for (const QByteArray& bytes : feeds) {
            last = refusing.feed(bytes);
            lines += last.lines.size();
        }
        EXPECT_EQ(last.error, "a line longer than 4096 bytes");
        EXPECT_TRUE(refusing.refused());
        EXPECT_EQ(lines, feeds.front().startsWith("ok") ? 1U : 0U);
        // Refused for good.
        const auto after = refusing.feed("{}\n");
        EXPECT_TRUE(after.lines.empty());
    }
}

} // namespace
