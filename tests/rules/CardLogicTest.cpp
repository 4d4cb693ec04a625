/*
 * Exercises the table engine below scoring: the deal, the deck override in test.ini, ownership
 * queries, bidding, turn order and the removal of played cards. The fixture points the global
 * program directory at its own temporary folder and seeds the random source, so a test.ini written
 * through m_dir is the one the rules look for. Tests that need hands call Start, which seats four
 * players before starting the game; the others query or bid on an undealt table.
 */
#include "rules/CardLogic.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "../platform/core/TempDir.h"
#include "RulesFixture.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/core/Random.h"

using namespace rules;

namespace
{

// Deals from a fixed chair so the order of the deal can be checked.
class FixedStartRules : public CCardRules
{
public:
    // Chair 1 gets deck[0], which makes the owners of the following cards predictable: 0, 3, 2,
    // then 1 again.
    int ChooseDealStartChair() override { return 1; }
};

class CardLogicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plat::SetProgramDir(m_dir.Path());
        plat::SeedRandom(1234);
    }
    // The program directory is process-wide state, so it is reset before the next test can see it.
    void TearDown() override { plat::SetProgramDir({}); }

    static void Start(CCardLogic& rules)
    {
        SeatFourPlayers(rules);
        int chair = -1;
        // A failing ASSERT leaves only this helper; the calling test would carry on with an
        // undealt table.
        ASSERT_EQ(rules.StartGame(chair, OpenStart()), START_OK);
    }

    TempDir m_dir;
};

// Joins the ids in the format of the Total key, closing bar included ("5|7|"), so the result
// compares directly with what the ini file holds.
std::string DeckOrder(const CCardLogic& rules)
{
    std::string order;
    for (const auto& e : rules.Deck())
        order += std::to_string(e.id) + '|';
    return order;
}

} // namespace

TEST_F(CardLogicTest, DealGivesEveryChairThirteenDistinctCards)
{
    // The seed is set once per test, so each round continues the random sequence and checks a
    // further shuffle.
    for (int round = 0; round < 20; ++round) {
        CCardRules rules;
        Start(rules);
        ASSERT_EQ(rules.DeckIsComplete(), 1);
        std::set<int> seen;
        for (int chair = 0; chair < 4; ++chair) {
            std::int32_t hand[kListSize];
            ASSERT_EQ(rules.HandOfChair(chair, hand, kListSize), 13);
            EXPECT_EQ(rules.CardsHeld(chair), 13);
            for (int i = 0; i < 13; ++i) {
                EXPECT_EQ(rules.HolderOfCard(hand[i]), chair);
                EXPECT_EQ(rules.ChairHoldsCard(chair, hand[i]), 1);
                seen.insert(hand[i]);
            }
            EXPECT_EQ(rules.ChairHoldsList(chair, hand), 1);
        }
        // Four hands of 13 can only give 52 different ids if no card was dealt to two chairs.
        EXPECT_EQ(seen.size(), 52u);
    }
}

TEST_F(CardLogicTest, DealRunsToDecreasingChairs)
{
    FixedStartRules rules;
    Start(rules);
    const auto& deck = rules.Deck();
    EXPECT_EQ(deck[0].owner, 1);
    EXPECT_EQ(deck[1].owner, 0);
    EXPECT_EQ(deck[2].owner, 3);
    EXPECT_EQ(deck[3].owner, 2);
    EXPECT_EQ(deck[4].owner, 1);
}

TEST_F(CardLogicTest, TestDeckFromIniReplacesTheShuffle)
{
    std::string total;
    // Counts down from 51 to 0: a complete deck in an order that a shuffle would practically never
    // produce.
    for (int id = 51; id >= 0; --id)
        total += std::to_string(id) + '|';
    m_dir.Write("test.ini", "[Card]\nMade=1\nTotal=" + total + "\n");
    FixedStartRules rules;
    Start(rules);
    EXPECT_EQ(DeckOrder(rules), total);
    // The file replaces the order of the cards only; the deal still begins at the chair chosen by
    // FixedStartRules.
    EXPECT_EQ(rules.Deck()[0].owner, 1);
}

TEST_F(CardLogicTest, IncompleteTestDeckIsIgnored)
{
    struct Case {
        const char* name;
        std::string total;
    };
    // Gives 52 entries, 0, 0, 2 to 51, so the count is right but card 1 is missing.
    std::string duplicate = "0|0|";
    for (int id = 2; id < 52; ++id)
        duplicate += std::to_string(id) + '|';
    // The last case cuts the first "0|" off the duplicate list and puts 99 in its place, leaving
    // 52 entries of which one is no card.
    for (const Case& c : {Case{"two cards", "5|7|"}, Case{"duplicate", duplicate},
                          Case{"out of range", "99|" + duplicate.substr(2)}}) {
        SCOPED_TRACE(c.name);
        m_dir.Write("test.ini", "[Card]\nMade=1\nTotal=" + c.total + "\n");
        CCardRules rules;
        Start(rules);
        EXPECT_EQ(rules.DeckIsComplete(), 1);
        EXPECT_NE(DeckOrder(rules), c.total);
    }

    // The reader itself fills only what the file holds.
    m_dir.Write("test.ini", "[Card]\nMade=1\nTotal=5|7\n");
    CCardRules rules;
    std::int32_t ids[52];
    // 40 marks the entries that TestDeal leaves alone: after it reads two ids, ids[2] must still
    // be 40.
    std::fill_n(ids, 52, 40);
    EXPECT_EQ(rules.TestDeal(ids), 2);
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[1], 7);
    EXPECT_EQ(ids[2], 40);
}

