// The digest of plain values: the published FNV-1a values, and the
// differences that must show.

#include "game/digest.h"

#include <gtest/gtest.h>

namespace {

using game::Digest;

TEST(Digest, PublishedValues)
{
    // With no bytes added, the digest is the 64-bit FNV-1a offset basis.
    EXPECT_EQ(Digest{}.value(), 0xcbf29ce484222325);
    EXPECT_EQ(Digest{}.add_byte('a').value(), 0xaf63dc4c8601ec8c);
    Digest foobar;
    for (char c : std::string_view("foobar"))
        foobar.add_byte(static_cast<std::uint8_t>(c));
    EXPECT_EQ(foobar.value(), 0x85944171f73967e8);
}

TEST(Digest, ValuesThatLookAlikeDiffer)
{
    // The two zeros compare equal as floats, so only their sign bit can tell the digests apart.
    EXPECT_NE(Digest{}.add(0.0F).value(), Digest{}.add(-0.0F).value());
    EXPECT_NE(Digest{}.add(1.0F).value(), Digest{}.add(1.0).value());
    // Both sides join to "abc", so the boundary between the strings has to count as well.
    EXPECT_NE(Digest{}.add("ab").add("c").value(), Digest{}.add("a").add("bc").value());
    EXPECT_NE(Digest{}.add(1).add(2).value(), Digest{}.add(2).add(1).value());
    EXPECT_EQ(Digest{}.add(3.25F).add("x").value(), Digest{}.add(3.25F).add("x").value());
}

} // namespace
