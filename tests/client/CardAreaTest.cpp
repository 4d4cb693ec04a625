/*
 * Checks CCardArea in two ways: by reading pixels from the back buffer of a real window, and by
 * recording the calls it makes on its host. Table is both that window and the CardAreaHost, so the
 * area's sounds, free cells and taken cards end up in its fields, while its OnDraw and OnTimer
 * hand painting and deal steps back to the area. Seats are view positions 0 to 3, with 3 our own.
 * Game data goes in through CGameState, field by field or as a whole snapshot. BuryTable and
 * TurnTable add an answer to a send and an ordered log of calls.
 */
#include "client/CardArea.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "client/CardAreaHost.h"
#include "client/GameState.h"
#include "platform/core/MessageQueue.h"
#include "platform/gui/Dc.h"
#include "platform/gui/UiPump.h"
#include "platform/gui/Wnd.h"
#include "tests/client/CardLists.h"
#include "tests/platform/gui/GuiTestApp.h"

namespace
{

using cardtest::List;
using client::CardList;
using rules::GameSnapshotRecord;

constexpr COLORREF kFelt = RGB(0, 96, 48);
constexpr int kW = 800;
constexpr int kH = 600;
constexpr UINT kProbe = 0x8123;

// The table view as the area sees it: a window on felt that deals on timer 123 and a side panel
// with one column of `cells` cells per seat.
struct Table : plat::Wnd, client::CardAreaHost {
    plat::Wnd& TableWnd() override { return *this; }
    void DrawTableBackground(plat::Dc& dc, const RECT& r) override { dc.FillSolidRect(r, kFelt); }
    void PlayGameSound(int id, int) override { sounds.push_back(id); }
    void StopSound() override { ++stops; }
    bool FindTakenCard(int card) const override { return shown.count(card) != 0; }
    int GetFreeCell(int, POINT& origin) const override
    {
        // A landed card takes the next row, so the column is full once `cells` cards have landed;
        // -1 says there is no room and leaves origin untouched.
        if (landed.size() >= static_cast<std::size_t>(cells))
            return -1;
        // The origin is relative to the panel, which begins at the view's right edge. With one
        // card landed the next cell is at (10, 20), so a flight to it ends at x = 800 + 10.
        origin = POINT{10, 20 * static_cast<int>(landed.size())};
        return static_cast<int>(landed.size());
    }
    void AddTakenCard(int v, int card) override
    {
        landed.emplace_back(v, card);
        shown.insert(card);
    }
    void OnDraw(plat::Dc& dc, const RECT& dirty) override
    {
        DrawTableBackground(dc, dirty);
        // The fixture shows the window before it builds the area, so a paint can come while this
        // is still null.
        if (!area)
            return;
        area->DrawDeck(dc);
        for (int v = 0; v < 4; ++v)
            area->DrawHand(dc, v);
        for (int v = 0; v < 4; ++v)
            area->DrawPlayedCards(dc, v);
    }
    void OnTimer(UINT_PTR id) override
    {
        if (id == CCardArea::kDealTimer && area)
            area->DealStep();
    }
    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM w, LPARAM l,
                       LRESULT& result) override
    {
        if (message == kProbe) {
            ++probes;
            return true;
        }
        return plat::Wnd::HandleMessage(self, message, w, l, result);
    }

    CCardArea* area = nullptr;
    std::vector<int> sounds;
    int stops = 0;
    int probes = 0;
    int cells = 16;
    std::set<int> shown;
    std::vector<std::pair<int, int>> landed;
};

