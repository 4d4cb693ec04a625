/*
 * Tests where cards lie on an 800 x 600 table and how the thirteen slots of a hand behave. The
 * free functions turn a card into a picture and a view position into a rectangle; the model keeps
 * slots with a card, a place and visible and raised states, which the tests set and read back. A
 * hand of n cards is centred from slot (13 - n) / 2, and most expected slots and pixels follow
 * from that and from a card of 71 x 96.
 */
#include "client/CardAreaModel.h"

#include <gtest/gtest.h>

#include "rules/CardRules.h"
#include "tests/client/CardLists.h"

namespace
{

using cardtest::List;

using client::CardAreaModel;
using client::CardList;

constexpr int kW = 800;
constexpr int kH = 600;
constexpr int kT = 24;

// A table of 800 x 600 seen from chair 0, hands laid out.
struct Table : ::testing::Test {
    Table()
    {
        area.SetSeat({0, false, 0});
        area.SetViewSize(kW, kH);
        area.ResetHands();
        area.ResetPlayedAreas();
        area.LayoutDeck();
    }
    CardAreaModel area;
};

TEST(CardImages, IndexAndRemappedHearts)
{
    // Within a suit the picture is the id less one, and the suit's first card takes the last
    // place: 27 gives 26, but 26 gives 38. Under the remap hearts move up by one instead, and the
    // king (37) and ace (38) use pictures 52 and 53.
    const struct {
        int card, index, remapped;
    } cases[] = {
        {0, 12, 12},  {1, 0, 0},    {51, 50, 50}, {9, 8, 8},    {53, 53, 53},
        {52, 52, 52}, {-1, 0, 0},   {26, 38, 27}, {27, 26, 28}, {36, 35, 37},
        {37, 36, 52}, {38, 37, 53}, {25, 24, 24}, {39, 51, 51},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        EXPECT_EQ(c.index, client::CardImageIndex(c.card));
        // Without the remap option the drawn picture must equal the plain one.
        EXPECT_EQ(c.index, client::DrawnImageIndex(c.card, 0));
        EXPECT_EQ(c.remapped, client::DrawnImageIndex(c.card, client::kRoomHeartsRemap));
    }
    // Under the remap a heart of rank r (0 = two) shows picture 27 + r up to the queen.
    for (int r = 0; r <= 10; ++r)
        EXPECT_EQ(27 + r, client::DrawnImageIndex(26 + r, client::kRoomHeartsRemap));
}

TEST(CardLayout, RectanglesAtOneSize)
{
    RECT r;
    const struct {
        int v;
        RECT hand, played;
    } seats[] = {
        {0, {kT, 243, kT + 68, 317}, {kT + 78, 232, kT + 317, 328}},
        {1, {363, kT, 437, kT + 68}, {281, kT + 78, 520, kT + 174}},
        {2, {kW - kT - 68, 243, kW - kT, 317}, {kW - kT - 317, 232, kW - kT - 78, 328}},
        {3, {275, kH - kT - 110, 526, kH - kT}, {281, kH - kT - 218, 520, kH - kT - 122}},
    };
    for (const auto& s : seats) {
        SCOPED_TRACE(s.v);
        client::GetHandRect(s.v, kW, kH, r);
        EXPECT_EQ(s.hand, r);
        client::GetPlayedAreaRect(s.v, kW, kH, r);
        EXPECT_EQ(s.played, r);
        // Thirteen played cards 14 px apart: 12 * 14 + 71 = 239 in each seat.
        EXPECT_EQ(239, r.Width());
    }
    EXPECT_EQ((RECT{316, 232, 485, 328}), client::GetKittyRect(kW, kH));
    EXPECT_EQ((RECT{346, 234, 454, 327}), client::GetDeckRect(kW, kH));
    // A view outside 0 to 3 leaves the caller's rectangle as it was.
    r = RECT{1, 2, 3, 4};
    client::GetHandRect(4, kW, kH, r);
    client::GetPlayedAreaRect(-1, kW, kH, r);
    EXPECT_EQ((RECT{1, 2, 3, 4}), r);
}

TEST_F(Table, CentredHandsStartWhereTheirCountPutsThem)
{
    const struct {
        int n, first;
    } cases[] = {{0, -1}, {1, 6}, {12, 0}, {13, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        CardList cards = List({});
        for (int i = 0; i < c.n; ++i)
            cards[i] = 51 - i;
        area.SetHandCentred(3, c.n, cards);
        EXPECT_EQ(c.first, area.FirstVisibleSlot(3));
        EXPECT_EQ(c.n, area.CountHandCards(3));
    }
    // A 13-card own hand spans 251 px; lowered cards start 96 px above the bottom margin.
    CardList all = List({});
    for (int i = 0; i < 13; ++i)
        all[i] = i;
    area.SetHandCentred(3, 13, all);
    RECT r;
    ASSERT_TRUE(area.GetHandCardsRect(3, r));
    EXPECT_EQ((RECT{kW / 2 - 125, kH - kT - 96, kW / 2 + 126, kH - kT}), r);
    // Raising one card is enough to lift the rectangle's top by 14 px, since it covers all the
    // hand's cards.
    area.SelectCard(3, 4, 1);
    area.GetHandCardsRect(3, r);
    EXPECT_EQ(kH - kT - 110, r.top);
}

// SetHandCards fills slots that are already visible and shows no new ones, so on an empty hand it
// changes nothing.
TEST_F(Table, SetHandCardsNeedsAVisibleSlotAndKeepsVisibility)
{
    const auto before = area.Hand(3);
    area.SetHandCards(3, List({5, 6}));
    EXPECT_EQ(before, area.Hand(3));
    area.SetHandCentred(3, 3, List({1, 2, 3}));
    // Three centred cards occupy slots 5 to 7. The -1 in the list is skipped, 40 to 42 fill those
    // slots, and 43 and 44 find no place.
    area.SetHandCards(3, List({-1, 40, 41, 42, 43, 44}));
    CardList got;
    EXPECT_EQ(3, area.GetHandCards(3, got));
    EXPECT_EQ(List({-1, -1, -1, -1, -1, 40, 41, 42}), got);
}

TEST_F(Table, PlayedCardsStartAtTheCentreOrTheEdge)
{
    for (int v = 0; v < 4; ++v) {
        area.SetPlayedCards(v, 1, List({7}));
        SCOPED_TRACE(v);
        // The top and own seats centre a single card at slot 6, while the side seats begin at slot
        // 0.
        const int want = v == 1 || v == 3 ? 6 : 0;
        EXPECT_EQ(7, area.Played(v)[want].card);
        EXPECT_EQ(1, area.CountPlayedCards(v));
    }
    EXPECT_TRUE(area.IsTrickComplete());
    // View 2 starts from its right edge: 12 * 14 = 168, and 168 + 71 gives the full width of 239.
    EXPECT_EQ(168, area.Played(2)[0].x);
    area.ClearPlayedCards(0);
    EXPECT_FALSE(area.IsTrickComplete());
}

TEST_F(Table, HitTestPrefersTheCardOnTop)
{
    CardList all = List({});
    for (int i = 0; i < 13; ++i)
        all[i] = 51 - i;
    area.SetHandCentred(3, 13, all);
    // Slot i covers x 15i..15i+70; at x = 20 slots 0 and 1 overlap.
    EXPECT_EQ(1, area.HitTestHand({20, 50}));
    EXPECT_EQ(12, area.HitTestHand({250, 50}));
    EXPECT_EQ(-1, area.HitTestHand({251, 50}));
    EXPECT_EQ(-1, area.HitTestHand({5, 5})); // above a lowered card
    // Raised, slot 12 covers y 0 to 95 and x 180 to 250, while lowered cards cover y 14 to 109. At
    // y = 100 the raised card is therefore missed, and slot 11 answers up to x = 235.
    area.SelectCard(3, 12, 1);
    EXPECT_EQ(12, area.HitTestHand({200, 5}));   // the raised card's top strip
    EXPECT_EQ(11, area.HitTestHand({200, 100})); // below it the next lower card
    EXPECT_EQ(-1, area.HitTestHand({245, 100})); // only the raised card reaches there, above
}

TEST_F(Table, SelectionHelpers)
{
    // Both cards are special, so no plain one exists and the last card is selected after all.
    area.SetHandCentred(3, 2, List({49, 9}));
    area.SelectLastPlainCard(3);
    EXPECT_EQ(List({9}), [&] {
        CardList s;
        area.GetSelectedCards(3, s);
        return s;
    }());
    // The jack of diamonds at the end is special, so the choice moves back to the two of clubs.
    area.SetHandCentred(3, 3, List({40, 13, 9}));
    area.SelectLastPlainCard(3);
    CardList s;
    EXPECT_EQ(1, area.GetSelectedCards(3, s));
    EXPECT_EQ(13, s[0]);
    // A card that is not in the hand still clears the earlier selection, and all slots go back to
    // the lowered height.
    area.SelectCardIfHeld(3, 50);
    EXPECT_EQ(0, area.CountSelected(3));
    for (const auto& slot : area.Hand(3))
        EXPECT_EQ(client::kOwnLoweredY, slot.y);
    area.SelectCards(3, List({40, 9}));
    EXPECT_EQ(2, area.GetSelectedCards(3, s));
    EXPECT_EQ(1, area.GetUnselectedCards(3, s));
    EXPECT_EQ(13, s[0]);
    area.SelectLastCard(3);
    EXPECT_EQ(1, area.GetSelectedCards(3, s));
    EXPECT_EQ(9, s[0]);
}

TEST_F(Table, SortAndRemainders)
{
    area.SetHandCentred(3, 4, List({13, 51, 9, 26}));
    // Four cards start at slot 4, so this raises the 13. Sorting moves the cards and not the
    // raised state, which leaves 51 selected afterwards.
    area.SelectCard(3, area.FirstVisibleSlot(3), 1);
    area.SortHand(3);
    CardList h;
    area.GetHandCards(3, h);
    EXPECT_EQ(List({-1, -1, -1, -1, 51, 26, 13, 9}), h);
    EXPECT_EQ(1, area.IsSelected(3, 4)); // the selection stays with the slot
    CardList rest;
    EXPECT_EQ(2, area.GetRemainingCards(3, rest, List({51, 9})));
    EXPECT_EQ(List({26, 13}), rest);
    // Another player's cards are unknown and stand as 0, so they cannot be matched by id. The
    // number of played cards is taken off instead: 4 - 1 = 3, and five from four gives none.
    area.SetHandCentred(1, 4, List({0, 0, 0, 0}));
    EXPECT_EQ(3, area.GetHiddenRemainder(1, rest, List({8})));
    EXPECT_EQ(List({0, 0, 0}), rest);
    EXPECT_EQ(0, area.GetHiddenRemainder(1, rest, List({1, 2, 3, 4, 5})));
    EXPECT_EQ(List({}), rest);
}

TEST_F(Table, DeckPilesAndKitty)
{
    area.ShowDeck();
    const auto& deck = area.Deck();
    // Two piles of 26 at x 0 and 58; each pair of cards lies 2 px lower than the last, down to 2 *
    // 12 = 24.
    for (int i = 0; i < 52; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i < 26 ? 0 : 58, deck[i].x);
        EXPECT_EQ(2 * ((i % 26) / 2), deck[i].y);
        EXPECT_EQ(0, deck[i].faceUp);
        EXPECT_EQ(1, deck[i].visible);
    }
    // Cleared, the kitty's cards lie 6 px apart from x 38; laid out they start at 0, 14 px apart.
    area.ClearKitty();
    EXPECT_EQ(38 + 6 * 7, area.Kitty()[7].x);
    area.LayoutKitty(1);
    EXPECT_EQ(14 * 7, area.Kitty()[7].x);
    EXPECT_EQ(1, area.Kitty()[7].faceUp);
}

// The winner's taken display gains the trick's scoring cards, oracle: the rules' points.
TEST_F(Table, TakenTrickKeepsScoringCardsUpToThirteen)
{
    // The queen of spades, a heart and the ten of clubs score, and the five of diamonds does not,
    // so three of the four cards reach the display.
    area.SetPlayedCards(0, 1, List({49}));
    area.SetPlayedCards(1, 1, List({3}));
    area.SetPlayedCards(2, 1, List({30}));
    area.SetPlayedCards(3, 1, List({21}));
    area.CopyPlayedToLastTrick();
    area.TakeTrick(2); // chair 2 sits at the top for own chair 0
    const CCardRules rules;
    int shown = 0;
    for (const auto& s : area.Taken(1))
        if (s.visible) {
            EXPECT_NE(0, rules.CardPoints(s.card));
            ++shown;
        }
    EXPECT_EQ(3, shown);
    EXPECT_EQ(49, area.Taken(1)[5].card); // sorted high to low from slot (13 - 3) / 2
    // Six takes of three cards would make 18; the display stops at its thirteen slots.
    for (int i = 0; i < 5; ++i)
        area.TakeTrick(2);
    EXPECT_EQ(13, [&] {
        int n = 0;
        for (const auto& s : area.Taken(1))
            n += s.visible;
        return n;
    }());
    const auto before = area.Taken(0);
    area.TakeTrick(7); // no chair: dropped
    EXPECT_EQ(before, area.Taken(0));
}

} // namespace
