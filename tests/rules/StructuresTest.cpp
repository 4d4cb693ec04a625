/*
 * Checks how the trick rules classify, order, take apart and match groups of cards, first for two
 * packs with hearts and sevens as trumps, then for the one-pack game. Card and List write hands as
 * ids, which are counted into per-face arrays addressed through Face; the rules work on either
 * form. Checks of whether a throw stands deal with Give and pass a snapshot from HandsOf, because
 * a throw is judged against the cards held. The trick played out near the end relies on checking,
 * removing, recording and advancing in that order.
 */
#include <algorithm>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "RulesFixture.h"

using namespace rules;

namespace
{

using Counts = std::array<std::int32_t, kListSize>;

// A generic two-pack table with trumps: pair and triple tractors from two groups up, throws
// checked structure by structure.
class TwoPackRules : public CTrickLogic
{
public:
    // Static so that a test can take these parameters, change one and build its own rules, as the
    // structured-follow test does. The options are assigned, not added, so whatever StandardParams
    // sets there is dropped. cardCount has to agree with the 26 ids per suit that SuitOf divides
    // by.
    static RulesParams Params()
    {
        RulesParams p = StandardParams();
        p.cardCount = 104;
        p.packs = 2;
        p.ruleOptions = kOptThrowAllowed;
        p.minGroups[2] = 2;
        p.minGroups[3] = 2;
        return p;
    }
    explicit TwoPackRules(const RulesParams& params = Params())
        : CTrickLogic(params)
    {
    }
    // Both packs of a suit share one block of 26 ids, so the two copies of a card are 13 apart.
    // The fives of spades are 81 and 94: both give suit 3 and rank 4.
    int SuitOf(int id) const override { return id / 26; }
    int RankOf(int id) const override { return id % 13 + 1; }
};

constexpr int kSpades = 3;
constexpr int kHearts = 2;
constexpr int kTrumpHearts = kHearts;
// The level is a rank as RankOf counts it, with the two as 1, and not a face value: Card(kSpades,
// 7) is 83, and 83 % 13 + 1 is 6.
constexpr int kLevelSeven = 6; // the sevens are trump

// Card of a suit by face value 2..14, from the first or second pack.
int Card(int suit, int face, int pack = 0)
{
    return suit * 26 + pack * 13 + face - 2;
}

std::array<std::int32_t, kListSize> List(std::initializer_list<int> ids)
{
    std::array<std::int32_t, kListSize> list;
    // Unused slots hold -1 because 0 is a real card id. The copy below has no bounds check, so at
    // most kListSize ids may be passed.
    list.fill(-1);
    std::copy(ids.begin(), ids.end(), list.begin());
    return list;
}

// Hands the cards to a chair as a deal would; the deck holds every card of `deckSize`.
void Give(CCardLogic& rules, int chair, std::initializer_list<int> ids, int deckSize)
{
    // The deck is built while it is still empty, so deckSize has no effect on later calls for the
    // same rules object. Ids must lie below the size given first.
    if (rules.Deck().empty()) {
        std::vector<std::int32_t> all(static_cast<std::size_t>(deckSize));
        for (int i = 0; i < deckSize; ++i)
            all[static_cast<std::size_t>(i)] = i;
        rules.BuildDeck(all.data(), deckSize);
    }
    for (int id : ids) {
        // Status, owner and face count describe the same card and must be set together, since
        // HandsOf reads the counts alone. An id given twice would be counted as two cards.
        rules.SetStatusOfCard(id, kHeld);
        rules.SetOwnerOfCard(id, chair);
        rules.IncFaceCountOfCard(chair, id);
    }
}

// Copies the counts, so a snapshot taken before further cards are dealt or played keeps the old
// hands.
CTrickLogic::HandCounts HandsOf(const CCardLogic& rules)
{
    CTrickLogic::HandCounts hands{};
    for (int c = 0; c < 4; ++c)
        std::copy_n(rules.FaceCountsOf(c), kListSize, hands[static_cast<std::size_t>(c)].begin());
    return hands;
}

// Index into a face count array: 14 slots per suit with the rank as offset, which leaves slot 0 of
// a suit free. Face(kSpades, 9) is 3 * 14 + 8 = 50, and both nines of spades count there.
int Face(int suit, int face)
{
    return suit * 14 + face - 1;
}

// Google Test builds a new fixture object for each test, so cards dealt into m_rules by one test
// can't reach the next.
class StructuresTest : public ::testing::Test
{
protected:
    Counts CountsOf(std::initializer_list<int> ids)
    {
        Counts counts{};
        auto list = List(ids);
        m_rules.FaceCountsOfList(list.data(), kListSize, counts.data());
        return counts;
    }
    int Type(std::initializer_list<int> ids)
    {
        auto list = List(ids);
        return m_rules.PlayType(list.data(), kListSize, kTrumpHearts, kLevelSeven);
    }