TEST_F(CardLogicTest, LiveOrderIsWrittenOnlyIntoAnExistingTestFile)
{
    {
        CCardRules rules;
        Start(rules);
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("test.ini")));

    // With Made=0 the deck is shuffled as usual and its order is recorded under Total. The leading
    // remark shows whether the rest of the file survives that write.
    m_dir.Write("test.ini", "; tester's switch\n[Card]\nMade=0\n");
    CCardRules rules;
    Start(rules);
    const std::string file = m_dir.File("test.ini");
    EXPECT_EQ(GetPrivateProfileString("Card", "Total", "", file), DeckOrder(rules));
    // rfind with position 0 can match only at the start, so this tests that the file still begins
    // with the remark.
    EXPECT_EQ(m_dir.Read("test.ini").rfind("; tester's switch\n", 0), 0u);
}

TEST_F(CardLogicTest, TestDealValues)
{
    CCardRules rules;
    // Without a file the caller's value comes back and no file is created.
    EXPECT_EQ(rules.TestDealValue("Leader", 3), 3);
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("test.ini")));

    m_dir.Write("test.ini", "[Card]\nMade=0\n");
    // Made=0 also returns the caller's value, but records it under the key.
    EXPECT_EQ(rules.TestDealValue("Leader", 3), 3);
    EXPECT_EQ(GetPrivateProfileInt("Card", "Leader", -1, m_dir.File("test.ini")), 3);

    // Made=1 takes the value from the file; a key that is not there gives 0, not the caller's 3.
    m_dir.Write("test.ini", "[Card]\nMade=1\nLeader=2\n");
    EXPECT_EQ(rules.TestDealValue("Leader", 3), 2);
    EXPECT_EQ(rules.TestDealValue("Missing", 3), 0);
}

TEST_F(CardLogicTest, FaceCountsIgnoreIdsOutsideTheDeck)
{
    CCardRules rules;
    // Only 0, 51 and 13 are deck ids. Counts are indexed by suit * 14 + rank, so 51 (suit 3, rank
    // 13) lands at 55.
    const std::int32_t list[] = {0, 51, 52, 200, -1, -5, 13};
    std::int32_t counts[kListSize] = {};
    EXPECT_EQ(rules.FaceCountsOfList(list, 7, counts), 3);
    EXPECT_EQ(counts[1], 1);           // two of diamonds
    EXPECT_EQ(counts[3 * 14 + 13], 1); // ace of spades
    EXPECT_EQ(counts[14 + 1], 1);      // two of clubs
    EXPECT_EQ(SumInts(counts, kListSize), 3);
}

TEST_F(CardLogicTest, QueriesOnEmptyAndUnknown)
{
    CCardRules rules;
    std::int32_t hand[kListSize];
    EXPECT_EQ(rules.HandOfChair(0, hand, kListSize), 0);
    // The array was never initialised, so this also requires HandOfChair to fill the unused
    // entries with negative values.
    EXPECT_EQ(CountNonNegative(hand, kListSize), 0);
    EXPECT_EQ(rules.StatusOfCard(5), kUnknownStatus);
    EXPECT_EQ(rules.HolderOfCard(5), -1);
    EXPECT_EQ(rules.ChairHoldsCard(0, -1), 0);
    EXPECT_EQ(rules.CardsHeld(9), 0);
}

TEST_F(CardLogicTest, AdvanceTurnStopsWhenNobodyHoldsCards)
{
    CCardLogic rules(StandardParams());
    EXPECT_EQ(rules.AdvanceTurn(), -1);
}

TEST_F(CardLogicTest, BidsStopAtThirtyTwo)
{
    CCardLogic rules(StandardParams());
    int done = 0;
    // Eight more tries than kMaxBids allows: the surplus must leave the count unchanged, and a
    // further bid returns 0.
    for (int i = 0; i < 40; ++i)
        rules.Bid(i % 4, 0, 150, done);
    EXPECT_EQ(rules.BidCount(), kMaxBids);
    EXPECT_EQ(rules.Bid(0, 0, 150, done), 0);
    EXPECT_EQ(rules.Bid(7, 0, 500, done), 0) << "chair outside the table";
}

TEST_F(CardLogicTest, HighBidWinsAtOnce)
{
    CCardLogic rules(StandardParams());
    int done = 0;
    rules.Bid(1, 0, 150, done);
    EXPECT_EQ(done, 0);
    // The turn to bid passes downwards, from chair 1 to chair 0.
    EXPECT_EQ(rules.GetCurrentChair(), 0);
    rules.Bid(0, 0, 400, done);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(rules.WinningBid(), 400);
    EXPECT_EQ(rules.MainChair(), 0);
}

TEST_F(CardLogicTest, PlayedCardsLeaveTheHand)
{
    CCardRules rules;
    Start(rules);
    std::int32_t hand[kListSize];
    rules.HandOfChair(2, hand, kListSize);
    std::int32_t play[kListSize];
    // The removal takes a whole list, so entries that name no card must be -1 rather than leftover
    // stack values.
    FillMinusOne(play, kListSize);
    play[0] = hand[3];
    rules.RemovePlayedCards(2, play);
    EXPECT_EQ(rules.CardsHeld(2), 12);
    EXPECT_EQ(rules.StatusOfCard(hand[3]), kPlayed);
    EXPECT_EQ(rules.ChairHoldsCard(2, hand[3]), 0);
    EXPECT_EQ(rules.MoveHeldCard(hand[0], 2), 0) << "already the chair's";
    EXPECT_EQ(rules.MoveHeldCard(hand[0], 1), 1);
    // 13 dealt cards plus the one moved over from chair 2.
    EXPECT_EQ(rules.CardsHeld(1), 14);
}
