// A match file's lines: what the game writes reads back as the same value,
// to the bit, and a line the game could not have written is refused with
// what is wrong with it.

#include "record/match_lines.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using namespace game;
using record::parse_event;

// Builds a round whose first and last draws have exactly the given bits, with no rounding from a
// decimal number on the way. The draws between are n / 40, so with 35 draws the largest of them is
// 33 / 40 = 0.825, inside the range from 0 up to but not including 1.
RoundBegun round_of_bits(std::uint32_t first, std::uint32_t last)
{
    RoundBegun round;
    for (std::size_t n = 0; n < round.draws.size(); ++n)
        round.draws[n] = static_cast<float>(n) / 40;
    round.draws.front() = std::bit_cast<float>(first);
    round.draws.back() = std::bit_cast<float>(last);
    return round;
}

TEST(MatchLines, EveryEventReadsBackAsWritten)
{
    // The largest digest has more digits than a JSON number read as a double can keep, so it only
    // survives as text. "1e999" overflows a double and must likewise come back as typed. The last
    // score is exactly max_box_text long, the longest text accepted.
    const std::vector<RecordedEvent> events{
        // The smallest draw above 0 and the largest below 1.
        {round_of_bits(0x00000001, 0x3f7fffff), 0},
        {ShotFired{Side::green, "45", "60"}, 0xffffffffffffffff},
        // Texts as typed: a line feed, a tab and a quote stay inside the line.
        {ShotFired{Side::red, "4\n5\t\"", "1e999"}, 42},
        {ShotFired{Side::red, "", " "}, 7},
        {NewGame{}, 1},
        {NewGame{0}, 2},
        {NewGame{1234}, 3},
        {ScoreTyped{Side::green, "12abc \xc3\xa9\xe2\x80\xa8"}, 4},
        {ScoreTyped{Side::red, std::string(record::max_box_text, '9')}, 5},
    };
    for (const RecordedEvent& event : events) {
        const QByteArray line = record::event_line(event);
        // A match file is split at line feeds, so a raw one inside a typed text would break one
        // event into two lines.
        EXPECT_FALSE(line.contains('\n'));
        const auto parsed = parse_event(line);
        ASSERT_TRUE(parsed.value) << parsed.error << "\n" << line.toStdString();
        EXPECT_EQ(*parsed.value, event) << line.toStdString();
    }
}

TEST(MatchLines, LinesAsWritten)
{
    // Pins the exact bytes: keys in alphabetical order, no spaces, and the digest padded to
    // sixteen hex digits, so 255 ends in ff. A change here changes the file format.
    EXPECT_EQ(record::event_line({ShotFired{Side::green, "45", "60"}, 255}).toStdString(),
              R"({"angle":"45","digest":"00000000000000ff","event":"shot","side":"green","velocity":"60"})");
    EXPECT_EQ(record::event_line({NewGame{17}, 0}).toStdString(),
              R"({"digest":"0000000000000000","event":"new","flight_step":17})");
    EXPECT_EQ(record::header_line({1, "1.0.0", "0123abcd"}).toStdString(),
              R"({"core":"0123abcd","file":"zwackpliff-match","format":1,"game":"1.0.0"})");
    const std::string round = record::event_line({round_of_bits(0x3f000000, 0), 0}).toStdString();
    // The first draw is 0.5, whose float bits are 3f000000; the second is 1 / 40 = 0.025, stored
    // as 3ccccccd.
    EXPECT_NE(round.find(R"("draws":["3f000000","3ccccccd",)"), std::string::npos) << round;
}