    TwoPackRules m_rules;
};

} // namespace

// The level rank is taken out of the plain suits, so sixes and eights of spades are neighbours and
// form a tractor, while fives and nines don't. An off-suit seven counts as trump, which is why the
// heart aces and the sevens of suit 1 aren't treated as two suits.
TEST_F(StructuresTest, PlayTypesOfTwoPacks)
{
    const int S = kSpades;
    struct Case {
        const char* name;
        int type;
        int expected;
    };
    const Case cases[] = {
        {"pair", Type({Card(S, 9), Card(S, 9, 1)}), kPlayPair},
        {"two different faces", Type({Card(S, 9), Card(S, 10)}), kPlayThrow},
        {"tractor", Type({Card(S, 5), Card(S, 5, 1), Card(S, 6), Card(S, 6, 1)}), kPlayPairTractor},
        {"gap", Type({Card(S, 5), Card(S, 5, 1), Card(S, 9), Card(S, 9, 1)}), kPlayThrow},
        {"across the level rank", Type({Card(S, 6), Card(S, 6, 1), Card(S, 8), Card(S, 8, 1)}),
         kPlayPairTractor},
        {"two suits", Type({Card(S, 5), Card(S, 5, 1), Card(1, 6), Card(1, 6, 1)}), kPlayThrow},
        {"trump suit pair beside level pair",
         Type({Card(kHearts, 14), Card(kHearts, 14, 1), Card(1, 7), Card(1, 7, 1)}),
         kPlayPairTractor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.type, c.expected);
    }
}

// A result of 1 means the first face stands, -1 that it loses and 0 that both are the same. Index
// order isn't strength: the two of hearts is 29 and the ace of spades 55, yet the trump wins. The
// firstWins argument settles plain faces of different suits; off-suit sevens let the first stand
// even with it at 0.
TEST_F(StructuresTest, FaceOrderWithTrumps)
{
    const int t = kTrumpHearts, l = kLevelSeven;
    struct Case {
        const char* name;
        int a, b, firstWins, expected;
    };
    const Case cases[] = {
        {"trump beats plain ace", Face(kHearts, 2), Face(kSpades, 14), 0, 1},
        {"level card beats trump ace", Face(0, 7), Face(kHearts, 14), 0, 1},
        {"trump-suit level card beats other level card", Face(kHearts, 7), Face(0, 7), 0, 1},
        {"two off-suit level cards: first stands", Face(0, 7), Face(1, 7), 0, 1},
        {"plain suits apart, first wins", Face(0, 3), Face(kSpades, 14), 1, 1},
        {"plain suits apart, by suit", Face(0, 3), Face(kSpades, 14), 0, -1},
        {"equal trumps, first wins", Face(kHearts, 9), Face(kHearts, 9), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_rules.CompareFaces(c.a, c.b, c.firstWins, 0, t, l), c.expected);
    }
    // The top of the trumps runs from the heart ace through an off-suit seven to the heart seven,
    // so both of these steps are consecutive. The last check has the right ranks for a step across
    // the level, but the suits differ.
    EXPECT_EQ(m_rules.AreConsecutiveFaces(Face(kHearts, 14), Face(0, 7), 1, t, l), 1)
        << "top plain trump, then an off-suit level card";
    EXPECT_EQ(m_rules.AreConsecutiveFaces(Face(0, 7), Face(kHearts, 7), 1, t, l), 1);
    EXPECT_EQ(m_rules.AreConsecutiveFaces(Face(0, 5), Face(0, 6), 1, t, l), 1);
    EXPECT_EQ(m_rules.AreConsecutiveFaces(Face(0, 6), Face(kSpades, 8), 1, t, l), 0);
}

