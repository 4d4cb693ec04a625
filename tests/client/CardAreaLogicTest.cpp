/*
 * Tests the table's card state without a window: hands, played cards, deck and marks, and the
 * choices made from them. The fixture seats the player at chair 1 and rebuilds the area; tests
 * then fill it by hand, by stepping a deal or by restoring a snapshot record. Card ids run in
 * suits of thirteen from the two up (0 diamonds, 13 clubs, 26 hearts, 39 spades), so id / 13 is
 * the suit. Hands and played cards are indexed by view position, with the own seat at 3, while the
 * exposure marks are indexed by chair.
 */
#include "client/CardAreaLogic.h"

#include <gtest/gtest.h>

#include "client/GameState.h"
#include "rules/CardRules.h"
#include "tests/client/CardLists.h"

namespace
{

using cardtest::List;

using client::CardAreaLogic;
using client::CardList;
using rules::GameSnapshotRecord;

// With own chair 1 the view position is (chair - 1 + 3) % 4: chair 2 is at view 0, chair 3 at view
// 1, chair 0 at view 2 and the own chair at view 3. Expectations below that mix chairs and views
// rest on this.
constexpr int kOwnChair = 1;

struct Logic : ::testing::Test {
    void Seat(int options, bool lookingOn = false)
    {
        // Starts from a fresh object, so marks, led cards and opened flags of an earlier case in
        // the same test cannot leak into the next one.
        area = CardAreaLogic{};
        area.SetSeat({kOwnChair, lookingOn, options});
        area.SetViewSize(800, 600);
        area.ResetHands();
        area.ResetPlayedAreas();
        area.LayoutDeck();
    }
    Logic() { Seat(0); }
    // Gives the own seat these cards and raises the selected ones. The selection is by card id, so
    // it does not depend on the slot where centring puts a card.
    void Hand(const CardList& cards, std::initializer_list<int> selected)
    {
        area.SetHandCentred(3, client::CountCards(cards), cards);
        area.SelectCards(3, List(selected));
    }
    CardAreaLogic area;
};

// Each case: a hand, a selection, the trick so far and the exposure marks; the check against
// what the rules allow.
struct CheckCase {
    const char* name;
    int options;
    // Passed on to the check as it is: 1 when the selection would open a trick, 0 when it has to
    // answer the led cards.
    int leading;
    int opened; // table-opened, or deal-opened under option 0x10
    CardList hand;
    std::initializer_list<int> selected;
    CardList led;
    int exposedChair; // chair whose row marks every special card exposed, -1 none
    // Nonzero when spades were led in an earlier trick, which lifts the hold on an exposed queen.
    int spadesLed;
    bool allowed;
    // Set when the exposure rule is what stops the card. A plain illegal choice, such as a revoke,
    // is neither allowed nor refused, so the two flags are checked apart.
    bool refused;
};

TEST_F(Logic, CanPlaySelectionScenarios)
{
    constexpr int kX = client::kRoomExposeB;
    constexpr int kR = client::kRoomHeartsRemap;
    // Queen, three and eight of spades, two of clubs, jack and four of diamonds: a special card
    // with plain spades beside it, a special diamond with a plain one beside it, and the card that
    // opens the first deal.
    const CardList spadesAndMore = List({49, 40, 45, 13, 9, 2});
    const CheckCase cases[] = {
        {"first lead: the two of clubs alone",
         0,
         1,
         0,
         spadesAndMore,
         {13},
         List({}),
         -1,
         0,
         true,
         false},
        {"first lead: the two of clubs and another",
         0,
         1,
         0,
         spadesAndMore,
         {13, 2},
         List({}),
         -1,
         0,
         false,
         false},
        {"first lead: another single card",
         0,
         1,
         0,
         spadesAndMore,
         {2},
         List({}),
         -1,
         0,
         false,
         false},
        {"remap: the jack of spades leads each deal",
         kR,
         1,
         0,
         List({48, 13}),
         {48},
         List({}),
         -1,
         0,
         true,
         false},
        {"remap: the two of clubs is no first lead",
         kR,
         1,
         0,
         List({48, 13}),
         {13},
         List({}),
         -1,
         0,
         false,
         false},
        {"opened table: any single lead",
         0,
         1,
         1,
         spadesAndMore,
         {2},
         List({}),
         -1,
         0,
         true,
         false},
        {"count mismatch", 0, 0, 1, spadesAndMore, {40, 45}, List({50}), -1, 0, false, false},
        {"follows suit", 0, 0, 1, spadesAndMore, {40}, List({50}), -1, 0, true, false},
        {"revokes while holding the suit",
         0,
         0,
         1,
         spadesAndMore,
         {2},
         List({50}),
         -1,
         0,
         false,
         false},
        {"exposed queen on the first spade trick",
         kX,
         0,
         1,
         spadesAndMore,
         {49},
         List({50}),
         2,
         0,
         false,
         true},
        {"exposed queen, spades played out before",
         kX,
         0,
         1,
         spadesAndMore,
         {49},
         List({50}),
         2,
         1,
         true,
         false},
        {"exposed queen as the only spade",
         kX,
         0,
         1,
         List({49, 13, 2}),
         {49},
         List({50}),
         2,
         0,
         true,
         false},
        {"exposed queen as the last card",
         kX,
         0,
         1,
         List({49}),
         {49},
         List({50}),
         2,
         0,
         true,
         false},
        {"queen not exposed", kX, 0, 1, spadesAndMore, {49}, List({50}), -1, 0, true, false},
        {"exposed jack of diamonds led before any diamond trick",
         kX,
         1,
         1,
         spadesAndMore,
         {9},
         List({}),
         0,
         0,
         false,
         true},
        {"exposed rule off outside the variants",
         0,
         1,
         1,
         spadesAndMore,
         {9},
         List({}),
         0,
         0,
         true,
         false},
        {"nothing selected", 0, 0, 1, spadesAndMore, {}, List({50}), -1, 0, false, false},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        Seat(c.options);
        // Which of the two flags counts depends on the room's options, so both get the same value
        // and a row need not say which one its room reads.
        area.SetTableOpened(c.opened);
        area.SetDealOpened(c.opened);
        // All four special cards are marked in one chair's row. The rule looks at the card being
        // played, so the rows for the queen and for the jack can share this setup.
        if (c.exposedChair >= 0)
            for (int i = 0; i < 4; ++i)
                area.Marks().table[c.exposedChair][i] = rules::kExposed;
        // Suit 3 is spades: ids 39 to 51 give 3 when divided by 13.
        area.Marks().suitsLed[3] = c.spadesLed;
        area.SetLedCards(c.led, 1);
        Hand(c.hand, c.selected);
        const client::PlayCheck got = area.CheckSelection(3, c.leading);
        EXPECT_EQ(c.allowed, got.result != 0);
        EXPECT_EQ(c.refused, got.refused);
        // View 2 was given no cards and so has no selection; the check has to fail there whatever
        // the own seat may play.
        EXPECT_EQ(0, area.CheckSelection(2, c.leading).result);
    }
}

// An automatic play needs a led card to answer. With the king of spades (50) led, both the queen
// (49) and the three (40) follow suit, and the three goes out because the queen is special.
TEST_F(Logic, AutomaticFollowIsLegalAndKeepsTheSpecialCardBack)
{
    CardList out;
    // Nothing has been led yet, so the call must return 0 and leave an empty list, although the
    // hand has cards it could play.
    Hand(List({49, 40, 13}), {});
    EXPECT_EQ(0, area.ChooseAutoPlay(out));
    EXPECT_EQ(List({}), out);
    area.SetLedCards(List({50}), 1);
    ASSERT_EQ(1, area.ChooseAutoPlay(out));
    EXPECT_EQ(List({40}), out);
    // The rules themselves accept the choice.
    CCardRules rules;
    CardList hand;
    area.GetHandCards(3, hand);
    EXPECT_NE(0, rules.IsLegalFollow(hand.data(), 13, out.data(), 1, 3, 1, area.LedCards().data(),
                                     -1, 1));
}

// The two of clubs (13) comes out both times but by different rules: on an unopened table because
// it must lead the first deal, and on an opened one because the jack of diamonds (9), the one
// lower id in the hand, is special and passed over.
TEST_F(Logic, AutomaticLeadAndPreselection)
{
    Hand(List({49, 40, 13, 9}), {});
    area.SelectAutoLead();
    CardList s;
    area.GetSelectedCards(3, s);
    EXPECT_EQ(13, s[0]);
    area.SetTableOpened(1);
    area.SelectAutoLead();
    area.GetSelectedCards(3, s);
    EXPECT_EQ(13, s[0]); // the lowest card that is not special
    area.PreselectFirstLead(2);
    EXPECT_EQ(1, area.CountSelected(3)); // not the first deal: left as it was
    area.PreselectFirstLead(1);
    area.GetSelectedCards(3, s);
    EXPECT_EQ(13, s[0]);
}

TEST_F(Logic, FlightRunsFromThePlayedCardToTheCellExactly)
{
    // The flight starts at the card's place in the played area, so the card has to lie there
    // before BeginFlight. View 0 fills from its left edge, which makes the start the area's own
    // corner.
    area.SetPlayedCards(0, 1, List({49}));
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ((std::array{30, 15, 10, 20})[v], CardAreaLogic::FlightSteps(v));
    // The target lies right of the 800-pixel view and above the played area, so over the 30
    // rectangles left may not shrink and top may not grow. Rounding may repeat a value, hence the
    // comparisons that allow equality.
    area.BeginFlight(0, 0, 49, 3, POINT{937, 41});
    const auto& f = area.Flight();
    RECT played;
    area.GetPlayedAreaRect(0, played);
    EXPECT_EQ(MakeRect(played.left, played.top, 71, 96), f.rects[0]);
    EXPECT_EQ(MakeRect(937, 41, 71, 96), f.rects[29]);
    for (int k = 1; k < 30; ++k) {
        EXPECT_GE(f.rects[k].left, f.rects[k - 1].left);
        EXPECT_LE(f.rects[k].top, f.rects[k - 1].top);
    }
    // The flight begins on its first rectangle, so 30 steps take 29 advances.
    int frames = 0;
    while (!area.FlightAtLastStep()) {
        area.AdvanceFlight();
        ++frames;
    }
    EXPECT_EQ(29, frames);
}

// Each tick deals one card, and with the own chair as first receiver the views come as 3, 2, 1, 0,
// 3. Fifty-two ticks therefore give each seat thirteen cards.
TEST_F(Logic, DealGoesRoundInPlayOrderAndEnds)
{
    CGameState state;
    state.Set(offsetof(GameSnapshotRecord, firstReceiver), kOwnChair);
    // State fields are set by byte offset, and hand entries are 4 bytes wide. The ids are 0, 4 up
    // to 48, so the finished hand must begin with 48 and end with 0.
    for (int i = 0; i < 13; ++i)
        state.Set(offsetof(GameSnapshotRecord, hand) + 4 * i, 4 * i);
    area.NewDeal(state);
    area.StartDeal(state.GetFirstReceiver());
    std::vector<int> order;
    client::DealTick tick;
    int ticks = 0;
    do {
        tick = area.DealStep();
        ++ticks;
        order.push_back(tick.viewPos);
        // The own seat got its cards on ticks 1 and 5.
        if (ticks == 5) {
            EXPECT_EQ(2, area.CountHandCards(3));
        }
        // Cards leave the deck from index 0 up, one per tick: after 26 ticks the first half is
        // gone and card 26 is still there.
        if (ticks == 26) {
            for (int i = 0; i < 26; ++i)
                EXPECT_EQ(0, area.Deck()[i].visible);
            EXPECT_EQ(1, area.Deck()[26].visible);
        }
        // The own cards dealt so far are always in order.
        CardList h;
        area.GetHandCards(3, h);
        // The order tells two slots apart only when both hold a card, so the empty slots around a
        // growing centred hand do not count as disorder.
        EXPECT_TRUE(std::is_sorted(h.begin(), h.end(),
                                   [](int a, int b) { return a != -1 && b != -1 && a > b; }));
    } while (!tick.finished && ticks < 60);
    EXPECT_EQ(52, ticks);
    EXPECT_EQ((std::vector{3, 2, 1, 0, 3}), std::vector(order.begin(), order.begin() + 5));
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(13, area.CountHandCards(v));
    area.FinishDeal();
    EXPECT_EQ(0, area.Deal().dealt);
    CardList h;
    area.GetHandCards(3, h);
    EXPECT_EQ(48, h[0]);
    EXPECT_EQ(0, h[12]);
}

// A first receiver of -1 is no chair. The deal then begins at the own seat (view 3) and still
// needs 52 steps.
TEST_F(Logic, DealFromAReceiverOffTheTableStillDealsEveryCard)
{
    CGameState state;
    state.Set(offsetof(GameSnapshotRecord, firstReceiver), -1);
    area.NewDeal(state);
    area.StartDeal(state.GetFirstReceiver());
    EXPECT_EQ(3, area.Deal().viewPos);
    int ticks = 0;
    // The step that reports finished runs in the condition and not in the body, so 52 steps count
    // as 51.
    while (!area.DealStep().finished && ticks < 60)
        ++ticks;
    EXPECT_EQ(51, ticks);
    EXPECT_TRUE(area.DealStep().finished); // a stray tick after the end touches nothing
}

// A running deal seen from chair 1: chair 2 (left) led a heart, chair 3 (top) followed.
GameSnapshotRecord RunningDeal()
{
    GameSnapshotRecord r;
    r.stateFlags = 0x101;
    r.trumpSuit = -1;
    r.levelRank = 1;
    r.trickPlays = 2;
    r.trickChairs[0] = 2;
    r.trickChairs[1] = 3;
    // Empty places need -1, since 0 is a real card, the two of diamonds.
    for (auto& cards : r.trickCards)
        std::fill(std::begin(cards), std::end(cards), -1);
    r.trickCards[0][0] = 30;
    r.trickCards[1][0] = 38;
    r.cardsHeld[0] = 10;
    r.cardsHeld[1] = 11;
    r.cardsHeld[2] = 10;
    r.cardsHeld[3] = 10;
    std::fill(std::begin(r.hand), std::end(r.hand), -1);
    // Eleven ids, to agree with cardsHeld of chair 1 above; the last two places stay -1.
    const int own[] = {1, 14, 27, 40, 9, 21, 49, 51, 50, 26, 33};
    std::copy(std::begin(own), std::end(own), r.hand);
    r.exposureState[0] = 2; // the queen of spades, exposed by chair 0
    r.exposureChair[0] = 0;
    r.exposureState[1] = 1; // the jack of diamonds, declined
    r.exposureChair[1] = 1;
    r.firstLeadMade = 1;
    r.suitLed[0] = 1;
    return r;
}

void Restore(CardAreaLogic& area, const CGameState& state)
{
    // Runs the three partial restores on an area that may already show a trick or hands, so a
    // second call also tests that old contents are replaced.
    area.RestoreMarks(state);
    area.RestoreCurrentTrick(state);
    area.RestoreHandsFromState(state);
}

TEST_F(Logic, RestoresARunningDealAndAgainChangesNothing)
{
    Seat(client::kRoomExposeB);
    CGameState state;
    ASSERT_TRUE(state.TakeSnapshot(RunningDeal().Write()));
    Restore(area, state);
    // Chair 2 is view 0, whose cards start at slot 0; chair 3 is view 1, where a single card is
    // centred at slot 6. The led six of hearts gives suit 30 / 13 = 2.
    EXPECT_EQ(30, area.Played(0)[0].card);
    EXPECT_EQ(38, area.Played(1)[6].card);
    EXPECT_EQ(2, area.LedSuit());
    EXPECT_EQ(11, area.CountHandCards(3));
    EXPECT_EQ(1, area.IsHandFaceUp(3));
    EXPECT_EQ(0, area.IsHandFaceUp(0));
    EXPECT_EQ(10, area.CountHandCards(0));
    EXPECT_EQ(1, area.TableOpened());
    EXPECT_EQ(1, area.Marks().suitsLed[0]);
    EXPECT_EQ(2, area.Marks().table[0][0]);
    EXPECT_EQ(1, area.Marks().table[kOwnChair][1]);
    EXPECT_EQ(1, area.Marks().table[0][8]);
    EXPECT_EQ(1, area.Marks().table[kOwnChair][8]);

    // A copy by value, so the second restore cannot change what it is compared with. A snapshot
    // that arrives twice must not add cards or marks.
    const CardAreaLogic once = area;
    Restore(area, state);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(once.Hand(v), area.Hand(v));
        EXPECT_EQ(once.Played(v), area.Played(v));
    }
    EXPECT_EQ(once.Marks().table, area.Marks().table);
    EXPECT_EQ(once.LedCards(), area.LedCards());
}

