/*
 * Checks how CCardRules classifies, compares and judges plays. The table-driven tests turn face
 * values into card ids with small suit helpers and compare the engine's answer with a fixed
 * result, without dealing. The oracle test deals to four seated players, works out legality and
 * the trick winner from suit and rank alone, then plays the same trick through RecordPlay and
 * AdvanceTurn. The last test feeds mixed valid and out-of-range numbers to the entry points. Both
 * random tests seed the generator first, so a failing round can be repeated.
 */
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "RulesFixture.h"
#include "platform/core/Random.h"

using namespace rules;

namespace
{

// The client's 13-entry hand list, padded with -1.
struct Hand13 {
    std::int32_t ids[13];
    // Takes at most 13 ids, as the copy has no bound of its own. A -1 inside the list keeps its
    // place, which lets a case leave gaps.
    Hand13(std::initializer_list<int> cards)
    {
        std::fill_n(ids, 13, -1);
        std::copy(cards.begin(), cards.end(), ids);
    }
};

constexpr int kTrump = -1; // what the client passes from its game state
constexpr int kLevel = 0;
// Ids run in blocks of 13 from the two upwards: diamonds 0-12, clubs 13-25, hearts 26-38, spades
// 39-51. H(14) is 26 + 14 - 2 = 38, the ace of hearts.
constexpr int H(int rank)
{
    return 26 + rank - 2;
} // hearts by face value, 2..14
constexpr int S(int rank)
{
    return 39 + rank - 2;
}
constexpr int D(int rank)
{
    return rank - 2;
}
constexpr int C(int rank)
{
    return 13 + rank - 2;
}

} // namespace

TEST(PlayRules, PlayTypes)
{
    struct Case {
        const char* name;
        Hand13 cards;
        int type;
        // Differs from type just for the mixed-suit pair: PlayTypeChecked accepts a throw of one
        // suit and answers kPlayNone for two.
        int checked;
    };
    const Case cases[] = {
        {"empty", {}, kPlayNone, kPlayNone},
        {"single", {S(12)}, kPlaySingle, kPlaySingle},
        {"single not first", {-1, -1, D(5)}, kPlaySingle, kPlaySingle},
        {"two suits", {H(5), S(5)}, kPlayThrow, kPlayNone},
        {"two hearts", {H(5), H(9)}, kPlayThrow, kPlayThrow},
        {"three clubs", {C(2), C(3), C(4)}, kPlayThrow, kPlayThrow},
    };
    CCardRules rules;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rules.PlayType(c.cards.ids, 13, kTrump, kLevel), c.type);
        EXPECT_EQ(rules.PlayTypeChecked(c.cards.ids, 13, kTrump, kLevel), c.checked);
    }
}

TEST(PlayRules, LegalFollows)
{
    struct Case {
        const char* name;
        Hand13 hand;
        // Selected cards keep the slots they have in the hand, with -1 for the cards left alone.
        Hand13 selection;
        // Passed apart from the list, so the two can disagree; a list of two cards with a count of
        // one is refused.
        int selectionCount;
        int ledCount;
        // A hand with fewer suit cards than were led must give up all of them: with one heart
        // against two, H(4) and S(3) pass, S(3) and C(10) do not.
        int legal;
    };
    // Hearts led.
    const Case cases[] = {
        {"off suit while holding hearts", {H(4), S(3), H(10)}, {-1, S(3)}, 1, 1, 0},
        {"first heart", {H(4), S(3), H(10)}, {H(4)}, 1, 1, 1},
        {"second heart", {H(4), S(3), H(10)}, {-1, -1, H(10)}, 1, 1, 1},
        {"no heart: anything", {D(4), S(3), C(10)}, {-1, -1, C(10)}, 1, 1, 1},
        {"two cards against one", {H(4), S(3), H(10)}, {H(4), -1, H(10)}, 2, 1, 0},
        {"count says one, list holds two", {H(4), S(3), H(10)}, {H(4), -1, H(10)}, 1, 1, 0},
        {"two hearts against two", {H(4), S(3), H(10)}, {H(4), -1, H(10)}, 2, 2, 1},
        {"short of the suit: all of it", {H(4), S(3), C(10)}, {H(4), S(3)}, 2, 2, 1},
        {"short of the suit: one missing", {H(4), S(3), C(10)}, {-1, S(3), C(10)}, 2, 2, 0},
    };
    CCardRules rules;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rules.IsLegalFollow(c.hand.ids, 13, c.selection.ids, c.selectionCount, 2,
                                      c.ledCount, nullptr, kTrump, kLevel),
                  c.legal);
    }
}

