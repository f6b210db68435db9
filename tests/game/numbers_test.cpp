// The number rules the whole game shares: rounding into whole
// twips, reading the text boxes, and writing numbers back into them.

#include "game/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace game {
namespace {

// A value and the whole number it rounds to. The loop below asserts fits16 on each value before
// rounding it, so a value outside the 16-bit range belongs in the table of the next test, not in
// this one.
struct RoundCase {
    double value;
    std::int16_t expected;
};

TEST(Round16, HalvesGoToTheEvenNeighbour)
{
    // A tie goes to the even neighbour on either side of zero: 2.5 gives 2, 3.5 gives 4, -3.5
    // gives -4. The values a hair off a half catch rounding done by adding 0.5 and cutting off:
    // 0.49999999999999994 + 0.5 comes out as 1.0 in a double, yet the answer must be 0.
    const RoundCase cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2},
        {0.49999999999999994, 0}, {2.4999999999999996, 2}, {2.5000000000000004, 3},
        {32767.4, 32767}, {-32768.5, -32768}, {32766.5, 32766}, {-32767.5, -32768},
        {0.0, 0}, {-0.0, 0}, {-0.4, 0}, {6520.999999, 6521}, {5749.9, 5750},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        // An assertion, so that round16 is not called with a value that has no 16-bit result.
        ASSERT_TRUE(fits16(c.value));
        EXPECT_EQ(round16(c.value), c.expected);
    }
}