struct CardAreaTest : ::testing::Test {
    // The window gets its size first, and the area its seat and view size before the deck is laid
    // out. `table.area` is set before PaintNow, since OnDraw would otherwise leave bare felt; that
    // painting gives the tests a back buffer to compare with.
    CardAreaTest()
    {
        table.resize(kW, kH);
        table.show();
        area = std::make_unique<CCardArea>(state, table, RUVO_CARDRES_FILE);
        area->LoadExtraBitmaps();
        area->SetSeat({0, false, 0});
        area->SetViewSize(kW, kH);
        table.area = area.get();
        area->ResetHands();
        area->ResetPlayedAreas();
        area->LayoutDeck();
        table.PaintNow();
    }
    plat::UiPump pump;
    Table table;
    CGameState state;
    // Declared last so that it is destroyed first, before the state and the window it was built
    // with.
    std::unique_ptr<CCardArea> area;
};

COLORREF Pixel(const QImage& img, int x, int y)
{
    return plat::FromQRgb(img.pixel(x, y));
}

TEST_F(CardAreaTest, OwnHandOverlapsLeftToRightAndMasksItsCorners)
{
    CardList cards = List({});
    for (int i = 0; i < 13; ++i)
        cards[i] = 51 - 4 * i;
    area->SetHandCentred(3, 13, cards);
    area->RepaintSeat(3);
    RECT hand;
    area->GetHandRect(3, hand);
    // A reference to the live buffer, so the checks after the second RepaintSeat read the new
    // pixels.
    const QImage& shot = table.BackBuffer();
    // Each card shows whole in the 15 px strip before the next one covers it.
    for (const int slot : {0, 5, 11}) {
        SCOPED_TRACE(slot);
        const plat::Bitmap& face = area->FaceImage(client::CardImageIndex(cards[slot]));
        ASSERT_FALSE(face.IsNull());
        const int x0 = hand.left + 15 * slot;
        const int y0 = hand.top + client::kOwnLoweredY;
        int same = 0;
        int opaque = 0;
        // The compared part leaves out the left edge and the rounded corners: 13 columns by 76
        // rows make 988 pixels a slot. Counting the matches gives one failure per slot instead of
        // one per pixel.
        for (int y = 10; y < 86; ++y)
            for (int x = 2; x < 15; ++x) {
                ++opaque;
                same += Pixel(shot, x0 + x, y0 + y) == face.GetPixel(x, y);
            }
        EXPECT_EQ(opaque, same);
    }
    // The rounded corner of the first card lets the felt through; the last card shows whole.
    EXPECT_EQ(kFelt, Pixel(shot, hand.left, hand.top + client::kOwnLoweredY));
    const plat::Bitmap& last = area->FaceImage(client::CardImageIndex(cards[12]));
    EXPECT_EQ(last.GetPixel(60, 50), Pixel(shot, hand.left + 180 + 60, hand.top + 14 + 50));
    // A raised card moves up by 14 px and the felt shows where it stood.
    area->SelectCard(3, 12, 1);
    area->RepaintSeat(3);
    EXPECT_EQ(last.GetPixel(60, 50), Pixel(shot, hand.left + 180 + 60, hand.top + 50));
    // Row 105 lies below the raised card, which is 96 px high, but inside the lowered one, which
    // reached down to 14 + 96 = 110.
    EXPECT_EQ(kFelt, Pixel(shot, hand.left + 180 + 68, hand.top + 105));
}