TEST(PlayRules, PickFollowKeepsSpecialCardsBack)
{
    struct Case {
        const char* name;
        Hand13 hand;
        int ledSuit;
        int n;
        // Order matters: suit cards come in hand order, then cards of other suits. With two hearts
        // led, {D(3), H(5), D(4)} gives H(5), then D(3).
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"queen kept back", {kQueenOfSpades, S(13)}, 3, 1, {S(13)}},
        {"queen the only spade", {H(3), kQueenOfSpades}, 3, 1, {kQueenOfSpades}},
        {"no spade: first card", {H(3), D(9)}, 3, 1, {H(3)}},
        {"ace of hearts last", {kAceOfHearts, H(7), H(2)}, 2, 2, {H(7), H(2)}},
        {"two of three clubs, ten of clubs last", {kTenOfClubs, C(3), C(4)}, 1, 2, {C(3), C(4)}},
        {"short: suit then others", {D(3), H(5), D(4)}, 2, 2, {H(5), D(3)}},
    };
    CCardRules rules;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left uninitialised, so the tail check below holds only if PickFollowCards itself writes
        // -1 to the unused slots.
        std::int32_t out[13];
        EXPECT_EQ(
            rules.PickFollowCards(c.hand.ids, 13, out, c.ledSuit, c.n, nullptr, kTrump, kLevel), 1);
        // Picks must be packed at the front: a gap would pull a -1 into got and fail the
        // comparison.
        std::vector<int> got(out, out + CountNonNegative(out, 13));
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(std::all_of(out + got.size(), out + 13, [](int v) { return v == -1; }));
    }
}

TEST(PlayRules, EffectiveSuitIsThePlainSuit)
{
    CCardRules rules;
    for (int id = 0; id < 52; ++id)
        ASSERT_EQ(rules.EffectiveSuit(id, 3, 13), CardSuit(id));
    EXPECT_EQ(rules.EffectiveSuit(-1, kTrump, kLevel), -1);
}

TEST(PlayRules, ComparatorsOfPlainCards)
{
    CCardRules rules;
    EXPECT_EQ(rules.CompareCards(S(14), S(13), kTrump, kLevel), 1);
    // Face value does not decide between suits: the three of diamonds is higher than the two of
    // spades and still compares as lower.
    EXPECT_EQ(rules.CompareCards(D(3), S(2), kTrump, kLevel), -1);
    EXPECT_EQ(rules.CompareCards(D(3), D(3), kTrump, kLevel), 0);
    EXPECT_EQ(rules.CompareCardIds(D(3), S(14), 1, 0, kTrump, kLevel), 1) << "first wins";
    EXPECT_EQ(rules.CompareCardIds(-1, S(14), 1, 0, kTrump, kLevel), kNotComparable);
    EXPECT_EQ(rules.CompareFaces(70, 3, 0, 0, kTrump, kLevel), kNotComparable);
    std::int32_t a[kListSize] = {}, b[kListSize] = {};
    a[1] = 1;
    EXPECT_EQ(rules.ComparePlayFaces(a, kPlayThrow, b, kPlaySingle, kTrump, kLevel),
              kNotComparable);
}

