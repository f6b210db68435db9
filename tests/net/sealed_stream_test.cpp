// One sealed direction of the link: what the sealer sealed comes out of the
// reader however the bytes are cut, and anything else done to the stream
// ends it in words, giving nothing that was not sealed.

#include "net/sealed_stream.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using net::FrameSealer;
using net::SealedFrameReader;

net::StreamKey key_of(std::uint8_t first)
{
    net::StreamKey key{};
    std::iota(key.begin(), key.end(), first);
    return key;
}

QByteArrayView header_view(const FrameSealer& sealer)
{
    return {reinterpret_cast<const char*>(sealer.header().data()), static_cast<qsizetype>(sealer.header().size())};
}

// A sealer and a few frames of its stream, and readers paired with it.
class SealedStream : public ::testing::Test {
protected:
    const net::StreamKey key = key_of(1);
    FrameSealer sealer{key};
    const std::vector<QByteArray> messages{
        R"({"m":"ping"})",
        QByteArray(300, 'x'),
        "",
        QByteArray(static_cast<qsizetype>(net::max_sealed_message_bytes), 'y'),
        "{}",
    };
    std::vector<QByteArray> frames;

    void SetUp() override
    {
        for (const QByteArray& m : messages)
            frames.push_back(sealer.seal(m));
    }

    SealedFrameReader reader() const { return SealedFrameReader::open(key, header_view(sealer)).value(); }

    static QByteArray joined(const std::vector<QByteArray>& parts)
    {
        QByteArray out;
        for (const QByteArray& p : parts)
            out += p;
        return out;
    }

    // Everything a reader gives for `stream` fed in pieces of `piece` bytes.
    SealedFrameReader::Opened read(const QByteArray& stream, qsizetype piece) const
    {
        SealedFrameReader r = reader();
        SealedFrameReader::Opened all;
        for (qsizetype at = 0; at < stream.size() && all.error.empty(); at += piece) {
            auto fed = r.feed(QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at)));
            all.messages.insert(all.messages.end(), fed.messages.begin(), fed.messages.end());
            all.error = fed.error;
        }
        if (!all.error.empty()) {
            EXPECT_TRUE(r.refused());
            EXPECT_TRUE(r.feed(joined(frames)).messages.empty()) << "a refused reader gave more";
        }
        return all;
    }
};

TEST_F(SealedStream, RoundTripAcrossFeedSplits)
{
    const QByteArray stream = joined(frames);
    for (qsizetype piece : {1, 2, 3, 16, 17, 19, 300, 4114, 4115, 5000, 100000}) {
        SCOPED_TRACE(piece);
        const auto got = read(stream, piece);
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(got.messages, messages);
    }
}

TEST_F(SealedStream, FrameSizeAtTheEdge)
{
    EXPECT_EQ(frames[3].size(), 2 + 4096 + 17);
    EXPECT_EQ(frames[3].first(2), QByteArray("\x10\x11", 2));
    EXPECT_EQ(frames[2].size(), 2 + 17);
    // One byte over is refused before it touches the stream: the next
    // frame still opens in its place.
    const QByteArray next = sealer.seal("after");
    EXPECT_TRUE(sealer.seal(QByteArray(4097, 'z')).isEmpty());
    const QByteArray last = sealer.seal("last");
    const auto got = read(joined(frames) + next + last, 4096);
    EXPECT_EQ(got.error, "");
    ASSERT_EQ(got.messages.size(), messages.size() + 2);
    EXPECT_EQ(got.messages.back(), "last");
}

