/*
 * Takes the card rules through trump calling, burying, tricks and level changes, and checks the
 * state after each stage. The fixture deals from a fixed seed and goes straight to the play phase.
 * One play is a chain of calls: choose cards, check them, take them from the hand, record them,
 * score them, then move the turn and update the flags. Time comes from a tick source that the
 * tests set and clear again before the variable it reads goes away.
 */
#include "rules/TrickLogic.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RulesFixture.h"
#include "platform/core/Random.h"
#include "platform/core/Tick.h"
#include "rules/LogSink.h"

using namespace rules;

namespace
{

class CaughtLog : public LogSink
{
public:
    void Write(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

class TrickFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads m_now at each call, so a test moves the clock by adding to the member.
        // It holds this, which is why TearDown replaces the source.
        plat::SetTickSource([this] { return m_now; });
        plat::SeedRandom(2024);
        SeatFourPlayers(m_rules);
        int chair = -1;
        ASSERT_EQ(m_rules.StartGame(chair, OpenStart()), START_OK);
        m_rules.EnterPlayPhase();
    }
    void TearDown() override { plat::SetTickSource({}); }

    // One play the way the host runs it; the flags may be updated before or after the turn moves.
    void Play(int chair, bool flagsFirst = false)
    {
        std::int32_t cards[kListSize];
        std::int32_t type = 0, count = 0;
        // An ASSERT in a helper returns from the helper alone, so after a failure here the test
        // goes on with an entry missing from m_played.
        ASSERT_EQ(m_rules.MakeAutoPlay(chair, cards, type, count), 1);
        std::int32_t out[kListSize];
        ASSERT_EQ(m_rules.CheckPlay(chair, cards, count, 0, out), 1);
        m_rules.RemovePlayedCards(chair, cards);
        m_rules.RecordPlay(chair, cards, type);
        m_rules.TrickPoints(chair, cards, 0);
        if (flagsFirst)
            m_rules.UpdatePlayFlags();
        m_rules.AdvanceTurn();
        if (!flagsFirst)
            m_rules.UpdatePlayFlags();
        // Entries follow the order of play, not the chairs. One card per play is enough since the
        // automatic play puts a single card in entry 0.
        m_played.push_back(cards[0]);
    }

    std::uint32_t m_now = 5000;
    PlainTrickRules m_rules;
    std::vector<int> m_played;
};

} // namespace

TEST_F(TrickFlowTest, TrickLedByChairTwoRunsToLowerChairsThenTheWinner)
{
    m_rules.SetCurrentChair(2);
    std::vector<int> turns;
    for (int i = 0; i < 4; ++i) {
        // Plays 0 and 2 move the turn and then update the flags; plays 1 and 3 do the reverse, so
        // the play that closes the trick has its flags updated first.
        Play(m_rules.GetCurrentChair(), i % 2 == 1);
        turns.push_back(m_rules.GetCurrentChair());
        EXPECT_EQ((m_rules.StateFlags() & kStateTrickOpen) != 0, i < 3) << "after play " << i;
    }
    // Oracle: the highest card of the led suit wins.
    const int ledSuit = CardSuit(m_played[0]);
    // An index into m_played that starts at the lead, so a card of another suit can't win whatever
    // its rank.
    int winner = 0;
    for (int i = 1; i < 4; ++i)
        if (CardSuit(m_played[i]) == ledSuit && CardRank(m_played[i]) > CardRank(m_played[winner]))
            winner = i;
    // Turns the order of play into chairs: 2 leads, then 1, 0 and 3. If the third play wins,
    // winner is 2 and the turn must come to chairs[2], which is chair 0.
    const int chairs[] = {2, 1, 0, 3};
    EXPECT_EQ(turns, (std::vector<int>{1, 0, 3, chairs[winner]}));
    EXPECT_EQ(m_rules.PlaysMade(), 0);
    EXPECT_EQ(m_rules.WinnerIndex(), 0);
    EXPECT_EQ(m_rules.LedSuit(), ledSuit);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(m_rules.CardsHeld(c), 12);
}

