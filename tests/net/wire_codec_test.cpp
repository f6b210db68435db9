// The wire's lines: every message the game sends reads back as the same
// value, other games' lines in the same shape read as they mean, and a line
// a game could not have written is refused with what is wrong with it.

#include "net/wire_codec.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>

namespace {

using namespace net;
using game::Side;

const std::string core(16, 'c');
const std::string nonce = "00112233445566778899aabbccddeeff";
const std::string match_name = "0123456789abcdef0123456789abcdef";
const std::string share(64, 'a');
const std::string tag(128, 'b');
const std::string header(48, 'c');

game::RoundDealt round_of_bits(std::uint32_t first, std::uint32_t last)
{
    game::RoundDealt round;
    for (std::size_t n = 0; n < round.draws.size(); ++n)
        round.draws[n] = static_cast<float>(n) / 40;
    round.draws.front() = std::bit_cast<float>(first);
    round.draws.back() = std::bit_cast<float>(last);
    return round;
}

// The same text, `count` times.
std::string times(std::size_t count, const std::string& text)
{
    std::string out;
    for (std::size_t n = 0; n < count; ++n)
        out += text;
    return out;
}

TEST(WireCodec, EveryMessageReadsBackAsSent)
{
    const std::int64_t largest = (std::int64_t{1} << 53) - 1;
    const std::vector<Message> messages{
        Hello{protocol_number, game::MatchRole::host, "1.0.0", core, nonce},
        Hello{7, game::MatchRole::joiner, times(64, "\xc3\xa9"), core, nonce},
        Hello{0, game::MatchRole::joiner, "", core, nonce},
        Offer{Purpose::pair, "", share},
        Offer{Purpose::resume, match_name, share},
        Answer{share, tag, header},
        Confirm{tag, header},
        Refuse{"wrong pairing code"},
        Refuse{"a match is on here: try later", true},
        Refuse{""},
        Join{"", 0},
        Join{match_name, largest},
        Join{"", 0, true},
        Start{match_name, 12, 20},
        Numbered{0, game::MatchBegins{}},
        // The smallest draw above 0 and the largest below 1.
        Numbered{1, round_of_bits(0x00000001, 0x3f7fffff)},
        Numbered{2, game::ShotFired{Side::green, "45", "60"}},
        // Texts as typed: a line feed, a tab, a quote and a backslash stay inside the line.
        Numbered{3, game::ShotFired{Side::red, "4\n5\t\"\\", ""}},
        Numbered{largest, game::NewGame{}},
        Propose{5, game::ShotFired{Side::red, std::string(64, '9'), times(64, "\xf0\x9f\x8e\xaf")}},
        Propose{0, game::NewGame{}},
        // The longest a shot's line can be: every character escaped.
        Propose{0, game::ShotFired{Side::green, std::string(64, '\x01'), std::string(64, '\x1f')}},
        Stale{9},
        DigestCheck{4, 0xfedcba9876543210},
        DigestCheck{0, 0},
        Ping{},
        Bye{},
        Failure{"a message the host never sends"},
        Failure{"the games are out of step", 0},
        Failure{"the games are out of step", 2147483647},
        BoxClosed{0},
        BoxClosed{largest},
    };
    for (const Message& message : messages) {
        const QByteArray line = encode(message);
        ASSERT_TRUE(line.endsWith('\n')) << line.toStdString();
        EXPECT_EQ(line.count('\n'), 1) << line.toStdString();
        EXPECT_LE(line.size(), static_cast<qsizetype>(max_message_bytes));
        const Decoded decoded = decode(line);
        ASSERT_TRUE(decoded.message) << decoded.error << "\n" << line.toStdString();
        EXPECT_EQ(*decoded.message, message) << line.toStdString();
    }
}

// The lines as they travel, which another program speaking the protocol
// writes and reads.
TEST(WireCodec, LinesAsSent)
{
    const struct {
        Message message;
        std::string line;
    } cases[] = {
        {Hello{1, game::MatchRole::host, "1.0.0", core, nonce},
         R"({"core":"cccccccccccccccc","m":"hello","nonce":"00112233445566778899aabbccddeeff","protocol":1,"role":"host","version":"1.0.0"})"},
        {Numbered{3, game::ShotFired{Side::red, "45", "60"}},
         R"({"input":{"angle":"45","event":"shot","side":"red","velocity":"60"},"m":"input","n":3})"},
        {Propose{2, game::NewGame{}}, R"({"input":{"event":"new"},"m":"propose","seen":2})"},
        {Numbered{0, game::MatchBegins{}}, R"({"input":{"event":"begin"},"m":"input","n":0})"},
        {DigestCheck{1, 255}, R"({"digest":"00000000000000ff","m":"digest","n":1})"},
        {Join{"", 0}, R"({"m":"join","match":"","next":0})"},
        {Ping{}, R"({"m":"ping"})"},
        {Offer{Purpose::resume, match_name, share},
         R"({"m":"offer","match":"0123456789abcdef0123456789abcdef","purpose":"resume","share":")" + share + R"("})"},
        {Offer{Purpose::pair, "", share}, R"({"m":"offer","match":"","purpose":"pair","share":")" + share + R"("})"},
        {Answer{share, tag, header},
         R"({"confirm":")" + tag + R"(","m":"answer","share":")" + share + R"(","stream":")" + header + R"("})"},
        {Confirm{tag, header}, R"({"confirm":")" + tag + R"(","m":"confirm","stream":")" + header + R"("})"},
        // Busy and shot only when they say something.
        {Refuse{"no"}, R"({"m":"refuse","reason":"no"})"},
        {Refuse{"later", true}, R"({"busy":true,"m":"refuse","reason":"later"})"},
        {Join{"", 0, true}, R"({"computer":true,"m":"join","match":"","next":0})"},
        {Failure{"lost"}, R"({"m":"failure","reason":"lost"})"},
        {Failure{"out of step", 4}, R"({"m":"failure","reason":"out of step","shot":4})"},
        {BoxClosed{7}, R"({"m":"closed","n":7})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encode(c.message).toStdString(), c.line + "\n");
    const std::string round = encode(Numbered{0, round_of_bits(0x3f000000, 0)}).toStdString();
    EXPECT_NE(round.find(R"({"input":{"draws":["3f000000","3ccccccd",)"), std::string::npos) << round;
}

// Another writer's spacing, order of fields, numbers and fields this game
// does not know yet.
TEST(WireCodec, OtherWritersLinesRead)
{
    const struct {
        const char* line;
        Message message;
    } cases[] = {
        {R"( { "seen" : 3 , "m" : "stale" } )", Stale{3}},
        {R"({"m":"stale","seen":3,"later":[1,{"x":null}]})", Stale{3}},
        {R"({"m":"stale","seen":3.0})", Stale{3}},
        {R"({"m":"stale","seen":1e3})", Stale{1000}},
        {R"({"m":"stale","seen":9007199254740991})", Stale{9007199254740991}},
        {R"({"m":"ping"})", Ping{}},
        {R"({"m":"input","n":1,"input":{"velocity":"2","side":"green","angle":"1","event":"shot"}})",
         Numbered{1, game::ShotFired{Side::green, "1", "2"}}},
        {R"({"m":"refuse","reason":"caf\u00e9"})", Refuse{"caf\xc3\xa9"}},
        {R"({"m":"refuse","reason":"no","busy":false})", Refuse{"no", false}},
        {R"({"m":"failure","reason":"x","shot":3.0})", Failure{"x", 3}},
    };
    for (const auto& c : cases) {
        const Decoded decoded = decode(c.line);
        ASSERT_TRUE(decoded.message) << c.line << "\n  said: " << decoded.error;
        EXPECT_EQ(*decoded.message, c.message) << c.line;
    }
}

TEST(WireCodec, RefusedWithTheReason)
{
    const auto round_with = [](const std::string& first, int count) {
        std::string s = R"({"m":"input","n":0,"input":{"event":"round","draws":[)" + first;
        for (int n = 1; n < count; ++n)
            s += ",\"3f000000\"";
        return s + "]}}";
    };
    const auto shot_with = [](const std::string& angle) {
        return R"({"m":"propose","seen":0,"input":{"event":"shot","side":"red","angle":")" + angle
            + R"(","velocity":"50"}})";
    };
    const auto hello_with = [](const std::string& field, const std::string& value) {
        std::map<std::string, std::string> fields{{"protocol", "1"},
                                                  {"role", "\"host\""},
                                                  {"version", "\"1.0\""},
                                                  {"core", "\"cccccccccccccccc\""},
                                                  {"nonce", "\"00112233445566778899aabbccddeeff\""}};
        if (value.empty())
            fields.erase(field);
        else
            fields[field] = value;
        std::string s = R"({"m":"hello")";
        for (const auto& [name, v] : fields)
            s += ",\"" + name + "\":" + v;
        return s + "}";
    };
    // Exactly one byte over, with the line's end counted.
    const std::string too_long = R"({"m":"refuse","reason":")" + std::string(4096 - 26, 'x') + "\"}";
    const struct {
        std::string line;
        std::string reason;
    } cases[] = {
        {too_long, "a line longer than 4096 bytes"},
        {"", "not JSON"},
        {R"({"m":"ping")", "not JSON"},
        {"\xff\xfe", "not JSON"},
        {R"([{"m":"ping"}])", "not a JSON object"},
        {R"("ping")", "not JSON"},
        {R"({"m":"jump"})", "an unknown message"},
        {R"({"m":"Ping"})", "an unknown message"},
        {R"({"n":0})", "a message without its name (m)"},
        {R"({"m":7})", "a message without its name (m)"},
        // Wrong types.
        {hello_with("protocol", "\"1\""), "hello: protocol is not a whole number from 0 to 2147483647"},
        {hello_with("protocol", "2147483648"), "hello: protocol is not a whole number"},
        {hello_with("role", "\"referee\""), "hello: role is neither host nor joiner"},
        {hello_with("version", "1"), "hello: version is not a string"},
        {hello_with("version", "\"" + std::string(65, 'v') + "\""), "hello: version is longer than 64 characters"},
        {hello_with("core", ""), "hello: core is not a string"},
        // Bad hexadecimal: short, long, upper case, not digits.
        {hello_with("core", "\"ccccccccccccccc\""), "hello: core is not 16 lower-case hexadecimal digits"},
        {hello_with("core", "\"ccccccccccccccccc\""), "hello: core is not 16"},
        {hello_with("nonce", "\"00112233445566778899AABBCCDDEEFF\""), "hello: nonce is not 32 lower-case"},
        {hello_with("nonce", "\"0x112233445566778899aabbccddeeff\""), "hello: nonce is not 32 lower-case"},
        // The pairing's messages.
        {R"({"m":"offer","purpose":"rejoin","match":"","share":")" + share + "\"}",
         "offer: purpose is neither pair nor resume"},
        {R"({"m":"offer","match":"","share":")" + share + "\"}", "offer: purpose is not a string"},
        {R"({"m":"offer","purpose":"pair","match":")" + match_name + R"(","share":")" + share + "\"}",
         "offer: match is not empty in an offer to pair"},
        {R"({"m":"offer","purpose":"resume","match":"","share":")" + share + "\"}",
         "offer: match is not 32 lower-case hexadecimal digits"},
        {R"({"m":"offer","purpose":"pair","match":"","share":")" + share.substr(2) + "\"}",
         "offer: share is not 64 lower-case hexadecimal digits"},
        {R"({"m":"offer","purpose":"pair","match":""})", "offer: share is not a string"},
        {R"({"m":"answer","share":")" + share + R"(","confirm":")" + tag.substr(1) + R"(","stream":")" + header + "\"}",
         "answer: confirm is not 128 lower-case hexadecimal digits"},
        {R"({"m":"answer","share":")" + share + R"(","confirm":")" + tag + R"(","stream":")" + std::string(48, 'C') + "\"}",
         "answer: stream is not 48 lower-case hexadecimal digits"},
        {R"({"m":"answer","share":"","confirm":")" + tag + R"(","stream":")" + header + "\"}",
         "answer: share is not 64 lower-case hexadecimal digits"},
        {R"({"m":"confirm","confirm":")" + tag + "\"}", "confirm: stream is not a string"},
        {R"({"m":"confirm","confirm":")" + tag + R"(","stream":")" + header + "0\"}",
         "confirm: stream is not 48 lower-case hexadecimal digits"},
        {R"({"m":"refuse","reason":"no","busy":"yes"})", "refuse: busy is not true or false"},
        {R"({"m":"join","match":"","next":0,"computer":1})", "join: computer is not true or false"},
        {R"({"m":"refuse","reason":"no","busy":1})", "refuse: busy is not true or false"},
        {R"({"m":"failure","reason":"x","shot":-1})", "failure: shot is not a whole number from 0 to 2147483647"},
        {R"({"m":"failure","reason":"x","shot":0.5})", "failure: shot is not a whole number"},
        {R"({"m":"failure","reason":"x","shot":2147483648})", "failure: shot is not a whole number"},
        {R"({"m":"failure","reason":"x","shot":null})", "failure: shot is not a whole number"},
        {R"({"m":"closed"})", "closed: n is not a whole number"},
        {R"({"m":"closed","n":-3})", "closed: n is not a whole number"},
        {R"({"m":"join","match":"00","next":0})", "join: match is not 32 lower-case"},
        {R"({"m":"start","match":"","from":0})", "start: match is not 32 lower-case"},
        {R"({"m":"start","match":"0123456789abcdef0123456789abcdef","from":5,"head":4})", "start: head is before from"},
        {R"({"m":"digest","n":0,"digest":"00000000000000FF"})", "digest: digest is not 16 lower-case"},
        {R"({"m":"digest","n":0,"digest":255})", "digest: digest is not a string"},
        // Numbers out of range or not whole.
        {R"({"m":"stale","seen":-1})", "stale: seen is not a whole number from 0 to 9007199254740991"},
        {R"({"m":"stale","seen":9007199254740992})", "stale: seen is not a whole number"},
        {R"({"m":"stale","seen":0.5})", "stale: seen is not a whole number"},
        {R"({"m":"stale","seen":"3"})", "stale: seen is not a whole number"},
        {R"({"m":"stale","seen":true})", "stale: seen is not a whole number"},
        {R"({"m":"stale"})", "stale: seen is not a whole number"},
        {R"({"m":"join","match":"","next":-0.5})", "join: next is not a whole number"},
        {R"({"m":"refuse","reason":")" + std::string(1025, 'r') + "\"}", "refuse: reason is longer than 1024"},
        {R"({"m":"failure","reason":null})", "failure: reason is not a string"},
        // Inputs.
        {R"({"m":"input","n":0})", "input: an input is a JSON object"},
        {R"({"m":"input","n":0,"input":"begin"})", "input: an input is a JSON object"},
        {R"({"m":"input","n":0,"input":{"event":"jump"}})", "input: no input the game sends"},
        {R"({"m":"input","n":0,"input":{"event":"score","side":"red","text":"1"}})",
         "input: a score is not an input"},
        {R"({"m":"input","n":0,"input":{"event":"new","flight_step":3}})",
         "input: New is never sent during a flight"},
        {round_with("\"3f000000\"", 34), "input: a round needs 35 draws"},
        {round_with("\"3f000000\"", 36), "input: a round needs 35 draws"},
        {round_with("\"3f800000\"", 35), "input: draw 1 is not the bits of a value in [0, 1)"},   // 1.0
        {round_with("\"7fc00000\"", 35), "input: draw 1 is not"},   // NaN
        {round_with("0.5", 35), "input: draw 1 is not"},
        {shot_with(std::string(65, '4')), "propose: a shot's angle and velocity are at most 64 characters"},
        {shot_with(times(65, "\xc3\xa9")), "propose: a shot's angle and velocity are at most 64"},
        {R"({"m":"propose","seen":0,"input":{"event":"shot","side":"blue","angle":"1","velocity":"2"}})",
         "propose: a shot needs a side"},
        {R"({"m":"propose","seen":-2,"input":{"event":"new"}})", "propose: seen is not a whole number"},
    };
    for (const auto& c : cases) {
        const Decoded decoded = decode(QByteArray::fromStdString(c.line));
        EXPECT_FALSE(decoded.message) << c.line.substr(0, 120);
        EXPECT_EQ(decoded.error.substr(0, c.reason.size()), c.reason)
            << c.line.substr(0, 120) << "\n  said: " << decoded.error;
    }
}

