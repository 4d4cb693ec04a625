/*
 * Checks the free helpers that the rules are built on: card id arithmetic, operations on
 * fixed-length card lists and face counts, seeded shuffles and dice, and elapsed time. Negative
 * entries in a card list mean "no card", while count arrays leave entry 0 unused. The random and
 * time tests replace process-wide sources, so they set the seed or the clock before they call a
 * helper.
 */
#include "rules/Cards.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/core/Tick.h"

using namespace rules;

TEST(Cards, SuitAndRankOfIds)
{
    struct Case {
        int id, suit, rank;
    };
    // An id is suit * 13 + rank - 1, with rank 1 for a two and 13 for an ace: 49 is 3 * 13 + 11 -
    // 1. Ids 52 and 53 fall into a fifth suit.
    for (const Case& c : {Case{0, 0, 1}, Case{12, 0, 13}, Case{13, 1, 1}, Case{38, 2, 13},
                          Case{49, 3, 11}, Case{51, 3, 13}, Case{52, 4, 1}, Case{53, 4, 2}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CardSuit(c.id), c.suit);
        EXPECT_EQ(CardRank(c.id), c.rank);
        EXPECT_EQ(c.suit * 13 + c.rank - 1, c.id);
    }
}

TEST(Cards, CompareCardsDescSortsHighToLow)
{
    int ids[] = {13, 49, 9, 38, 13};
    std::qsort(ids, 5, sizeof(int), CompareCardsDesc);
    EXPECT_EQ((std::array<int, 5>{49, 38, 13, 13, 9}), std::to_array(ids));
}

TEST(Cards, ListHelpersEdgeRules)
{
    std::int32_t empty[4] = {-1, -1, -1, -1};
    std::int32_t mixed[5] = {-1, 7, -2, 7, 0};
    std::int32_t zeros[3] = {0, 0, 0};
    std::int32_t lead[3] = {5, 0, 0};

    EXPECT_EQ(CountNonNegative(mixed, 5), 3);
    EXPECT_EQ(FirstValid(empty, 4), -1);
    EXPECT_EQ(FirstValid(mixed, 5), 7);
    // "None set" and "entry 0 set" are alike by design.
    EXPECT_EQ(FirstNonZeroIndex(zeros, 3), 0);
    EXPECT_EQ(FirstNonZeroIndex(lead, 3), 0);
    // Negative entries are skipped, so four times -1 is no repetition, whereas the two 7s in mixed
    // are.
    EXPECT_EQ(AllDistinct(empty, 4), 1);
    EXPECT_EQ(AllDistinct(mixed, 5), 0);
    EXPECT_EQ(ContainsCard(empty, 4, -1), 0);
    EXPECT_EQ(ContainsCard(mixed, 5, 0), 1);
    EXPECT_EQ(ContainsCard(mixed, 5, 3), 0);
    // A length of 0 writes nothing and still returns -1.
    EXPECT_EQ(FillMinusOne(zeros, 0), -1);
    EXPECT_EQ(zeros[0], 0);

    // Entry 0 is never a face: ignored by the count helpers.
    std::int32_t have[4] = {0, 2, 1, 3};
    // The 9 in entry 0 exceeds what is held there and must not matter.
    std::int32_t need[4] = {9, 2, 0, 3};
    EXPECT_EQ(HasAllCounts(have, need, 4), 1);
    // Entry 1 goes from 2 to 1, then entry 2 asks for 2 of 1 and the call stops, leaving entry 3
    // at 3.
    std::int32_t take[4] = {0, 1, 2, 1};
    EXPECT_EQ(SubtractCounts(have, take, 4), 0);
    EXPECT_EQ((std::array<std::int32_t, 4>{0, 1, 1, 3}), std::to_array(have)) << "kept half-done";
    std::int32_t to[4] = {0, 0, 0, 0};
    std::int32_t from[4] = {7, 1, 0, 2};
    EXPECT_EQ(MoveCounts(from, to, 1, 1, 4), 1);
    EXPECT_EQ((std::array<std::int32_t, 4>{0, 1, 0, 0}), std::to_array(to));
    // to[1] stays 1 because the move above emptied from[1]; the 7 in entry 0 is not added.
    EXPECT_EQ(AddCounts(to, from, 4), 1);
    EXPECT_EQ((std::array<std::int32_t, 4>{0, 1, 0, 2}), std::to_array(to));

    std::int32_t words[3] = {6, 7, 2};
    EXPECT_EQ(AllHaveFlag(words, 3, 2), 1);
    // A flag of several bits needs all of them: 2 shares one bit with 6 and still fails.
    EXPECT_EQ(AllHaveFlag(words, 3, 6), 0);
    EXPECT_EQ(AnyHasFlag(words, 3, 5), 1);
    EXPECT_EQ(AnyHasFlag(words, 3, 8), 0);
}

TEST(Cards, RandomPermutationIsAPermutationAndSeedable)
{
    plat::SeedRandom(7);
    std::int32_t a[52];
    RandomPermutation(a, 52, 0);
    EXPECT_EQ(std::set<int>(a, a + 52).size(), 52u);
    EXPECT_EQ(*std::min_element(a, a + 52), 0);
    EXPECT_EQ(*std::max_element(a, a + 52), 51);
    plat::SeedRandom(7);
    std::int32_t b[52];
    // The last argument differs from the first call, yet the order must be the same: only the seed
    // decides it.
    RandomPermutation(b, 52, 5);
    EXPECT_TRUE(std::equal(a, a + 52, b));

    int d1 = 0, d2 = 0;
    for (int i = 0; i < 200; ++i) {
        RollTwoDice(d1, d2, i);
        ASSERT_TRUE(d1 >= 1 && d1 <= 6 && d2 >= 1 && d2 <= 6);
    }
    EXPECT_EQ(RandomBelow(0), 0);
}

TEST(Cards, ElapsedSinceTickCapsSeconds)
{
    std::uint32_t now = 1000;
    plat::SetTickSource([&] { return now; });
    int s = -1, m = -1;
    EXPECT_EQ(ElapsedSinceTick(0, s, m, 60), 0);
    EXPECT_EQ(s, 0);
    now = 1000 + 61000;
    // 61 seconds exceed the limit of 60 and are reported as 0, not cut to 60; with a limit of 600
    // they give 61 seconds and 1 minute.
    EXPECT_EQ(ElapsedSinceTick(1000, s, m, 60), 1);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(ElapsedSinceTick(1000, s, m, 600), 1);
    EXPECT_EQ(s, 61);
    EXPECT_EQ(m, 1);
    // The clock lambda refers to the local now, so it must be removed before the test returns.
    plat::SetTickSource({});
}