TEST_F(TrickFlowTest, WholeDealOfAutomaticPlaysEndsWithEmptyHands)
{
    int tricks = 0;
    for (; tricks < 13; ++tricks)
        for (int i = 0; i < 4; ++i)
            Play(m_rules.GetCurrentChair());
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(m_rules.CardsHeld(c), 0);
    int taken = 0;
    for (int c = 0; c < 4; ++c)
        taken += m_rules.TakenCount(c);
    // Counts cards, not points: the comparison adds 1 for a card of non-zero value, a negative one
    // included, to match the count of taken cards.
    int scoring = 0;
    for (int id = 0; id < 52; ++id)
        scoring += m_rules.CardPoints(id) != 0;
    EXPECT_EQ(taken, scoring) << "every scoring card is taken once";
    EXPECT_EQ(m_rules.CheckDealEnd(m_rules.GetCurrentChair()) & 1, 1);
    EXPECT_EQ(m_rules.StateFlags() & kStateTrickOpen, 0);
}

TEST_F(TrickFlowTest, AutomaticPlayLeadsOneCardAndFollowsSuit)
{
    const int leader = m_rules.GetCurrentChair();
    std::int32_t cards[kListSize];
    std::int32_t type = 0, count = 0;
    m_rules.MakeAutoPlay(leader, cards, type, count);
    EXPECT_EQ(type, kPlaySingle);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(cards[0], m_rules.PickAutoLeadCard(leader));
    // Entries after the chosen cards hold -1, which marks an empty place in a card list.
    EXPECT_EQ(cards[1], -1);

    Play(leader);
    const int next = m_rules.GetCurrentChair();
    m_rules.MakeAutoPlay(next, cards, type, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(type, kPlaySingle);
    const int* hand = m_rules.FaceCountsOf(next);
    const bool canFollow = m_rules.CountSuitInFaces(hand, m_rules.LedSuit(), -1, 0) > 0;
    if (canFollow) {
        EXPECT_EQ(CardSuit(cards[0]), m_rules.LedSuit());
    }
    EXPECT_EQ(m_rules.MakeAutoPlay(9, cards, type, count), 0);
}

TEST_F(TrickFlowTest, IllegalFollowAndForeignCardsAreRefused)
{
    const int leader = m_rules.GetCurrentChair();
    Play(leader);
    const int next = m_rules.GetCurrentChair();
    std::int32_t hand[kListSize];
    m_rules.HandOfChair(next, hand, kListSize);
    std::int32_t out[kListSize];
    std::int32_t sel[kListSize];
    FillMinusOne(sel, kListSize);
    sel[0] = m_played[0]; // already on the table
    EXPECT_EQ(m_rules.CheckPlay(next, sel, 1, 0, out), 0);
    const bool hasLedSuit = m_rules.CountSuitInList(hand, kListSize, m_rules.LedSuit(), -1, 0) > 0;
    // The follower has not played yet, so the first 13 entries are real cards. CheckPlay only
    // judges a card, so the loop can try the whole hand.
    for (int i = 0; i < 13; ++i) {
        sel[0] = hand[i];
        const int expected = !hasLedSuit || CardSuit(hand[i]) == m_rules.LedSuit();
        EXPECT_EQ(m_rules.CheckPlay(next, sel, 1, 0, out), expected) << hand[i];
    }
}

TEST_F(TrickFlowTest, LedSuitComesFromTheFirstRealCard)
{
    std::int32_t cards[kListSize];
    FillMinusOne(cards, kListSize);
    cards[5] = 40; // a spade, not in entry 0
    m_rules.RecordPlay(m_rules.GetCurrentChair(), cards, kPlaySingle);
    // With 13 ids to a suit, 40 / 13 gives suit 3. Entry 0 holds -1 here, so the empty entries
    // must be skipped to find it.
    EXPECT_EQ(m_rules.LedSuit(), 3);
    EXPECT_EQ(m_rules.CardsLed(), 1);
}

TEST_F(TrickFlowTest, TimedOutChairFollowsTheTurnClock)
{
    // While calling, the late chair is found from the passes instead of the turn, so that flag has
    // to be off here.
    m_rules.ClearStateFlags(kStateCalling);
    const int current = m_rules.GetCurrentChair();
    const int other = (current + 1) % 4;
    EXPECT_EQ(m_rules.GetTimedOutChair(other, 20), other);
    // Ticks are milliseconds and the limit is in seconds. At exactly 20000 the turn is still in
    // time; at 20001 it is late.
    m_now += 20000;
    EXPECT_EQ(m_rules.GetTimedOutChair(other, 20), other) << "not longer than the limit yet";
    EXPECT_EQ(m_rules.TurnTimedOut(), 0);
    m_now += 1;
    EXPECT_EQ(m_rules.GetTimedOutChair(other, 20), current);
    EXPECT_EQ(m_rules.GetTimedOutChair(current, 20), current);
    m_now += 2000;
    EXPECT_EQ(m_rules.TurnTimedOut(), 1);
    m_rules.RestartTurnTimer();
    EXPECT_EQ(m_rules.GetTimedOutChair(other, 20), other);
}

TEST(CTrickLogic, TimedOutChairWhileCallingAndBetweenDeals)
{
    std::uint32_t now = 100;
    plat::SetTickSource([&] { return now; });
    CTrickLogic rules(StandardParams());
    rules.ResetAll();
    // Between deals: the first chair that is not ready, once the state is old.
    rules.SetReady(0);
    EXPECT_EQ(rules.GetTimedOutChair(3, 10), 3);
    now += 10001;
    EXPECT_EQ(rules.GetTimedOutChair(3, 10), 1);
    // While calling: the first chair that has not passed.
    rules.EnterFirstPhase();
    // A call with nothing but its chair set counts as a pass.
    TrumpCall pass;
    pass.chair = 0;
    rules.ValidateTrumpCall(pass);
    EXPECT_EQ(rules.GetTimedOutChair(3, 10), 3);
    now += 10001;
    EXPECT_EQ(rules.GetTimedOutChair(3, 10), 1);
    plat::SetTickSource({});
}

TEST(CTrickLogic, TrumpCalling)
{
    // Calls in order by (chair, suit, shown rank, cards shown); the last column is the result.
    struct Call {
        // Suit 4 means the jokers, among which rank 2 beats rank 1.
        int chair, suit, rank, shown, accepted;
    };
    struct Case {
        const char* name;
        int options;
        std::vector<Call> calls;
        std::vector<std::string> log;
    };
    const std::string refused = " 反叫或者补叫失败。 chair 1 call main failed.";
    // The cases show the option bits: 0x10 forbids counter-calls, 8 lets a chair add to its own
    // call, 2 lets an equal pair of a higher suit counter, and 1 lets a pair of jokers counter.
    // Without option 1 jokers fail even with two cards against one.
    const Case cases[] = {
        {"first call, even jokers", 0, {{2, 4, 1, 1, 1}}, {}},
        {"more cards", 0, {{0, 1, 5, 1, 1}, {1, 2, 5, 2, 1}}, {}},
        {"fewer cards", 0, {{0, 1, 5, 2, 1}, {1, 2, 5, 1, 0}}, {refused}},
        {"counter-calls off",
         0x10,
         {{0, 1, 5, 1, 1}, {1, 2, 5, 2, 0}},
         {" 不允许补叫或反主，叫主失败。 chair 1 call main failed.", refused}},
        {"reinforce off",
         0,
         {{1, 1, 5, 1, 1}, {1, 1, 5, 2, 0}},
         {" 不允许补叫，补叫失败。 chair 1 call main failed."}},
        {"reinforce on", 8, {{1, 1, 5, 1, 1}, {1, 1, 5, 2, 1}}, {}},
        {"counter self off",
         0,
         {{1, 1, 5, 1, 1}, {1, 2, 5, 2, 0}},
         {" 不允许反自己，反叫失败。 chair 1 call main failed."}},
        {"equal pair, higher suit", 2, {{0, 1, 5, 2, 1}, {1, 2, 5, 2, 1}}, {}},
        {"equal pair, suit option off", 0, {{0, 1, 5, 2, 1}, {1, 2, 5, 2, 0}}, {refused}},
        {"equal single never counters", 2, {{0, 1, 5, 1, 1}, {1, 2, 5, 1, 0}}, {refused}},
        {"jokers beat a suit", 1, {{0, 3, 5, 2, 1}, {1, 4, 1, 2, 1}}, {}},
        {"small jokers lose to big", 1, {{0, 4, 2, 2, 1}, {1, 4, 1, 2, 0}}, {refused}},
        {"jokers need option 1", 0, {{0, 1, 5, 1, 1}, {1, 4, 1, 2, 0}}, {refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesParams params = StandardParams();
        params.ruleOptions = c.options;
        CTrickLogic rules(params);
        CaughtLog log;
        rules.SetLogSink(&log);
        for (const Call& call : c.calls) {
            TrumpCall request;
            request.chair = call.chair;
            request.words = {7, call.suit, call.rank, call.shown, 0};
            EXPECT_EQ(rules.ValidateTrumpCall(request), call.accepted);
        }
        EXPECT_EQ(log.lines, c.log);
        EXPECT_EQ(rules.Passes(), 0) << "calls are no passes";
    }
}

TEST(CTrickLogic, PassesAndClosingTheCalling)
{
    plat::SeedRandom(5);
    RulesParams params = StandardParams();
    // 52 - 4 leaves 48 cards, 12 a chair. The banker takes the kitty for 16 and is back at 12
    // after burying four.
    params.kittySize = 4;
    PlainTrickRules rules(params);
    SeatFourPlayers(rules);
    int chair = -1;
    ASSERT_EQ(rules.StartGame(chair, OpenStart()), START_OK);
    const int banker = rules.MainChair();
    TrumpCall pass;
    // Chair 0 passes twice: the second is accepted with 1 but not counted, so three chairs have
    // passed and the calling can't close yet.
    for (int c : {0, 0, 1, 2}) {
        pass.chair = c;
        EXPECT_EQ(rules.ValidateTrumpCall(pass), 1);
    }
    EXPECT_EQ(rules.Passes(), 3) << "a repeated pass counts once";
    EXPECT_EQ(rules.CloseTrumpCalling(), 0);
    pass.chair = 3;
    rules.ValidateTrumpCall(pass);
    EXPECT_EQ(rules.CloseTrumpCalling(), 1);
    // Nobody called: a random suit, and the banker keeps the kitty.
    EXPECT_GE(rules.TrumpSuit(), 0);
    EXPECT_LT(rules.TrumpSuit(), 4);
    EXPECT_EQ(rules.ShownCards(), 0);
    EXPECT_EQ(rules.MainChair(), banker);
    EXPECT_EQ(rules.CardsHeld(banker), 16);
    EXPECT_EQ(rules.StateFlags() & (kStateCalling | kStateKitty), kStateKitty);

    // Burying needs cards the banker holds.
    std::int32_t buried[kMaxKitty];
    FillMinusOne(buried, kMaxKitty);
    std::int32_t hand[kListSize];
    rules.HandOfChair(banker, hand, kListSize);
    std::int32_t foreign[kListSize];
    rules.HandOfChair((banker + 1) % 4, foreign, kListSize);
    std::copy_n(foreign, 4, buried);
    EXPECT_EQ(rules.BuryKitty(buried), 0);
    std::copy_n(hand, 4, buried);
    // Buries the cards and moves on to play. The refused attempt took nothing from the hand, or
    // the count below would not be 12.
    EXPECT_EQ(rules.FinishKitty(buried), 1);
    EXPECT_EQ(rules.CardsHeld(banker), 12);
    EXPECT_EQ(rules.StatusOfCard(hand[0]), kBuried);
    EXPECT_EQ(rules.StateFlags() & (kStateKitty | kStatePlaying), kStatePlaying);
}

TEST(CTrickLogic, LevelChanges)
{
    CTrickLogic rules(StandardParams());
    std::vector<std::uint8_t> record(1028, 0);
    // Writes the points as four bytes, lowest first, at their place in the record: 125 becomes
    // 0x7D, 0, 0, 0.
    auto setPoints = [&](int a) {
        for (int i = 0; i < 4; ++i)
            record[kResultAttackersPoints + i] = static_cast<std::uint8_t>(a >> (8 * i));
    };
    struct Case {
        int points, change, attackersWon;
    };
    // The attackers win from 80 points. The change is the distance to 80: 80 - 30 = 50 and 125 -
    // 80 = 45. With no points at all it is one more, 81.
    for (const Case& c : {Case{0, 81, 0}, Case{30, 50, 0}, Case{80, 0, 1}, Case{125, 45, 1}}) {
        SCOPED_TRACE(c.points);
        setPoints(c.points);
        int won = 0;
        EXPECT_EQ(rules.GetLevelChange(record, 0, won), c.change);
        EXPECT_EQ(won, c.attackersWon);
    }
    int wraps = 0;
    rules.InitLevels();
    EXPECT_EQ(rules.AdvanceLevel(0, 20, wraps), 1) << "option 0x4000 stops at the wrap";
    EXPECT_EQ(wraps, 1);
    RulesParams params = StandardParams();
    params.ruleOptions = 0;
    CTrickLogic plain(params);
    plain.InitLevels();
    // The count starts at 0 again so that it shows this call alone. From level 1, twelve steps
    // reach 13, the thirteenth wraps to 1 and seven more give 8.
    wraps = 0;
    EXPECT_EQ(plain.AdvanceLevel(0, 20, wraps), 8) << "13 wraps to 1 and goes on";
    EXPECT_EQ(wraps, 1);
    EXPECT_EQ(rules.MakeCard(3, 13), 51);
}