TEST_F(CardAreaTest, DealsOnItsTimerAndSavesTheDealtTable)
{
    state.Set(offsetof(GameSnapshotRecord, firstReceiver), 0);
    state.Set(offsetof(GameSnapshotRecord, firstLeader), 2);
    state.Set(offsetof(GameSnapshotRecord, gameCount), 1);
    // Hand entries sit 4 bytes apart in the record. The cards 1, 5, ... 49 go in rising, while the
    // dealt hand must come out falling.
    for (int i = 0; i < 13; ++i)
        state.Set(offsetof(GameSnapshotRecord, hand) + 4 * i, 4 * i + 1);
    area->NewDeal();
    EXPECT_NE(0, area->Deal().timerId);
    // The timer has to be gone as well: our thirteenth card may arrive before the last of the 52
    // cards, and the end of the deal must have run before the checks below.
    ASSERT_TRUE(plat_test::SpinUntil(
        [&] { return area->CountHandCards(0) == 13 && area->Deal().timerId == 0; }, 2000));
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(13, area->CountHandCards(v));
    // One sound for four cards: 52 / 4 = 13.
    EXPECT_EQ(13, std::count(table.sounds.begin(), table.sounds.end(), 2000));
    EXPECT_EQ(2008, table.sounds.back());
    CardList own;
    area->GetHandCards(3, own);
    EXPECT_TRUE(std::is_sorted(own.begin(), own.end(), std::greater<>()));
    // The deck is gone: its centre shows felt.
    const RECT deck = area->GetDeckRect();
    EXPECT_EQ(kFelt, Pixel(table.BackBuffer(), deck.left + 20, deck.top + 30));
    // What the repaints left on screen is what a full drawing shows.
    const QImage partial = table.BackBuffer().copy();
    // Draws into the buffer that `partial` was copied from; without that deep copy the buffer
    // would be compared with itself.
    table.PaintNow();
    EXPECT_EQ(partial, table.BackBuffer());
    EXPECT_TRUE(table.BackBuffer().save(QStringLiteral(RUVO_CARD_TABLE_OUT)));
}

TEST_F(CardAreaTest, ScoringCardsFlyOneByOneWhileOurMessagesWait)
{
    area->SetPlayedCards(0, 1, List({49}));
    area->SetPlayedCards(1, 1, List({30}));
    area->SetPlayedCards(2, 1, List({5}));
    area->SetPlayedCards(3, 1, List({21}));
    table.shown.insert(21); // already in the panel
    // Posted before the flight, so it waits in the queue all the while; the SpinUntil further down
    // shows that it was held back and not lost.
    ASSERT_TRUE(PostMessage(table.Handle(), kProbe, 0, 0));
    table.SetTimer(77, 1);
    area->FlyTrickScoringCards(2);
    EXPECT_EQ(0, table.probes) << "nothing of ours runs during a flight";
    // Card 5 scores nothing and 21 is already in `shown`, which leaves 49 and 30, flown in view
    // order. Each pair begins with the seat passed to the flight, 2.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 49}, {2, 30}}), table.landed);
    EXPECT_EQ(2, std::count(table.sounds.begin(), table.sounds.end(), 2007));
    EXPECT_EQ(1, table.stops);
    // The last frame put the card exactly at its cell beyond the view's right edge.
    EXPECT_EQ(MakeRect(kW + 10, 20, 71, 96), area->Flight().rects[area->Flight().steps - 1]);
    // The played cards stay where they were.
    EXPECT_EQ(1, area->CountPlayedCards(0));
    ASSERT_TRUE(plat_test::SpinUntil([&] { return table.probes == 1; }));

    // Nothing scores, or the column is full: nothing flies and no sound stops.
    table.landed.clear();
    // Card 49 landed above. Left in `shown`, it would count as already taken, and the full column
    // below would not be what stops it.
    table.shown.clear();
    area->ResetPlayedAreas();
    area->SetPlayedCards(0, 1, List({5}));
    area->SetPlayedCards(1, 1, List({6}));
    area->FlyTrickScoringCards(1);
    // GetFreeCell now gives -1 at once, so card 49 scores but has nowhere to go.
    table.cells = 0;
    area->SetPlayedCards(0, 1, List({49}));
    area->FlyTrickScoringCards(1);
    EXPECT_TRUE(table.landed.empty());
    EXPECT_EQ(1, table.stops);
}