// A line of exactly 4096 bytes with its end is still one.
TEST(WireCodec, LongestLineRead)
{
    // The text around the padding takes 21 bytes, 19 before and 2 after, which leaves 4095 in
    // total and one byte for the line feed.
    const std::string line = R"({"m":"ping","pad":")" + std::string(4095 - 21, 'p') + "\"}";
    ASSERT_EQ(line.size(), 4095U);
    EXPECT_TRUE(decode(QByteArray::fromStdString(line)).message);
    EXPECT_TRUE(decode(QByteArray::fromStdString(line + "\n")).message);
    // A trailing space is harmless JSON, so only length can refuse this: 4096 bytes without a line
    // feed count as 4097 with the line's end.
    EXPECT_FALSE(decode(QByteArray::fromStdString(line + " ")).message);
}

// A shot fits with 64 characters a text, however many bytes they take;
// encode refuses to write one that does not, or any message the other game
// would refuse.
TEST(WireCodec, SenderFaultsWriteNothing)
{
    EXPECT_TRUE(fits_on_wire({Side::green, std::string(64, '1'), times(64, "\xf0\x9f\x8e\xaf")}));
    EXPECT_FALSE(fits_on_wire({Side::green, std::string(65, '1'), "2"}));
    EXPECT_FALSE(fits_on_wire({Side::green, "1", times(65, "\xc3\xa9")}));
    const Message faulty[] = {
        Propose{0, game::ShotFired{Side::red, std::string(65, '4'), "50"}},
        Numbered{0, game::NewGame{12}},
        Numbered{-1, game::MatchBegins{}},
        Numbered{0, round_of_bits(0x3f800000, 0)},
        Hello{1, game::MatchRole::host, "1.0", core, "not hex"},
        Hello{1, game::MatchRole::host, std::string(65, 'v'), core, nonce},
        Start{"", 0},
        Start{std::string(32, 'a'), 3, 2},
        Stale{std::int64_t{1} << 53},
        Offer{Purpose::pair, "", share.substr(1)},
        Offer{Purpose::pair, match_name, share},
        Offer{Purpose::resume, "", share},
        Answer{share, tag.substr(2), header},
        Answer{share, tag, ""},
        Confirm{tag, header + "00"},
        Failure{"x", -1},
        BoxClosed{-1},
    };
    for (const Message& message : faulty) {
        EXPECT_FALSE(wire_fault(message).empty());
        EXPECT_TRUE(encode(message).isEmpty()) << encode(message).toStdString();
    }
}

