// The core's fingerprint: the same on every build that plays the game to
// the bit, so a recorded match is refused only by a core that would play
// it differently.

#include "game/core_fingerprint.h"

#include <gtest/gtest.h>

namespace {

TEST(CoreFingerprint, ThisCorePlaysTheBuiltInMatchAsEveryExactBuildDoes)
{
    const std::string fingerprint = game::core_fingerprint();
    EXPECT_EQ(fingerprint, game::core_fingerprint());
    EXPECT_EQ(fingerprint.size(), 16U);
    EXPECT_EQ(fingerprint, "84da9d5e0459f40e");
}

} // namespace