TEST_F(CardAreaTest, PlayedAreaEraseKeepsTheOthersAndTakenDisplayComesBack)
{
    area->SetPlayedCards(3, 2, List({40, 41}));
    area->SetPlayedCards(1, 1, List({2}));
    area->DrawPlayedArea(3);
    area->DrawPlayedArea(1);
    RECT own;
    area->GetPlayedCardsRect(3, own);
    EXPECT_NE(kFelt, Pixel(table.BackBuffer(), own.left + 30, own.top + 40));
    area->ClearOtherPlayedAreas(1);
    EXPECT_EQ(kFelt, Pixel(table.BackBuffer(), own.left + 30, own.top + 40));
    EXPECT_EQ(0, area->CountPlayedCards(3));
    EXPECT_EQ(1, area->CountPlayedCards(1));
    // Looking at the taken cards shows them for a while and keeps the trick.
    area->SetTakenCards(3, List({38}));
    area->ShowTakenCards();
    EXPECT_EQ(29010, table.sounds.back());
    RECT area3;
    area->GetPlayedAreaRect(3, area3);
    // The taken card is painted over our played area without entering the list of played cards, so
    // the count for view 3 stays 0 and the trick at view 1 is kept.
    EXPECT_NE(kFelt, Pixel(table.BackBuffer(), area3.left + 84 + 30, area3.top + 40));
    EXPECT_EQ(1, area->CountPlayedCards(1));
    EXPECT_EQ(0, area->CountPlayedCards(3));
}

// The last trick shows in the played areas for a while, and the current trick stays underneath;
// a looker-on sees nothing of it.
TEST_F(CardAreaTest, TheLastTrickShowsOverTheCurrentOneAndALookerOnSeesNothing)
{
    area->SetPlayedCards(1, 1, List({2}));
    area->SetPlayedCards(3, 1, List({40}));
    area->DrawPlayedArea(1);
    RECT top;
    area->GetPlayedCardsRect(1, top);
    ASSERT_FALSE(top.IsEmpty());
    // The copy has to come before the clear, which empties views 1 and 3. View 0 then holds the
    // new trick, and the pixel watched from here on lies in the cleared area of view 1.
    area->CopyPlayedToLastTrick();
    area->ClearOtherPlayedAreas(0);
    area->SetPlayedCards(0, 1, List({5}));
    area->DrawPlayedArea(0);
    const int x = top.left + 30;
    const int y = top.top + 40;
    ASSERT_EQ(kFelt, Pixel(table.BackBuffer(), x, y));

    area->SetSeat({0, true, 0});
    area->ShowLastTrick();
    EXPECT_TRUE(table.sounds.empty());
    EXPECT_EQ(kFelt, Pixel(table.BackBuffer(), x, y));

    area->SetSeat({0, false, 0});
    area->ShowLastTrick();
    EXPECT_EQ(table.sounds, std::vector<int>{29010});
    EXPECT_NE(kFelt, Pixel(table.BackBuffer(), x, y));
    // The counts are those of the current trick, one card at view 0: the last trick is on screen
    // without being in the played lists.
    EXPECT_EQ(area->CountPlayedCards(0), 1);
    EXPECT_EQ(area->CountPlayedCards(1), 0);
    EXPECT_EQ(area->CountPlayedCards(3), 0);
}

// A trump call shows the called card as many times as it was shown, at most a hand, in the
// caller's played area, with the first call's sound or the later calls'; the system's own call
// has no seat.
TEST_F(CardAreaTest, ATrumpCallShowsTheCalledCardsAtTheCaller)
{
    // Callers are chairs, while `shownAt` is a view position. With our chair 0 the view is (chair
    // + 3) % 4: chair 1 shows at 0 and our own chair at 3. A count of 20 is cut to 13, and a count
    // of 0 still plays the first call's sound but shows no card.
    struct Case {
        int caller;
        int count;
        int sound;
        int shownAt; // view position, -1: none
        int shown;
    } cases[] = {
        {1, 1, 2001, 0, 1}, {2, 3, 2004, 1, 3},   {0, 20, 2004, 3, 13},
        {3, 0, 2001, 2, 0}, {-1, 2, 2004, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.caller) + " " + std::to_string(c.count));
        area->ResetPlayedAreas();
        table.sounds.clear();
        state.SetLastCaller(c.caller);
        state.SetCallWord(12);
        state.SetCallShown(c.count);
        area->ShowTrumpCall();
        EXPECT_EQ(table.sounds, std::vector<int>{c.sound});
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(area->CountPlayedCards(v), v == c.shownAt ? c.shown : 0) << v;
    }
}