TEST(Round16, FitsOnlyWhereTheRoundedValueIsInRange)
{
    // The limits are not symmetrical, because the rounded value is what must fit. 32767.5 ties to
    // the even 32768, one too many, while -32768.5 ties to the even -32768, which is still in
    // range. Infinities and NaN must be refused as well.
    const struct {
        double value;
        bool fits;
    } cases[] = {
        {32767.0, true}, {32767.4, true}, {32767.49999999999, true}, {32767.5, false},
        {32768.0, false}, {-32768.0, true}, {-32768.5, true}, {-32768.50000000001, false},
        {-32769.0, false}, {1e300, false}, {-1e300, false},
        {std::numeric_limits<double>::infinity(), false},
        {-std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        EXPECT_EQ(fits16(c.value), c.fits);
    }
}

TEST(Round32, RoundsHalvesToEvenAndSaturates)
{
    // Out of range, round32 clamps where the 16-bit rule refuses: 1e12 gives the largest 32-bit
    // value and -1e12 the smallest. The smallest is spelled as a subtraction because the literal
    // 2147483648 does not fit a 32-bit int.
    const struct {
        double value;
        std::int32_t expected;
    } cases[] = {
        {2.5, 2}, {-2.5, -2}, {3.5, 4}, {5000.5, 5000}, {5001.5, 5002}, {-8333.4, -8333},
        {2147483647.0, 2147483647}, {2147483647.4, 2147483647}, {1e12, 2147483647},
        {-2147483648.0, -2147483647 - 1}, {-1e12, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        EXPECT_EQ(round32(c.value), c.expected);
    }
}

// One text and both readings of it. Where strict_accepts is true, lenient is also the value the
// strict reading must give.
struct ReadCase {
    const char* text;
    double lenient;
    bool strict_accepts;
};

// What a text too large for a double reads as, with its sign kept.
constexpr double inf = std::numeric_limits<double>::infinity();

// strict_accepts false means the strict reading must refuse the text.
const ReadCase read_cases[] = {
    {"20", 20, true},
    {"  20  ", 20, true},
    {"\t20\t", 20, true},
    {"-7.5", -7.5, true},
    {"+5", 5, true},
    {"1e3", 1000, true},
    {"1E+3", 1000, true},
    {"2.5e-1", 0.25, true},
    {".5", 0.5, true},
    {"5.697058823529412", 5.697058823529412, true},
    {"13.3333333333333", 13.3333333333333, true},
    {" 4 5", 45, false},
    {"4\t5", 45, false},
    {"4\n5", 45, false},
    {"12abc", 12, false},
    {"1.2.3", 1.2, false},
    {"", 0, false},
    {"   ", 0, false},
    {"abc", 0, false},
    {"-", 0, false},
    {"+", 0, false},
    {".", 0, false},
    {"x20", 0, false},
    {"1e999", inf, false},
    {"-1e999", -inf, false},
    {"1e-999", 0, false},
};

TEST(ReadLenient, TakesTheNumberAtTheStart)
{
    for (const ReadCase& c : read_cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        // Compared exactly, with no tolerance. Blanks, tabs and line ends inside a number are
        // skipped, so " 4 5" is 45; the first character that cannot continue the number ends it,
        // so "12abc" is 12; a text with no number is 0.
        EXPECT_EQ(read_lenient(c.text), c.lenient);
    }
}

TEST(ReadLenient, EdgesOfTheNumberSyntax)
{
    // Unclear cases whose lenient value is still fixed: what starts a number counts.
    EXPECT_EQ(read_lenient("5."), 5.0);
    // An exponent letter without digits after it adds nothing, with or without a sign.
    EXPECT_EQ(read_lenient("1e"), 1.0);
    EXPECT_EQ(read_lenient("1e+"), 1.0);
    // Blanks are also skipped after the sign and around the exponent letter.
    EXPECT_EQ(read_lenient("- 5"), -5.0);
    EXPECT_EQ(read_lenient("1 e 3"), 1000.0);
    EXPECT_EQ(read_lenient("90.5"), 90.5);
    EXPECT_EQ(read_lenient("4.9"), 4.9);
    // Four hundred nines pass the largest double, about 1.8e308, and give infinity; the x merely
    // ends the number. The next text is the opposite case, a 1 in the 401st decimal place, too
    // small for a double and so 0.
    EXPECT_EQ(read_lenient(std::string(400, '9') + "x"), inf);
    EXPECT_EQ(read_lenient("0." + std::string(400, '0') + "1"), 0.0);
}

TEST(ReadStrict, AcceptsOnlyAWholeNumber)
{
    for (const ReadCase& c : read_cases) {
        // A zero counts as out of range only together with an 'e', as in "1e-999". Texts such as
        // "" and "abc" also read as 0, but they must stay in the test, since the strict reading
        // has to refuse them.
        if (c.lenient == inf || c.lenient == -inf || (c.lenient == 0 && std::string(c.text).find('e') != std::string::npos))
            continue; // out-of-range texts: only agreement is required, below
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        const std::optional<double> strict = read_strict(c.text);
        if (c.strict_accepts) {
            ASSERT_TRUE(strict.has_value());
            EXPECT_EQ(*strict, c.lenient);
        } else {
            EXPECT_FALSE(strict.has_value());
        }
    }
}

TEST(ReadStrict, AgreesWithTheLenientReadingWhereverItAccepts)
{
    const char* texts[] = {
        "20", " 20 ", "90", "5.", "1e", "1e999", "-1e999", "1e-999", "0", "-0", "007",
        "1.5e2", "12abc", " 4 5", "4\t5", "1.2.3", ".5", "+.5e1", "67.5", "3E-2", "-",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(testing::Message() << "text \"" << text << "\"");
        const std::optional<double> strict = read_strict(text);
        // A refusal passes here; what fails is accepting a text with another value. So "1e" may be
        // refused or read as 1, but not as anything else.
        if (strict) {
            EXPECT_EQ(*strict, read_lenient(text));
        }
    }
}

struct TextCase {
    double value;
    const char* text;
};

TEST(NumberText, PlainDecimalWithFifteenDigits)
{
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is
    // 0.30000000000000004 and is written 0.3. A sixteenth digit is rounded away, so
    // 123456789012345.6 ends in 6. From 1e15 on, a whole number needs sixteen digits and takes the
    // exponent form.
    const TextCase cases[] = {
        {13, "13"},
        {0, "0"},
        {1, "1"},
        {30, "30"},
        {-7.5, "-7.5"},
        {0.5, "0.5"},
        {13.333333333333334, "13.3333333333333"},
        {20.0 / 1.5, "13.3333333333333"},
        {50.0 / 1.5, "33.3333333333333"},
        {45.0 / 1.5, "30"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {123456789012345.0, "123456789012345"},
        {123456789012345.6, "123456789012346"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E+15"},
        {2.5e15, "2.5E+15"},
        {7481.48148148148, "7481.48148148148"},
        {0.0001, "0.0001"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        EXPECT_EQ(number_text(c.value), c.text);
    }
}

TEST(NumberText, ReadsBackToTheFifteenDigitValue)
{
    // The arc height depends on this: A / 1.5 goes through text and back.
    const double b = read_lenient(number_text(20.0 / 1.5));
    EXPECT_EQ(b, 13.3333333333333);
    // The trip through text must lose the last digits: 20 / 1.5 is 13.333333333333334 as a double
    // and comes back as 13.3333333333333. More digits in number_text would break this.
    EXPECT_NE(b, 20.0 / 1.5);
    // Whole numbers of up to fifteen digits come back unchanged, which keeps scores exact.
    for (double v : {1.0, 12.0, 999.0, 13.0, 123456789012345.0}) {
        SCOPED_TRACE(testing::Message() << "value " << v);
        EXPECT_EQ(read_lenient(number_text(v)), v);
    }
}

} // namespace
} // namespace game