// Oracle: on random deals, a one-card follow is legal exactly when it follows suit or the hand
// has none of the led suit, and the trick goes to the highest card of the led suit.
TEST(PlayRules, AgreesWithFollowSuitAndHighestCardOracle)
{
    plat::SeedRandom(99);
    for (int deal = 0; deal < 200; ++deal) {
        CCardRules rules;
        SeatFourPlayers(rules);
        int chair = -1;
        ASSERT_EQ(rules.StartGame(chair, OpenStart()), START_OK);
        std::int32_t hands[4][kListSize];
        for (int c = 0; c < 4; ++c)
            rules.HandOfChair(c, hands[c], kListSize);
        // Chair 0 leads here, whatever chair StartGame reported.
        const int lead = hands[0][RandomBelow(13)];
        const int ledSuit = CardSuit(lead);
        // The lead wins until a higher card of its own suit turns up; an off-suit ace never
        // replaces it.
        int best = 0;
        int bestCard = lead;
        for (int c = 1; c < 4; ++c) {
            const bool hasSuit = std::any_of(hands[c], hands[c] + 13,
                                             [&](int id) { return CardSuit(id) == ledSuit; });
            int chosen = -1;
            for (int i = 0; i < 13; ++i) {
                std::int32_t sel[kListSize];
                FillMinusOne(sel, kListSize);
                sel[i] = hands[c][i];
                const int expected = !hasSuit || CardSuit(hands[c][i]) == ledSuit;
                ASSERT_EQ(rules.IsLegalFollow(hands[c], kListSize, sel, 1, ledSuit, 1, nullptr,
                                              kTrump, kLevel),
                          expected);
                // The first legal card is taken at once and each later one replaces it with even
                // odds. One is always found: a hand with the led suit has a legal suited card, and
                // in a hand without it all 13 are legal.
                if (expected && (chosen < 0 || RandomBelow(2)))
                    chosen = hands[c][i];
            }
            // Overwrites a card of the hand, so it must come after the legality checks of this
            // chair.
            hands[c][0] = chosen; // remember the follow in slot 0
            if (CardSuit(chosen) == ledSuit && CardRank(chosen) > CardRank(bestCard)) {
                best = c;
                bestCard = chosen;
            }
        }
        // Play the trick through the engine: chair order 0, 3, 2, 1.
        std::int32_t play[kListSize];
        for (int k = 0; k < 4; ++k) {
            const int c = k == 0 ? 0 : 4 - k;
            FillMinusOne(play, kListSize);
            play[0] = c == 0 ? lead : hands[c][0];
            rules.RecordPlay(c, play, kPlaySingle);
            // The winner is read after the fourth play but before AdvanceTurn, so the check does
            // not depend on what the turn change does to the finished trick.
            if (k == 3) {
                EXPECT_EQ(rules.TrickChair(rules.WinnerIndex()), best);
            }
            rules.AdvanceTurn();
        }
    }
}

// Lists from requests and the client's own state can hold anything: every entry point answers
// with a plain result and never reads or writes outside its arrays (the sanitizer build checks).
TEST(PlayRules, GarbageListsGiveNeutralResults)
{
    constexpr int kJunk[] = {-1, -5, 0, 13, 38, 49, 51, 52, 53, 63, 64, 1000, INT32_MAX, INT32_MIN};
    plat::SeedRandom(3);
    CCardRules rules;
    SeatFourPlayers(rules);
    int chair = -1;
    ASSERT_EQ(rules.StartGame(chair, OpenStart()), START_OK);
    auto junk = [&] { return kJunk[RandomBelow(static_cast<int>(std::size(kJunk)))]; };
    for (int round = 0; round < 500; ++round) {
        std::int32_t a[kListSize], b[kListSize], out[kListSize];
        for (int i = 0; i < kListSize; ++i) {
            a[i] = junk();
            b[i] = junk();
        }
        const int count = junk();
        const int suit = junk();
        rules.PlayType(a, count, -1, 0);
        rules.PlayTypeChecked(a, count, -1, 0);
        rules.IsLegalFollow(a, count, b, count, suit, count, b, -1, 0);
        rules.PickFollowCards(a, count, out, suit, count, b, -1, 0);
        rules.EffectiveSuit(junk(), -1, 0);
        rules.CompareCards(junk(), junk(), -1, 0);
        rules.NumberOfSuits(a, count, -1, 0);
        // The remainder keeps its sign, so c covers the four seated chairs and numbers on both
        // sides of them; INT32_MIN gives -8.
        const int c = junk() % 10;
        // The one result asserted in this loop; the other calls just have to return.
        EXPECT_NE(rules.CheckPlay(c, a, count, 0, out), 1) << "cards the chair does not hold";
        std::int32_t type = 0, n = 0;
        rules.MakeAutoPlay(c, out, type, n);
        rules.ChairHoldsList(c, a);
        rules.FaceCountsOfList(a, kListSize, out);
    }
}
