#include "client/SeatPanel.h"

#include <utility>

#include <gtest/gtest.h>

#include "client/GameState.h"
#include "client/TableBase.h"
#include "framework/RoomState.h"
#include "rules/DealRecords.h"
#include "tests/framework/LayoutBytes.h"
#include "tests/framework/RoomBytes.h"

namespace
{

using client::SeatClockRect;
using client::SeatPlateRect;
using client::SeatReadyMarkRect;

TEST(SeatPanelRects, At1024x768)
{
    constexpr int w = 1024;
    constexpr int h = 768;
    EXPECT_EQ(SeatPlateRect(0, w, h), (RECT{0, 249, 24, 479}));
    EXPECT_EQ(SeatPlateRect(1, w, h), (RECT{397, 0, 627, 24}));
    EXPECT_EQ(SeatPlateRect(2, w, h), (RECT{1000, 249, 1024, 479}));
    EXPECT_EQ(SeatPlateRect(3, w, h), (RECT{397, 744, 627, 768}));
    EXPECT_EQ(SeatReadyMarkRect(0, w, h), (RECT{112, 344, 198, 383}));
    EXPECT_EQ(SeatReadyMarkRect(1, w, h), (RECT{469, 112, 555, 151}));
    EXPECT_EQ(SeatReadyMarkRect(2, w, h), (RECT{808, 344, 894, 383}));
    EXPECT_EQ(SeatReadyMarkRect(3, w, h), (RECT{469, 584, 555, 623}));
    EXPECT_EQ(SeatClockRect(0, w, h), (RECT{0, 225, 30, 249}));
    EXPECT_EQ(SeatClockRect(2, w, h), (RECT{994, 225, 1024, 249}));
    EXPECT_EQ(SeatClockRect(1, w, h), (RECT{367, 0, 397, 24}));
    EXPECT_EQ(SeatClockRect(3, w, h), (RECT{367, 744, 397, 768}));
    EXPECT_EQ(SeatClockRect(client::kCentrePos, w, h), (RECT{499, 424, 529, 472}));
    EXPECT_TRUE(SeatPlateRect(5, w, h).IsEmpty());
}

// The exposure clock and the two banners can all show at once (auto mode during the exposure
// time): none covers another, and the banners share one centre line.
TEST(SeatPanelRects, BannersAndCentreClockKeepApart)
{
    for (const auto [w, h] : {std::pair{462, 449}, {577, 549}, {739, 717}, {924, 973}}) {
        const RECT autoBanner = client::AutoBannerRect(w, h);
        const RECT wait = client::WaitBannerRect(w, h);
        const RECT clock = SeatClockRect(client::kCentrePos, w, h);
        EXPECT_FALSE(RectsMeet(autoBanner, wait)) << w;
        EXPECT_FALSE(RectsMeet(autoBanner, clock)) << w;
        EXPECT_FALSE(RectsMeet(wait, clock)) << w;
        EXPECT_EQ(autoBanner.left + autoBanner.right, wait.left + wait.right) << w;
    }
}

// The flags and trickPlays go into the snapshot, the options into the refresh call; running, turn
// and leading are what the panel must then report.
struct RefreshCase {
    const char* name;
    int flags;
    int options;
    int trickPlays;
    bool running;
    int turn;
    bool leading;
};

TEST(CSeatPanel, RefreshFromGameStateSetsTheTurnState)
{
    constexpr int kOwn = 2;
    // Flag 0x100 puts the turn on the current chair's seat, even with 0x4 and 0x8 still set, as in
    // 0x10C. No card played in the trick yet means leading.
    const RefreshCase cases[] = {
        {"dealing", 0x4, 0, 0, false, 0, true},
        {"playing, mid-trick", 0x100, 0, 2, true, 0, false},
        // In the exposure variants the centre clock counts until play starts.
        {"exposure time", 0x4 | 0x8, 0x40, 0, true, client::kCentrePos, true},
        {"exposure room playing", 0x10C, 0x20, 0, true, 0, true},
    };
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGameState state;
        state.Set(offsetof(rules::GameSnapshotRecord, stateFlags), c.flags);
        state.Set(offsetof(rules::GameSnapshotRecord, currentChair), 3); // the left seat
        state.Set(offsetof(rules::GameSnapshotRecord, turnSeconds), 15);
        state.Set(offsetof(rules::GameSnapshotRecord, trickPlays), c.trickPlays);
        state.SetPoints(0, -20);
        CSeatPanel panel;
        // Chair 1 is view 2; the refresh has to clear this mark, which IsReady(2) checks below.
        panel.MarkReady(1, kOwn); // no host: flags only
        EXPECT_TRUE(panel.RefreshFromGameState(state, kOwn, c.options));
        EXPECT_EQ(panel.Clock().running, c.running);
        EXPECT_EQ(panel.IsClockVisible(), c.running);
        EXPECT_EQ(panel.GetTurn(), c.turn);
        EXPECT_EQ(panel.IsLeading(), c.leading);
        EXPECT_EQ(panel.Clock().seconds, 15);
        EXPECT_FALSE(panel.IsReady(2));
        EXPECT_EQ(panel.GetSeat(1).score, -20); // chair 0 sits at the top
        EXPECT_TRUE(panel.GetSeat(1).inGame);
    }
}

