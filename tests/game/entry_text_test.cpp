// An entry's length as the player sees it, and as both games and the wire
// count it alike: code points, and a byte of broken UTF-8 as one.

#include "game/entry_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EntryText, CountsAsThePlayerSees)
{
    const struct {
        std::string text;
        std::size_t characters;
    } cases[] = {
        {"", 0},
        {"45.5", 4},
        {"\xc3\xa9", 1},                     // é, two bytes
        {"\xe2\x82\xac" "5", 2},             // €5
        {"\xf0\x9f\x8e\xaf", 1},             // one code point above U+FFFF
        {"\xf4\x8f\xbf\xbf", 1},             // U+10FFFF, the last
        // Broken: each byte is a character of its own.
        {"\x80", 1},                         // a stray continuation
        {"4\x80\x80", 3},
        {"\xc3", 1},                         // cut short
        {"\xe2\x82", 2},
        {"\xc0\xaf", 2},                     // an overlong "/"
        {"\xe0\x80\xaf", 3},                 // overlong again
        {"\xed\xa0\x80", 3},                 // a surrogate, U+D800
        {"\xf4\x90\x80\x80", 4},             // above U+10FFFF
        {"\xf5\x80\x80\x80", 4},
        {"\xff" "1", 2},
        {"\xe2\x82" "5", 3},                 // a cut sequence, then a digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::entry_characters(c.text), c.characters) << testing::PrintToString(c.text);
}

} // namespace