// Plays the server's answer to a burial: it keeps the cards sent and returns `accept`. The error
// text is set either way; the test looks for it in the box after a refusal.
struct BuryTable : Table {
    bool SendBuryCards(std::string& error, std::span<const std::int32_t, 8> cards) override
    {
        sent.assign(cards.begin(), cards.end());
        error = "refused";
        return accept;
    }
    void ShowInfoBox(const std::string& text) override { box = text; }
    bool accept = false;
    std::vector<int> sent;
    std::string box;
};

TEST(CardAreaBury, SendsTheEightSelectedCardsAndKeepsTheRest)
{
    plat::UiPump pump;
    BuryTable table;
    table.resize(kW, kH);
    CGameState state;
    state.SetMainChair(0);
    CCardArea area(state, table, RUVO_CARDRES_FILE);
    table.area = &area;
    area.SetSeat({0, false, 0});
    area.ResetHands();
    CardList hand = List({});
    // Cards 40 down to 29; the eight selected are 40 to 33, so 32 to 29 must be left.
    for (int i = 0; i < 12; ++i)
        hand[i] = 40 - i;
    area.SetHandCentred(3, 12, hand);
    area.SelectCards(3, List({40, 39, 38, 37, 36, 35, 34, 33}));
    area.BuryKitty();
    EXPECT_EQ((std::vector{40, 39, 38, 37, 36, 35, 34, 33}), table.sent);
    EXPECT_EQ("refused", table.box);
    EXPECT_EQ(12, area.CountHandCards(3));
    table.accept = true;
    // The refusal kept the selection as well as the hand, so the same eight go out again without
    // being selected anew.
    area.BuryKitty();
    EXPECT_EQ(4, area.CountHandCards(3));
    EXPECT_EQ(0, area.CountSelected(3));
    // Not the banker: nothing is sent.
    table.sent.clear();
    // We sit on chair 0, so chair 1 is someone else. Hand and selection are filled again below, so
    // that a lack of cards cannot be why nothing is sent.
    state.SetMainChair(1);
    area.SetHandCentred(3, 12, hand);
    area.SelectCards(3, List({40, 39, 38, 37, 36, 35, 34, 33}));
    area.BuryKitty();
    EXPECT_TRUE(table.sent.empty());
}

// The table view's part of the end of a deal and of a restore, as calls in order.
struct TurnTable : Table {
    void ShowPlayButton(bool show) override
    {
        calls.push_back(show ? "play shown" : "play hidden");
    }
    void UpdatePlayButton() override { calls.push_back("play checked"); }
    void StartTurnClock() override { calls.push_back("clock"); }
    void OpenExposeBar() override { calls.push_back("bar"); }
    void SetExposeButtons(int cards) override
    {
        calls.push_back("buttons " + std::to_string(cards));
    }
    void SetExposePhase(bool) override { calls.push_back("phase"); }
    void ShowWaitOverlay() override { calls.push_back("wait"); }
    void SendDealDone() override { calls.push_back("deal done"); }
    bool PlayStarted() const override { return playStarted; }
    bool playStarted = false;
    void DrawExposedCards() override { calls.push_back("exposed drawn"); }
    std::vector<std::string> calls;
};

struct TurnTest : ::testing::Test {
    TurnTest()
    {
        table.resize(kW, kH);
        area.SetSeat({0, false, 0});
        area.LoadExtraBitmaps();
        table.area = &area;
        for (int i = 0; i < 13; ++i)
            state.Set(offsetof(GameSnapshotRecord, hand) + 4 * i, 4 * i + 1);
        state.Set(offsetof(GameSnapshotRecord, gameCount), 1);
    }
    // Runs the 52 steps by hand, one per card, so the test does not wait for kDealTimer; the last
    // step also does the work at the end of the deal.
    void DealAll()
    {
        area.NewDeal();
        for (int i = 0; i < 52; ++i)
            area.DealStep();
    }
    plat::UiPump pump;
    TurnTable table;
    CGameState state;
    CCardArea area{state, table, RUVO_CARDRES_FILE};
};