// Each own chair with four named players: every seat shows the player of its own chair. The
// view position of each chair, by own chair (0 left, 1 top, 2 right, 3 own).
TEST(CSeatPanel, EverySeatShowsThePlayerOfItsChair)
{
    constexpr int kViewPos[4][4] = {{3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}, {0, 1, 2, 3}};
    const char* const names[4] = {"north0", "east1", "south2", "west3"};
    for (int own = 0; own < 4; ++own) {
        SCOPED_TRACE(own);
        fw::RoomState room;
        fw::HallCommandLine line;
        line.userId = 700 + own;
        line.tableNo = 5;
        line.chair = own;
        room.SetCommandLine(line);
        std::vector<roombytes::Player> seated;
        for (int chair = 0; chair < 4; ++chair)
            seated.push_back({700 + chair, chair, 0, names[chair]});
        ASSERT_EQ(room.TakeRoomData(roombytes::RoomDataBytes({.seated = seated})),
                  fw::RoomState::TakeResult::Accepted);
        CSeatPanel panel;
        panel.LoadSeatPlayers(room);
        for (int chair = 0; chair < 4; ++chair) {
            SCOPED_TRACE(chair);
            const CSeatPanel::Seat& seat = panel.GetSeat(kViewPos[own][chair]);
            EXPECT_EQ(seat.chair, chair);
            EXPECT_EQ(seat.userId, 700 + chair);
            EXPECT_EQ(seat.name, names[chair]);
            EXPECT_EQ(panel.GetSeatName(kViewPos[own][chair]), names[chair]);
        }
    }
}

// The start record's chair to act (+20) and its first leader (+28) differ: the clock of the
// play start goes to the first leader.
TEST(CSeatPanel, TheTurnClockStartsAtTheFirstLeader)
{
    CGameState state;
    ASSERT_TRUE(state.TakeStartData(LayoutBytes(116).I(0, 1).I(20, 1).I(28, 3).I(40, 15).b));
    CSeatPanel panel;
    panel.StartTurnClock(state, 2, 0);
    EXPECT_EQ(panel.GetTurn(), 0); // chair 3 sits left of chair 2
    EXPECT_EQ(panel.Clock().seconds, 15);
    EXPECT_TRUE(panel.Clock().running);
    EXPECT_TRUE(panel.IsLeading());
}

// The banker's first turn: his seat alone marked, the clock at his seat with the extra seconds
// of that turn on top of the turn time, running and leading.
TEST(CSeatPanel, TheBankersTurnMarksHisSeatAloneAndGivesHimTheExtraSeconds)
{
    struct Case {
        int banker;
        int viewPos; // the own chair is 2
    } cases[] = {{2, 3}, {3, 0}, {0, 1}, {1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banker);
        CGameState state;
        state.Set(offsetof(rules::GameSnapshotRecord, mainChair), c.banker);
        state.Set(offsetof(rules::GameSnapshotRecord, turnSeconds), 15);
        state.Set(offsetof(rules::GameSnapshotRecord, paramB), 30);
        CSeatPanel panel;
        for (int v = 0; v < 4; ++v)
            panel.SetSeatMark(CTableBase::ViewPosToChair(v, 2), 2, true);
        panel.SetBankerTurn(state, 2);
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(panel.GetSeat(v).marked, v == c.viewPos) << v;
        EXPECT_EQ(panel.GetTurn(), c.viewPos);
        EXPECT_EQ(panel.Clock().seconds, 45);
        EXPECT_TRUE(panel.Clock().running);
        EXPECT_TRUE(panel.Clock().sound);
        EXPECT_TRUE(panel.IsClockVisible());
        EXPECT_TRUE(panel.IsLeading());
    }
}

TEST(CSeatPanel, MarksFollowTheHoldersOnlyInTheRemappedRoom)
{
    CGameState state;
    state.Set(offsetof(rules::GameSnapshotRecord, stateFlags), 0x100);
    state.Set(offsetof(rules::GameSnapshotRecord, queenPlayer), 0);
    // A holder of -1 is nobody and marks no seat.
    state.Set(offsetof(rules::GameSnapshotRecord, jackPlayer), -1);
    CSeatPanel panel;
    panel.RefreshFromGameState(state, 2, 0);
    EXPECT_FALSE(panel.GetSeat(1).marked);
    // The same snapshot again, so the mark can come from option 0x10 alone.
    panel.RefreshFromGameState(state, 2, 0x10);
    EXPECT_TRUE(panel.GetSeat(1).marked);
    EXPECT_FALSE(panel.GetSeat(3).marked);
}

TEST(CSeatPanel, ChairsOffTheTableAreIgnored)
{
    CSeatPanel panel;
    // By the modulo rule both -1 and 7 would land on view 0, so the chair has to be checked before
    // it is mapped.
    panel.MarkReady(-1, 2);
    panel.MarkReady(7, 2);
    panel.SetSeatScore(-1, 2, 5);
    for (int v = 0; v < 4; ++v) {
        EXPECT_FALSE(panel.IsReady(v));
        EXPECT_EQ(panel.GetSeat(v).score, 0);
    }
    // The counter-check: a valid chair does reach view 0, so the panel is not simply ignoring
    // every mark.
    panel.MarkReady(3, 2);
    EXPECT_TRUE(panel.IsReady(0));
}

} // namespace