TEST_F(Logic, RestoreRightAfterATrickLeavesNoTrickOpen)
{
    CGameState state;
    ASSERT_TRUE(state.TakeSnapshot(RunningDeal().Write()));
    // Puts an open trick on the table first, so the second restore has something to clear.
    Restore(area, state);
    GameSnapshotRecord after = RunningDeal();
    after.trickPlays = 0; // the trick's cards stay in the record, but no play counts
    ASSERT_TRUE(state.TakeSnapshot(after.Write()));
    Restore(area, state);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(0, area.CountPlayedCards(v));
    EXPECT_EQ(-1, area.LedSuit());
    EXPECT_EQ(-1, client::FirstCardOfList(area.LedCards()));
    CardList out;
    EXPECT_EQ(0, area.ChooseAutoPlay(out));
}

// A restore drops the part that makes no sense and keeps the rest. Nine plays are more than four
// chairs can make, so the whole trick is left out; with two plays each one is judged by itself.
TEST_F(Logic, RestoreSkipsWhatNoSeatCanHold)
{
    CGameState state;
    ASSERT_TRUE(state.TakeSnapshot(RunningDeal().Write()));
    // Past the deal state's own checks: a play by chair 6, a chair holding 20, a card id 99.
    state.Set(offsetof(GameSnapshotRecord, trickChairs) + 4, 6);
    state.Set(offsetof(GameSnapshotRecord, cardsHeld) + 8, 20);
    state.Set(offsetof(GameSnapshotRecord, trickCards), 99);
    state.Set(offsetof(GameSnapshotRecord, trickPlays), 9);
    Restore(area, state);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(0, area.CountPlayedCards(v));
    state.Set(offsetof(GameSnapshotRecord, trickPlays), 2);
    Restore(area, state);
    EXPECT_EQ(0, area.CountPlayedCards(0)); // its only card was no card
    EXPECT_EQ(0, area.CountPlayedCards(1)); // played by no chair of the table
    EXPECT_EQ(0, area.CountHandCards(0));   // chair 2's count refused
    // Chair 3 at view 1 had a valid count, so the bad one next to it does not affect it.
    EXPECT_EQ(10, area.CountHandCards(1));
}

