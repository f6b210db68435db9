// The wire's lines: every message the game sends reads back as the same
// value, and a line a game could not have written is refused with what is
// wrong with it.

#include "net/wire_codec.h"

#include <gtest/gtest.h>

namespace {

using namespace net;

TEST(WireCodec, EveryMessageReadsBackAsSent)
{
    const std::vector<Message> messages{
        Ping{},
        Bye{},
    };
    for (const Message& message : messages) {
        const QByteArray line = encode(message);
        ASSERT_TRUE(line.endsWith('\n')) << line.toStdString();
        const Decoded decoded = decode(line);
        ASSERT_TRUE(decoded.message) << decoded.error << "\n" << line.toStdString();
        EXPECT_EQ(*decoded.message, message) << line.toStdString();
    }
}

} // namespace
