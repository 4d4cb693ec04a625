/*
 * Checks the tick clock against a hand-driven source, across the 32-bit wrap, and the random
 * generator for repeatable seeds and bounded results.
 */
#include "platform/core/Tick.h"

#include <gtest/gtest.h>

#include "platform/core/Random.h"

namespace
{

TEST(Tick, FollowsItsSourceAndIsNeverZero)
{
    std::uint32_t now = 0xFFFFFFFFu;
    plat::SetTickSource([&] { return now; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
    const std::uint32_t start = GetTickCount();
    now += 1; // wraps to 0, which reads as 1
    EXPECT_EQ(GetTickCount(), 1u);
    now += 9;
    // 9 - 0xFFFFFFFF is 10 in unsigned 32-bit arithmetic.
    EXPECT_EQ(GetTickCount() - start, 10u); // intervals survive the wrap
    // The source refers to the local now, so it must be replaced before this test returns.
    plat::SetTickSource({});
    EXPECT_NE(GetTickCount(), 0u);
}

TEST(Random, SeedRepeatsAndBoundsHold)
{
    plat::SeedRandom(42);
    const std::uint32_t a = plat::RandomU32();
    plat::SeedRandom(42);
    EXPECT_EQ(plat::RandomU32(), a);
    for (int i = 0; i < 1000; ++i)
        EXPECT_LT(plat::RandomBelow(13), 13u);
    EXPECT_EQ(plat::RandomBelow(0), 0u);
}

} // namespace