TEST_F(StructuresTest, TractorsAndGroupsAreTakenHighestFirst)
{
    const int S = kSpades;
    // Thirteen cards: pairs 3-4-5, 10-11 and 13, with a single queen that keeps the kings from
    // extending the jacks. The same array goes through all four calls and loses what is taken,
    // leaving 9, 3 and then 1 card.
    Counts hand = CountsOf({Card(S, 3), Card(S, 3, 1), Card(S, 4), Card(S, 4, 1), Card(S, 5),
                            Card(S, 5, 1), Card(S, 10), Card(S, 10, 1), Card(S, 11), Card(S, 11, 1),
                            Card(S, 13), Card(S, 13, 1), Card(S, 12)});
    Counts out{};
    int run = 0;
    ASSERT_EQ(
        m_rules.TakeTractor(2, 2, hand.data(), S, out.data(), 1, run, kTrumpHearts, kLevelSeven),
        1);
    EXPECT_EQ(run, 2);
    EXPECT_EQ(out[Face(S, 10)], 2);
    EXPECT_EQ(out[Face(S, 11)], 2);
    run = 0;
    ASSERT_EQ(
        m_rules.TakeTractor(2, 2, hand.data(), S, out.data(), 1, run, kTrumpHearts, kLevelSeven),
        1);
    // The length handed back is that of the whole run found, so it can exceed the two groups asked
    // for: the threes, fours and fives go together.
    EXPECT_EQ(run, 3);
    EXPECT_EQ(m_rules.TakeGroup(2, hand.data(), S, out.data(), 1, kTrumpHearts, kLevelSeven), 1);
    EXPECT_EQ(out[Face(S, 13)], 2);
    EXPECT_EQ(m_rules.TakeGroup(2, hand.data(), S, out.data(), 1, kTrumpHearts, kLevelSeven), 0);
    EXPECT_EQ(SumInts(hand.data(), kListSize), 1) << "the lone queen is left";
}

TEST_F(StructuresTest, HintListsFileAndTakeStructures)
{
    const int S = kSpades;
    Counts hand = CountsOf({Card(S, 3), Card(S, 3, 1), Card(S, 4), Card(S, 4, 1), Card(S, 5),
                            Card(S, 5, 1), Card(S, 8), Card(S, 13), Card(S, 13, 1), Card(1, 2)});
    HintLists lists;
    // Filing puts the three linked pairs in list 3, the kings in list 1 and the eight in list 0,
    // which makes 6 + 2 + 1 cards. Four faces have two copies: three, four, five and king.
    m_rules.BuildHintLists(hand.data(), S, lists, kTrumpHearts, kLevelSeven);
    EXPECT_EQ(lists[3].size(), 1u);
    EXPECT_EQ(lists[1].size(), 1u);
    EXPECT_EQ(lists[0].size(), 1u);
    EXPECT_EQ(m_rules.HintListsTotal(lists), 9) << "the club is not filed";
    EXPECT_EQ(m_rules.HasStructure(lists, 2, 2), 1);
    EXPECT_EQ(m_rules.HasStructure(lists, 4, 2), 0);
    EXPECT_EQ(m_rules.CountFacesWithAtLeast(lists, 2), 4);

    Counts taken{};
    // Taking two pairs out of a run of three breaks the tractor up. The pair left over moves to
    // list 1 beside the kings, so 2 + 2 + 1 cards remain.
    ASSERT_EQ(m_rules.TakeStructure(lists, 2, 2, taken.data(), S, kTrumpHearts, kLevelSeven), 1);
    EXPECT_EQ(SumInts(taken.data(), kListSize), 4);
    EXPECT_EQ(lists[3].size(), 0u);
    EXPECT_EQ(lists[1].size(), 2u) << "the rest of the tractor is a pair again";
    EXPECT_EQ(m_rules.HintListsTotal(lists), 5);

    Counts wanted{};
    wanted[Face(S, 13)] = 1;
    // Cover compares counts per face, not just presence: with one of the two kings removed, a
    // demand for one still holds and a demand for two fails.
    EXPECT_EQ(m_rules.HintListsCover(lists, wanted.data()), 1);
    m_rules.RemoveFromHintLists(lists, wanted.data(), S, kTrumpHearts, kLevelSeven);
    EXPECT_EQ(m_rules.HintListsTotal(lists), 4);
    EXPECT_EQ(m_rules.HintListsCover(lists, wanted.data()), 1) << "one king is still there";
    wanted[Face(S, 13)] = 2;
    EXPECT_EQ(m_rules.HintListsCover(lists, wanted.data()), 0);
}