// A reason too long is cut at a character to 1024 characters, or to what
// fits in the line, and no shorter.
TEST(WireCodec, LongReasonsCut)
{
    // Two limits compete. An empty failure line takes 28 bytes with its end, leaving 4068: that
    // holds 1017 four-byte characters or 678 escaped ones, both under 1024, so bytes decide there.
    // One-byte characters reach the 1024 limit first.
    const struct {
        std::string reason;
        // The bytes a character takes in the line.
        qsizetype bytes_a_character;
    } cases[] = {
        {std::string(1030, 'x'), 1},
        {times(1030, "\xf0\x9f\x8e\xaf"), 4},
        // Escaped.
        {std::string(1000, '\x01'), 6},
    };
    for (const auto& c : cases) {
        const QByteArray line = encode(Failure{c.reason});
        EXPECT_LE(line.size(), static_cast<qsizetype>(max_message_bytes));
        const Decoded decoded = decode(line);
        ASSERT_TRUE(decoded.message) << decoded.error;
        const std::string kept = std::get<Failure>(*decoded.message).reason;
        // What remains must be an unchanged beginning of the reason. A cut through the middle of a
        // multi-byte character would not read back as the same bytes.
        EXPECT_EQ(c.reason.substr(0, kept.size()), kept);
        // For the wider characters, the check is that one more would have overflowed the line. The
        // comparison is strict, so a line filled to exactly 4096 bytes passes.
        if (c.bytes_a_character == 1)
            EXPECT_EQ(kept.size(), 1024U);
        else
            EXPECT_GT(line.size() + c.bytes_a_character, static_cast<qsizetype>(max_message_bytes)) << kept.size();
    }
}

} // namespace