TEST_F(TurnTest, DealEndGivesTheFirstLeaderThePlayButtonAndTheTwoOfClubs)
{
    DealAll();
    EXPECT_EQ(0, area.Deal().timerId);
    EXPECT_EQ((std::vector<std::string>{"play shown", "clock", "play checked"}),
              std::vector(table.calls.begin(), table.calls.begin() + 3));
    CardList sel;
    ASSERT_EQ(1, area.GetSelectedCards(3, sel));
    // Card 13 is entry 3 of the fixture's hand, 4 * 3 + 1; the end of the deal has selected it
    // without a click.
    EXPECT_EQ(13, sel[0]);
    EXPECT_NE(0, area.CanPlaySelection(3, 1));
    EXPECT_EQ(2008, table.sounds.back());
}

// The whole log is compared, so a play button shown during the exposure time would fail here. The
// turn clock comes last, after the server has been told that the deal is done.
TEST_F(TurnTest, DealEndInTheExposureVariantOpensTheBarAndTellsTheServer)
{
    area.SetSeat({0, false, client::kRoomExposeA});
    DealAll();
    // Cards 1, 5, ..., 49 hold the queen of spades, the jack of diamonds and the ten of clubs;
    // this room lets only the jack be shown.
    EXPECT_EQ((std::vector<std::string>{"buttons 2", "bar", "buttons 2", "phase", "wait",
                                        "deal done", "clock"}),
              table.calls);
}

TEST_F(TurnTest, APlayStartBeforeTheDealsEndOpensNoExposureTime)
{
    area.SetSeat({0, false, client::kRoomExposeB});
    // Set before the deal, so that PlayStarted is already true when the last card is down; the
    // bar, the phase and the message to the server are then left out.
    table.playStarted = true;
    DealAll();
    EXPECT_EQ((std::vector<std::string>{"clock"}), table.calls);
}

TEST_F(TurnTest, RestoreShowsTheDeckWithoutADealAndTheBarDuringExposures)
{
    // A default record replaces the fixture's hand and game count; restoring it makes no logged
    // call and leaves the full deck visible.
    ASSERT_TRUE(state.TakeSnapshot(GameSnapshotRecord{}.Write()));
    area.RestoreFromSnapshot();
    EXPECT_TRUE(table.calls.empty());
    EXPECT_EQ(52, std::count_if(area.Deck().begin(), area.Deck().end(),
                                [](const client::CardSlot& s) { return s.visible != 0; }));

    GameSnapshotRecord r;
    r.stateFlags = 0x9; // exposure phase, play not begun
    r.currentChair = 2;
    r.cardsHeld[0] = 13;
    // -1 marks an entry without a card, as in List, so the hand names just the two cards set next.
    std::fill(std::begin(r.hand), std::end(r.hand), -1);
    r.hand[0] = 9;
    r.hand[1] = 3;
    r.exposureState[0] = 1; // the queen of spades was decided elsewhere
    r.exposureChair[0] = 2;
    for (auto& cards : r.trickCards)
        std::fill(std::begin(cards), std::end(cards), -1);
    ASSERT_TRUE(state.TakeSnapshot(r.Write()));
    area.SetSeat({0, false, client::kRoomExposeA});
    area.RestoreFromSnapshot();
    EXPECT_EQ((std::vector<std::string>{"buttons 2", "bar", "buttons 2"}), table.calls);
    // The rest of the record stays as it was, so the change from the bar to the exposed cards
    // comes from the flags alone.
    r.stateFlags = 0x101;
    ASSERT_TRUE(state.TakeSnapshot(r.Write()));
    table.calls.clear();
    area.RestoreFromSnapshot();
    EXPECT_EQ((std::vector<std::string>{"exposed drawn"}), table.calls);
}

} // namespace