TEST_F(StructuresTest, ThrowCheckedStructureByStructure)
{
    const int S = kSpades;
    Give(m_rules, 0, {Card(S, 14), Card(S, 14, 1), Card(S, 12), Card(S, 3)}, 104);
    Give(m_rules, 1, {Card(S, 13), Card(S, 10), Card(S, 10, 1)}, 104);
    Give(m_rules, 2, {Card(S, 4)}, 104);
    const auto hands = HandsOf(m_rules);

    auto thrown = List({Card(S, 14), Card(S, 14, 1), Card(S, 12)});
    std::int32_t out[kListSize];
    // With the fourth argument at 0 the call gives just the verdict. With 1, a failed throw is
    // replaced by the part that must be played, so out is read only after that call.
    EXPECT_EQ(m_rules.CheckThrow(thrown.data(), 0, hands, 0, out, kTrumpHearts, kLevelSeven), 0)
        << "the king beats the queen";
    ASSERT_EQ(m_rules.CheckThrow(thrown.data(), 0, hands, 1, out, kTrumpHearts, kLevelSeven), 1);
    EXPECT_EQ(out[0], Card(S, 12)) << "forced to play the beaten queen";
    EXPECT_EQ(out[1], -1);

    auto pairOnly = List({Card(S, 14), Card(S, 14, 1), Card(S, 3)});
    EXPECT_EQ(m_rules.CheckThrow(pairOnly.data(), 0, hands, 0, out, kTrumpHearts, kLevelSeven), 0)
        << "the four beats the three";
    // A pair is measured against pairs: chair 1 holds two tens, which are lower, and its single
    // king can't answer two aces.
    auto aces = List({Card(S, 14), Card(S, 14, 1)});
    EXPECT_EQ(m_rules.CheckThrow(aces.data(), 0, hands, 0, out, kTrumpHearts, kLevelSeven), 1);
}

TEST_F(StructuresTest, AllTrumpFollowWinsAThrow)
{
    const int S = kSpades;
    auto lead = List({Card(S, 14), Card(S, 14, 1), Card(S, 13)});
    auto trumps = List({Card(kHearts, 5), Card(kHearts, 5, 1), Card(kHearts, 9)});
    auto noPair = List({Card(kHearts, 5), Card(kHearts, 6), Card(kHearts, 9)});
    auto plain = List({Card(S, 2), Card(S, 2, 1), Card(S, 3)});
    std::int32_t structure[kListSize] = {};
    int type = 0;
    // Here -1 means the follow wins and 1 that the lead stands. The lead splits into a pair and a
    // single, so three trumps win only if they contain a pair too; type and structure then
    // describe that deciding pair. Plain spades of the same shape stay below the aces.
    EXPECT_EQ(m_rules.MatchThrowFollow(kListSize, lead.data(), kPlayThrow, trumps.data(),
                                       kPlayThrow, structure, type, kTrumpHearts, kLevelSeven),
              -1);
    EXPECT_EQ(type, kPlayPair);
    EXPECT_EQ(structure[Face(kHearts, 5)], 2);
    EXPECT_EQ(m_rules.MatchThrowFollow(kListSize, lead.data(), kPlayThrow, noPair.data(),
                                       kPlayThrow, structure, type, kTrumpHearts, kLevelSeven),
              1);
    EXPECT_EQ(m_rules.MatchThrowFollow(kListSize, lead.data(), kPlayThrow, plain.data(), kPlayThrow,
                                       structure, type, kTrumpHearts, kLevelSeven),
              1);
}