TEST(MatchLines, HeaderReadsBack)
{
    // parse_header is given no game to compare with, so any version and fingerprint read back.
    // Refusing another core's header is left to read_match.
    const record::Header header{1, "1.2.3", "feedface"};
    const auto parsed = record::parse_header(record::header_line(header));
    ASSERT_TRUE(parsed.value) << parsed.error;
    EXPECT_EQ(*parsed.value, header);
    // Each header breaks one thing: another file kind, a fractional format, no game version, an
    // array instead of an object, and no JSON at all.
    for (const char* bad : {R"({"file":"other","format":1,"game":"1","core":"x"})",
                            R"({"file":"zwackpliff-match","format":1.5,"game":"1","core":"x"})",
                            R"({"file":"zwackpliff-match","format":1,"core":"x"})", R"([1,2])", "garbage"})
        EXPECT_FALSE(record::parse_header(bad).value) << bad;
}

TEST(MatchLines, RefusedWithTheReason)
{
    // One draw short of 35 and each of them valid, so the count alone is at fault.
    const std::string draws34 = [] {
        std::string s = R"({"event":"round","digest":"0000000000000000","draws":[)";
        for (int n = 0; n < 34; ++n)
            s += std::string(n ? "," : "") + "\"3f000000\"";
        return s + "]}";
    }();
    // The given draw comes first and 34 valid ones follow, which makes 35, so only the first can
    // be refused. It is inserted as it stands: callers add the quotes themselves, and the bare 0.5
    // tests a number where hex text belongs.
    const auto round_with = [](const std::string& draw) {
        std::string s = R"({"event":"round","digest":"0000000000000000","draws":[)" + draw;
        for (int n = 1; n < 35; ++n)
            s += ",\"3f000000\"";
        return s + "]}";
    };
    // One character over the longest text that reads back above. The line as a whole must stay
    // within max_line_bytes, or it would be refused for its length instead.
    const std::string long_angle = R"({"event":"shot","digest":"0000000000000000","side":"red","angle":")"
        + std::string(record::max_box_text + 1, '4') + R"(","velocity":"50"})";
    // The digest starting with 0x is sixteen characters long, so its x is what rules it out, not
    // its length. The line of blanks is no JSON either; expecting the length as the reason shows
    // that length is checked first.
    const struct {
        std::string line;
        std::string reason;
    } cases[] = {
        {"", "not JSON"},
        {R"({"event":"shot")", "not JSON"},
        {"[]", "not a JSON object"},
        {R"({"event":"jump","digest":"0000000000000000"})", "no event the game writes"},
        {R"({"event":"shot","side":"blue","angle":"1","velocity":"2","digest":"0000000000000000"})", "a side"},
        {R"({"event":"shot","side":"red","angle":1,"velocity":"2","digest":"0000000000000000"})", "angle"},
        {R"({"event":"shot","side":"red","angle":"1","velocity":"2"})", "without its digest"},
        {R"({"event":"shot","side":"red","angle":"1","velocity":"2","digest":"0x00000000000000"})",
         "without its digest"},
        {R"({"event":"new","flight_step":-1,"digest":"0000000000000000"})", "flight step"},
        {R"({"event":"new","flight_step":2.5,"digest":"0000000000000000"})", "flight step"},
        {R"({"event":"score","side":"green","digest":"0000000000000000"})", "a score needs"},
        {draws34, "a round needs 35 draws"},
        {round_with("\"3f800000\""), "draw 1 is not"},   // 1.0
        {round_with("\"7fc00000\""), "draw 1 is not"},   // NaN
        {round_with("\"bf000000\""), "draw 1 is not"},   // -0.5
        {round_with("\"3f00000\""), "draw 1 is not"},    // seven digits
        {round_with("0.5"), "draw 1 is not"},
        {long_angle, "at most 32767 characters"},
        {std::string(record::max_line_bytes + 1, ' '), "longer than the game writes"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_event(QByteArray::fromStdString(c.line));
        // Some lines run to tens of thousands of characters, so a failure prints only the first
        // 100.
        EXPECT_FALSE(parsed.value) << c.line.substr(0, 100);
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos)
            << c.line.substr(0, 100) << "\n  said: " << parsed.error;
    }
}

} // namespace