TEST_F(Logic, LookerOnSeesEveryHandFaceDown)
{
    Seat(0, true);
    CGameState state;
    ASSERT_TRUE(state.TakeSnapshot(RunningDeal().Write()));
    Restore(area, state);
    EXPECT_EQ(0, area.IsHandFaceUp(3));
    EXPECT_EQ(11, area.CountHandCards(3));
    // Eleven cards centred in thirteen slots start at slot (13 - 11) / 2 = 1. The slot holds 0
    // although the two of diamonds is not in the record's hand, so the real ids are not kept for a
    // looker-on.
    EXPECT_EQ(0, area.Hand(3)[1].card);
}

// The result is a bit mask: bit 0 for the queen of spades, bit 1 for the jack of diamonds. A
// decision takes the bit away whether it was to decline (1) or to expose (2), and the plain card
// 40 adds nothing.
TEST_F(Logic, ExposableCardsAreTheOwnUndecidedSpecials)
{
    Seat(client::kRoomExposeB);
    Hand(List({49, 9, 40}), {});
    EXPECT_EQ(0b11, area.ExposableCards());
    area.Marks().table[kOwnChair][1] = 1;
    EXPECT_EQ(0b01, area.ExposableCards());
    area.Marks().table[kOwnChair][0] = 2;
    EXPECT_EQ(0, area.ExposableCards());
}