// This game: one pack, every thrown card must be the highest of its suit still out.
TEST(ThrowsOfThisGame, SingleFaceCheckAndForcedLowestCard)
{
    CCardRules rules;
    const int K = 37, A = 38, nine = 33, ten = 34;
    Give(rules, 0, {K, A, nine, 2}, 52);
    Give(rules, 1, {ten, 30}, 52);
    Give(rules, 3, {26}, 52);
    const auto hands = HandsOf(rules);
    std::int32_t out[kListSize];
    auto kingAce = List({K, A});
    // The trump suit is -1, which matches no suit index, so rank within the suit decides. No other
    // chair holds anything above the king, while the ten, id 34, beats the nine, id 33.
    EXPECT_EQ(rules.CheckThrow(kingAce.data(), 0, hands, 0, out, -1, 0), 1);
    auto nineAce = List({nine, A});
    EXPECT_EQ(rules.CheckThrow(nineAce.data(), 0, hands, 0, out, -1, 0), 0);
    ASSERT_EQ(rules.CheckThrow(nineAce.data(), 0, hands, 1, out, -1, 0), 1);
    EXPECT_EQ(out[0], nine);
    EXPECT_EQ(CountNonNegative(out, kListSize), 1);

    // The thrower's own rest counts too.
    CTrickLogic::HandCounts own{};
    auto mine = List({nine, A, ten});
    // The other three hands stay at zero, so the refusal can come only from the ten that the
    // thrower keeps back.
    rules.FaceCountsOfList(mine.data(), kListSize, own[0].data());
    EXPECT_EQ(rules.CheckThrow(nineAce.data(), 0, own, 0, out, -1, 0), 0);
    auto mixed = List({nine, 2});
    EXPECT_EQ(rules.CheckThrow(mixed.data(), 0, hands, 0, out, -1, 0), 0) << "two suits";
}

// Several cards of one suit may lead when none of them can be beaten; each chair then plays as
// many cards, following suit as far as it can, and the throw takes the trick.
TEST(ThrowsOfThisGame, StandingThrowTakesTheTrick)
{
    PlainTrickRules rules;
    const int K = 37, A = 38, nine = 33, ten = 34;
    Give(rules, 0, {K, A, nine, 14}, 52);
    Give(rules, 3, {26, 27, 0}, 52);
    Give(rules, 2, {30, 5, 6}, 52);
    Give(rules, 1, {ten, 40, 41}, 52);
    rules.SetCurrentChair(0);
    rules.EnterPlayPhase();

    std::int32_t out[kListSize];
    auto nineAce = List({nine, A});
    // A throw that fails gives -1, apart from the 0 for an illegal follow, and names the card to
    // play instead. Nothing has been played yet, so chair 0 can still lead king and ace below.
    EXPECT_EQ(rules.CheckPlay(0, nineAce.data(), 2, 0, out), -1) << "the ten is still out";
    EXPECT_EQ(out[0], nine);
    EXPECT_EQ(out[1], -1);

    struct Play {
        int chair;
        std::array<std::int32_t, kListSize> cards;
        int legal;
    };
    // Turns run 0, 3, 2, 1. An illegal row is skipped without removing cards or advancing, so the
    // next row must be for the same chair.
    const Play plays[] = {
        {0, List({K, A}), 1},    {3, List({26, 27}), 1}, {2, List({5, 6}), 0}, // holds a heart
        {2, List({30, 5}), 1},   {1, List({40, 41}), 0}, // holds the ten of hearts
        {1, List({ten, 40}), 1},
    };
    for (const Play& p : plays) {
        SCOPED_TRACE(p.chair);
        ASSERT_EQ(rules.GetCurrentChair(), p.chair);
        ASSERT_EQ(rules.CheckPlay(p.chair, p.cards.data(), 2, 0, out), p.legal);
        if (!p.legal)
            continue;
        const int type = rules.PlayType(p.cards.data(), kListSize, -1, 0);
        EXPECT_EQ(type, kPlayThrow);
        rules.RemovePlayedCards(p.chair, p.cards.data());
        rules.RecordPlay(p.chair, p.cards.data(), type);
        // The winner is read once the fourth play is recorded and before the turn advances.
        if (p.chair == 1) {
            EXPECT_EQ(rules.WinnerIndex(), 0);
        }
        rules.AdvanceTurn();
    }
    EXPECT_EQ(rules.GetCurrentChair(), 0) << "the thrower leads again";
}