TEST_F(SealedStream, FramesMovedOrChangedEndTheStream)
{
    QByteArray short_length = frames[1];
    short_length[1] = static_cast<char>(short_length[1] - 1);
    QByteArray long_length = frames[1];
    long_length[1] = static_cast<char>(long_length[1] + 1);
    const struct {
        const char* what;
        std::vector<QByteArray> stream;
        std::size_t opened_first;
    } cases[] = {
        {"dropped", {frames[0], frames[2], frames[3]}, 1},
        {"replayed", {frames[0], frames[1], frames[1], frames[2]}, 2},
        {"swapped", {frames[1], frames[0], frames[2]}, 0},
        {"length one short", {frames[0], short_length, frames[2], frames[3]}, 1},
        {"length one long", {frames[0], long_length, frames[2], frames[3]}, 1},
        {"cut short", {frames[0], frames[1].first(100), frames[2], frames[3]}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (qsizetype piece : {1, 7, 100000}) {
            const auto got = read(joined(c.stream), piece);
            EXPECT_EQ(got.error, "a sealed frame did not open");
            EXPECT_EQ(got.messages, std::vector<QByteArray>(messages.begin(), messages.begin() + c.opened_first));
        }
    }
}

TEST_F(SealedStream, LengthsOutOfBoundsAreRefusedAtOnce)
{
    const struct {
        int length;
        const char* error;
    } cases[] = {
        {0, "a sealed frame of 0 bytes is out of bounds"},
        {16, "a sealed frame of 16 bytes is out of bounds"},
        {4114, "a sealed frame of 4114 bytes is out of bounds"},
        {0xffff, "a sealed frame of 65535 bytes is out of bounds"},
        // A plain line where frames belong: '{' and '"' read as a length.
        {0x7b22, "a sealed frame of 31522 bytes is out of bounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        QByteArray bad;
        bad.append(static_cast<char>(c.length >> 8)).append(static_cast<char>(c.length & 0xff));
        // Refused on its two bytes alone, after the frame before it.
        SealedFrameReader r = reader();
        auto fed = r.feed(frames[0] + bad);
        EXPECT_EQ(fed.error, c.error);
        EXPECT_EQ(fed.messages, std::vector<QByteArray>{messages[0]});
        EXPECT_TRUE(r.feed(frames[1]).messages.empty());
    }
}

TEST_F(SealedStream, AnyFlippedBitEndsTheStream)
{
    const QByteArray stream = joined(frames);
    // Enough behind the last frame that a longer length still completes.
    const QByteArray padding(static_cast<qsizetype>(net::max_sealed_frame_bytes), '\0');
    std::size_t frame = 0;
    qsizetype frame_end = frames[0].size();
    for (qsizetype at = 0; at < stream.size(); ++at) {
        if (at == frame_end)
            frame_end += frames[++frame].size();
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray flipped = stream;
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
            const auto got = read(flipped + padding, 4096);
            ASSERT_NE(got.error, "") << "byte " << at << " bit " << bit;
            // The frames before the flipped one, and nothing from it on.
            ASSERT_EQ(got.messages, std::vector<QByteArray>(messages.begin(), messages.begin() + frame))
                << "byte " << at << " bit " << bit;
        }
    }
}

TEST_F(SealedStream, AnotherKeyOrHeaderOpensNothing)
{
    FrameSealer other_key(key_of(2));
    std::vector<QByteArray> foreign;
    for (const QByteArray& m : messages)
        foreign.push_back(other_key.seal(m));
    auto with_our_reader = read(joined(foreign), 100000);
    EXPECT_EQ(with_our_reader.error, "a sealed frame did not open");
    EXPECT_TRUE(with_our_reader.messages.empty());

    QByteArray header = header_view(sealer).toByteArray();
    header[5] = static_cast<char>(header[5] ^ 0x40);
    SealedFrameReader tampered = SealedFrameReader::open(key, header).value();
    auto fed = tampered.feed(joined(frames));
    EXPECT_EQ(fed.error, "a sealed frame did not open");
    EXPECT_TRUE(fed.messages.empty());

    for (qsizetype size : {0, 23, 25})
        EXPECT_FALSE(SealedFrameReader::open(key, QByteArray(size, '\0'))) << size;
}

TEST_F(SealedStream, MovedSealerSealsNothingMore)
{
    FrameSealer moved = std::move(sealer);
    EXPECT_TRUE(sealer.seal("stale").isEmpty()); // NOLINT(bugprone-use-after-move): the point of the test
    const QByteArray next = moved.seal("next");
    const auto got = read(joined(frames) + next, 100000);
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.messages.back(), "next");
}

} // namespace