// The same mask in the other exposure room: holding the queen of spades, the ten of clubs and the
// ace of hearts adds no bit, so without the jack it is 0.
TEST_F(Logic, WhereOnlyTheJackMayBeShownTheOtherSpecialsAreNotOffered)
{
    Seat(client::kRoomExposeA);
    Hand(List({49, 9, 21, 38}), {});
    EXPECT_EQ(0b10, area.ExposableCards());
    Hand(List({49, 21, 38}), {});
    EXPECT_EQ(0, area.ExposableCards());
}

TEST_F(Logic, TrumpGameHelpers)
{
    area.SetTrumpLevel(-1, 2);
    EXPECT_EQ(1, area.IsLevelCard(1)); // the three of diamonds has rank 2
    EXPECT_EQ(0, area.IsLevelCard(0));
    EXPECT_EQ(0, area.IsLevelCard(52));
    // Card 14 is the three of clubs, with rank 2 and suit 14 / 13 = 1, so it can call suit 1 but
    // not suit 2.
    EXPECT_EQ(1, area.CanCallTrumpWith(14, 1, 0));
    EXPECT_EQ(0, area.CanCallTrumpWith(14, 2, 0));
    EXPECT_EQ(0, area.CanCallTrumpWith(14, 1, 1));
    EXPECT_EQ(2 * 26 + 5 - 1, client::TrumpCallCode(2, 5));
    // Eight cards with card 1 twice. Selecting by id leaves both copies down, so six are selected.
    Hand(List({1, 14, 1, 27, 40, 0, 2, 3}), {14, 27, 40, 0, 2, 3});
    EXPECT_EQ(2, area.CountSameCard(3, 1));
    area.TakeSelectedAsKitty();
    EXPECT_EQ(0, area.Kitty()[0].card); // 6 selected: nothing taken
    // Raises the two copies of card 1 by slot, the first and third of the hand. That makes eight,
    // the number the kitty needs, and they are taken in hand order: 1 first, 3 last.
    area.SelectCard(3, area.FirstVisibleSlot(3), 1);
    area.SelectCard(3, area.FirstVisibleSlot(3) + 2, 1);
    area.TakeSelectedAsKitty();
    EXPECT_EQ(1, area.Kitty()[0].card);
    EXPECT_EQ(3, area.Kitty()[7].card);
}

} // namespace