TEST_F(StructuresTest, StructuredFollowMatchesTheLeadsTractor)
{
    const int S = kSpades;
    // Starts from the fixture's parameters and adds one bit, so throws stay allowed.
    RulesParams params = TwoPackRules::Params();
    params.ruleOptions |= kOptStructuredFollow;
    TwoPackRules rules(params);

    auto lead = List({Card(S, 5), Card(S, 5, 1), Card(S, 6), Card(S, 6, 1)});
    auto hand = List({Card(S, 9), Card(S, 9, 1), Card(S, 10), Card(S, 10, 1), Card(S, 3),
                      Card(S, 12), Card(1, 4)});
    auto tractor = List({Card(S, 9), Card(S, 9, 1), Card(S, 10), Card(S, 10, 1)});
    auto broken = List({Card(S, 9), Card(S, 9, 1), Card(S, 3), Card(S, 12)});
    const int t = kTrumpHearts, l = kLevelSeven;
    EXPECT_EQ(
        rules.IsLegalFollow(hand.data(), kListSize, tractor.data(), 4, S, 4, lead.data(), t, l), 1);
    EXPECT_EQ(
        rules.IsLegalFollow(hand.data(), kListSize, broken.data(), 4, S, 4, lead.data(), t, l), 0)
        << "a tractor is held, so it must answer the tractor";

    std::int32_t out[kListSize];
    rules.PickFollowCards(hand.data(), kListSize, out, S, 4, lead.data(), t, l);
    // The order of the picked cards isn't part of the rule, so both sides are sorted. The sort
    // stops at four cards, as a full one would bring the -1 fillers to the front.
    std::sort(out, out + 4);
    auto sorted = tractor;
    std::sort(sorted.begin(), sorted.begin() + 4);
    EXPECT_TRUE(std::equal(out, out + 4, sorted.begin()));
    EXPECT_EQ(out[4], -1);

    // Without a tractor in hand, pairs answer first.
    auto pairs = List({Card(S, 9), Card(S, 9, 1), Card(S, 12), Card(S, 12, 1), Card(S, 3)});
    // Nines and queens aren't neighbours, so no tractor is owed. The lead still has two pairs and
    // the hand holds two, so answering with one pair and two singles is refused.
    auto pairAndSingles = List({Card(S, 9), Card(S, 9, 1), Card(S, 12), Card(S, 3)});
    auto twoPairs = List({Card(S, 9), Card(S, 9, 1), Card(S, 12), Card(S, 12, 1)});
    EXPECT_EQ(
        rules.IsLegalFollow(pairs.data(), kListSize, twoPairs.data(), 4, S, 4, lead.data(), t, l),
        1);
    EXPECT_EQ(rules.IsLegalFollow(pairs.data(), kListSize, pairAndSingles.data(), 4, S, 4,
                                  lead.data(), t, l),
              0);
}
