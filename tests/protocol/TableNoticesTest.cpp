// The game's notifications that the table view reads, each written from its layout table, fed
// through the dispatcher to a real table view.
#include <algorithm>

#include <gtest/gtest.h>

#include "client/ResultDlg.h"
#include "client/TableView.h"
#include "tests/client/CardLists.h"
#include "tests/client/TableRig.h"
#include "tests/protocol/Layout.h"

using clienttest::TableRig;
using proto::Fixture;

namespace
{

constexpr int kOwnChair = 2; // alice, at the bottom (view position 3)

// The cards of a seat's slots, in card order (the area sorts as it likes).
std::vector<int> Cards(const client::SeatSlots& seat)
{
    std::vector<int> out;
    for (const client::CardSlot& s : seat)
        if (s.visible && s.card >= 0)
            out.push_back(s.card);
    std::sort(out.begin(), out.end());
    return out;
}
std::vector<int> Shown(const CCardArea& area, int v)
{
    return Cards(area.Hand(v));
}

// The first visible slot of a seat's hand.
int FirstSlot(const CCardArea& area, int v)
{
    for (int i = 0; i < client::kHandSlots; ++i)
        if (area.Hand(v)[static_cast<std::size_t>(i)].visible)
            return i;
    return -1;
}

int Pos(int chair)
{
    return CTableBase::ChairToViewPos(chair, kOwnChair);
}

// Requests answered with success; nothing recorded.
class QuietSender : public CGameSender
{
public:
    BOOL Request(std::string&, int, std::span<const std::uint8_t>, GameReply& reply,
                 int wait) override
    {
        if (wait != 0)
            reply = {10, Fixture{8}.Is(0, {3, 0}).Bytes()};
        return TRUE;
    }
};

struct TableNotices : testing::Test {
    explicit TableNotices(int options = 0, int lookOn = 0)
        : rig(sender, options, lookOn)
    {
        rig.state.Set(44, 15); // turn seconds
        rig.EnterRoom();
    }
    CCardArea& Area() { return rig.view->Area(); }
    void Notify(int id, const Fixture& f) { rig.Notify(id, f.Bytes()); }
    // Every seat holds 13 cards, the own face up, the others face down; the clock runs.
    void Deal()
    {
        Area().SetHandCentred(3, 13, cardtest::List({0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14}));
        Area().SetHandFaceDown(3, 0);
        for (int v = 0; v < 3; ++v) {
            Area().SetHandCentred(v, 13, cardtest::List({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
            Area().SetHandFaceDown(v, 1);
        }
        rig.view->StartSecondTimer();
        rig.view->SeatPanel().Clock().running = true;
        rig.view->SeatPanel().SetTurn(Pos(0), 15);
        rig.view->PaintNow();
    }

    QuietSender sender;
    TableRig rig;
};

struct LookerOnTable : TableNotices {
    LookerOnTable()
        : TableNotices(0, 1)
    {
    }
};

} // namespace

TEST_F(TableNotices, PlaysMoveTheTurnTheHandAndTheTrick)
{
    Deal();
    // 221170: +0 user, +4 chair, +8 chair to move, +12 trick complete, +16 play type, +20 cards
    // left, +60 opens the trick, +80 n, +84 the cards. Bob (chair 0) leads the two of clubs.
    Notify(221170, Fixture{88}.Is(0, {5002, 0, 3, 0, 7, 12}).I(60, 1).Is(80, {1, 13}));
    EXPECT_EQ(Area().LedPlayType(), 7);
    EXPECT_EQ(Area().CountPlayedCards(Pos(0)), 1);
    EXPECT_EQ(Cards(Area().Played(Pos(0))), std::vector<int>{13});
    EXPECT_EQ(Area().CountHandCards(Pos(0)), 12);
    EXPECT_EQ(Area().LedCards()[0], 13);
    EXPECT_EQ(rig.view->SeatPanel().GetTurn(), Pos(3));
    EXPECT_FALSE(rig.view->SeatPanel().IsLeading());

    // Chair 3 follows; its 12 cards are centred as the body's 10 left would be, from slot 1.
    Notify(221170, Fixture{88}.Is(0, {6003, 3, 1, 0, 1, 10}).I(60, 0).Is(80, {1, 20}));
    EXPECT_EQ(Cards(Area().Played(Pos(3))), std::vector<int>{20});
    EXPECT_EQ(Area().CountHandCards(Pos(3)), 12);
    EXPECT_EQ(FirstSlot(Area(), Pos(3)), 1);
    EXPECT_EQ(Area().CountPlayedCards(Pos(0)), 1); // the trick stays
    EXPECT_EQ(rig.view->SeatPanel().GetTurn(), Pos(1));

    // Chair 1 completes the trick; chair 0 took it and leads.
    Notify(221170, Fixture{88}.Is(0, {6001, 1, 0, 1, 1, 12}).I(60, 0).Is(80, {1, 16}));
    EXPECT_EQ(rig.view->SeatPanel().GetTurn(), Pos(0));
    EXPECT_TRUE(rig.view->SeatPanel().IsLeading());

    // 221175: +4 chair, +80 n, +84 the cards.
    Notify(221175, Fixture{92}.Is(0, {6001, 1}).Is(80, {2, 11, 10}));
    EXPECT_EQ(Area().CountPlayedCards(Pos(1)), 2);
    EXPECT_EQ(Cards(Area().Played(Pos(1))), (std::vector<int>{10, 11}));
    EXPECT_EQ(Area().CountPlayedCards(Pos(0)), 0); // the others' areas are cleared
}

TEST_F(TableNotices, ReadyMarksTheChairAtTwelve)
{
    // 201160: the ready player's place; +12 his chair.
    Notify(201160, Fixture{32}.Is(0, {5002, 3001, 5, 0}));
    EXPECT_TRUE(rig.view->SeatPanel().IsReady(Pos(0)));
    EXPECT_FALSE(rig.view->SeatPanel().IsReady(Pos(1)));
}

TEST_F(TableNotices, TrickTakenSetsEveryChairsPoints)
{
    Deal();
    // 211090: +0 the taker, +4 the points of chairs 0 to 3.
    Notify(211090, Fixture{20}.Is(0, {1, 10, -100, 0, 26}));
    for (const auto& [chair, points] : {std::pair{0, 10}, {1, -100}, {2, 0}, {3, 26}}) {
        EXPECT_EQ(rig.state.GetPoints(chair), points) << chair;
        EXPECT_EQ(rig.view->SeatPanel().GetSeat(Pos(chair)).score, points) << chair;
    }
}

TEST_F(TableNotices, ExposureMarksTheChairOfTheBody)
{
    Deal();
    // 401000: +12 the chair, +16 up to four cards, +32 shown, +36 count. Bob exposes the queen
    // of spades and the ten of clubs.
    Notify(401000, Fixture{56}.Is(0, {5002, 3001, 5, 0, 49, 21}).Is(32, {1, 2}));
    // Index by card: queen of spades 0, jack of diamonds 1, ten of clubs 2, ace of hearts 3.
    const auto& row = Area().Marks().table[0];
    EXPECT_EQ(row[0], 2);
    EXPECT_EQ(row[1], 0);
    EXPECT_EQ(row[2], 2);
    EXPECT_EQ(row[8], 2);
    // The own refusal (shown 0) marks the own chair's entries 1: the jack of diamonds here.
    Notify(401000, Fixture{56}.Is(0, {5001, 3001, 5, kOwnChair, 9}).Is(32, {0, 1}));
    EXPECT_EQ(Area().Marks().table[kOwnChair][1], 1);
}

TEST_F(TableNotices, ResultReadsFlagsChangesHandsAndCollector)
{
    Deal();
    // 211080: +0 flags (0x20 all scoring cards to one chair), +288 score changes, +776 the hands
    // left by chair, +1008 the chair that took everything.
    Fixture f{1028};
    f.Is(0, {0x21, 0, 4, 1}).Is(288, {-8, 4, 2, 2}).Rep(776, 4 * 13, -1).Is(776 + 52 * 0, {5, 6});
    f.Is(1000, {1, 3, 1});
    rig.state.SetPoints(1, 200);
    Notify(211080, f);
    CResultDlg* dlg = rig.view->ResultDlg();
    ASSERT_NE(dlg, nullptr);
    const client::ResultLayout& layout = dlg->Layout();
    EXPECT_EQ(layout.badge, client::ResultBadge::kAllScoring);
    EXPECT_EQ(layout.badgeName, rig.view->SeatPanel().GetSeatName(Pos(1)));
    EXPECT_EQ(layout.lines[static_cast<std::size_t>(Pos(0))].change, plat::Utf8ToGbk("积-8分"));
    EXPECT_EQ(layout.lines[static_cast<std::size_t>(Pos(1))].change, plat::Utf8ToGbk("积+4分"));
    EXPECT_EQ(layout.lines[static_cast<std::size_t>(Pos(1))].points, plat::Utf8ToGbk("得分+200,"));
    // Bob's two cards left are shown face up.
    EXPECT_TRUE(Area().IsHandFaceUp(Pos(0)));
    EXPECT_EQ(Shown(Area(), Pos(0)), (std::vector<int>{5, 6}));
}

TEST_F(TableNotices, PlayStartGivesTheTurnToTheFirstLeader)
{
    // 211040 with +20 (the chair to act) apart from +28 (the first leader); then 225110.
    Fixture start{116};
    start.Is(0, {1, 0, 1, 10, 0, 1, 0, 3, -1, 1, 15, 5, 30, 0, 2, 0});
    start.Is(64, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14});
    rig.Click(CTableView::kIdStart);
    Notify(211040, start);
    for (int i = 0; i < 60 && Area().Deal().timerId != 0; ++i)
        SendMessage(rig.view->Handle(), WM_TIMER, CCardArea::kDealTimer, 0);
    ASSERT_EQ(Area().Deal().timerId, 0);
    Notify(225110, Fixture{0});
    EXPECT_EQ(rig.view->SeatPanel().GetTurn(), Pos(3));
}

TEST_F(LookerOnTable, WatchedHandAndWithdrawnPermission)
{
    Deal();
    Area().SetHandFaceDown(3, 1);
    // 221200: +4 chair, +8 count, +12 the cards.
    Notify(221200, Fixture{64}.Is(4, {kOwnChair, 3, 38, 12, 25}));
    EXPECT_TRUE(Area().IsHandFaceUp(3));
    EXPECT_EQ(Shown(Area(), 3), (std::vector<int>{12, 25, 38}));
    // Another chair's hand is not the watched one.
    Notify(221200, Fixture{64}.Is(4, {0, 1, 40}));
    EXPECT_EQ(Shown(Area(), 3), (std::vector<int>{12, 25, 38}));
    // 221160: +0 the player, +16 the looker-on, +20 allowed; a withdrawal turns it face down.
    Notify(221160, Fixture{40}.Is(0, {6002, 3001, 5, 2, 5001, 1}));
    EXPECT_TRUE(Area().IsHandFaceUp(3));
    Notify(221160, Fixture{40}.Is(0, {6002, 3001, 5, 2, 5001, 0}));
    EXPECT_FALSE(Area().IsHandFaceUp(3));
}
