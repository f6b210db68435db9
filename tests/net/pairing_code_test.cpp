// The pairing code and the nonces: their shapes, and a typed code read as
// a player means it.

#include "net/pairing_code.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(PairingCode, DrawnCodesAreSixDigits)
{
    std::set<std::string> seen;
    for (int n = 0; n < 200; ++n) {
        const std::string code = net::draw_pairing_code();
        EXPECT_EQ(net::typed_pairing_code(code), code);
        seen.insert(code);
    }
    // A million codes: two hundred draws would all differ but for a rare few.
    EXPECT_GT(seen.size(), 190U);
}

TEST(PairingCode, TypedCodes)
{
    const struct {
        const char* typed;
        std::optional<std::string> code;
    } cases[] = {
        {"042917", "042917"},
        {"000000", "000000"},
        {"  999999\t", "999999"},
        {"04291", std::nullopt},
        {"0429170", std::nullopt},
        {"042 917", std::nullopt},
        {"04291a", std::nullopt},
        {"+42917", std::nullopt},
        {"", std::nullopt},
        {"\n042917", std::nullopt},
        // Arabic-Indic digits are digits, but not the code's.
        {"\xd9\xa0\xd9\xa1\xd9\xa2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::typed_pairing_code(c.typed), c.code) << c.typed;
}

TEST(PairingCode, NoncesAreFreshHex)
{
    const std::string a = net::draw_nonce();
    const std::string b = net::draw_nonce();
    EXPECT_EQ(a.size(), 32U);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
    EXPECT_NE(a, b);
}

} // namespace
