// The table view against the stand-in server, offscreen: the own moves are mouse clicks on the
// own cards and on the play button, the other seats are the server's computer players.
#include <gtest/gtest.h>

#include <QPushButton>

#include "client/CardLayout.h"
#include "client/ResultDlg.h"
#include "platform/core/Random.h"
#include "rules/GameMessages.h"
#include "tests/client/CardLists.h"
#include "tests/client/LinkedServer.h"
#include "tests/client/TableRig.h"

namespace
{

using clienttest::LinkedServer;
using clienttest::TableRig;
namespace msg = rules::msg;

constexpr int kOwn = 3;
constexpr int kOwnChair = 2;

struct TableDeal : testing::Test {
    TableDeal()
        : rig(server.sender)
    {
        plat::SeedRandom(20261219);
        fw::HallCommandLine line = rig.client.host.Room().CommandLine();
        line.tableNo = 0;
        rig.client.host.Room().SetCommandLine(line);
    }

    void Deliver()
    {
        while (!server.notices.empty()) {
            const srvtest::Sent s = server.notices.front();
            server.notices.pop_front();
            rig.Notify(s.number, s.body);
        }
    }
    // Time passes for the server and for the view's timers alike.
    void Step(std::uint32_t ms)
    {
        server.Pass(ms);
        rig.pump.PumpNow();
        Deliver();
    }
    QPushButton* Play() const { return rig.view->Button(CTableView::kIdPlay); }
    // Enters, gets ready and waits for the first own turn (the own chair leads with this seed).
    void StartToOwnTurn()
    {
        std::string error;
        ASSERT_TRUE(server.sender.EnterGame(error)) << error;
        rig.EnterRoom();
        rig.Click(CTableView::kIdStart);
        Deliver();
        for (int step = 0; step < 2000 && !OwnTurnReady(); ++step)
            Step(20);
        ASSERT_TRUE(OwnTurnReady());
    }
    // The cards take clicks once the deal animation is over.
    bool OwnTurnReady() const
    {
        return Play()->isVisible() && rig.view->Area().Deal().timerId == 0;
    }

    // Selects by clicks the first card the table lets go, or keeps the preselected lead.
    bool SelectPlayableCard()
    {
        if (Play()->isEnabled())
            return true;
        const CCardArea& area = rig.view->Area();
        for (int i = 0; i < client::kHandSlots; ++i) {
            if (!area.Hand(kOwn)[i].visible)
                continue;
            rig.ClickOwnCard(i);
            if (Play()->isEnabled())
                return true;
            rig.ClickOwnCard(i); // not this one: lowered again
        }
        return false;
    }

    LinkedServer server;
    TableRig rig;
};

TEST_F(TableDeal, PlaysAWholeDealByMouseAndEndsWithTheServersSettlement)
{
    std::string error;
    ASSERT_TRUE(server.sender.EnterGame(error)) << error;
    rig.EnterRoom();
    ASSERT_TRUE(rig.view->Button(CTableView::kIdStart)->isVisible());
    rig.Click(CTableView::kIdStart);
    EXPECT_FALSE(rig.view->Button(CTableView::kIdStart)->isVisible());
    Deliver();
    ASSERT_TRUE(server.game->IsRunning());

    int ownPlays = 0;
    bool savedMidDeal = false;
    for (int step = 0; step < 4000 && !rig.view->ResultDlg(); ++step) {
        Step(20);
        if (!OwnTurnReady())
            continue;
        ASSERT_TRUE(SelectPlayableCard()) << "no card of the own hand may be played";
        const int before = rig.view->Area().CountHandCards(kOwn);
        rig.Click(CTableView::kIdPlay);
        // The last card may go by itself, which the server then takes as the own play.
        EXPECT_LT(rig.view->Area().CountHandCards(kOwn), before);
        ++ownPlays;
        if (!savedMidDeal && before == 7) {
            rig.Save("table-mid-deal.png");
            savedMidDeal = true;
            // Tricks were taken: the last one and the points can be looked at, and neither
            // button covers the auto-play button or the own hand.
            QPushButton* last = rig.view->Button(CTableView::kIdLastTrick);
            QPushButton* points = rig.view->Button(CTableView::kIdPoints);
            EXPECT_TRUE(last->isVisible());
            EXPECT_TRUE(points->isVisible());
            const QRect autoPlay = rig.view->Button(CTableView::kIdAutoPlay)->geometry();
            RECT hand{};
            client::GetHandRect(kOwn, rig.view->width(), rig.view->height(), hand);
            const QRect handRect(hand.left, hand.top, hand.Width(), hand.Height());
            for (const QPushButton* b : {last, points}) {
                EXPECT_FALSE(b->geometry().intersects(autoPlay));
                EXPECT_FALSE(b->geometry().intersects(handRect));
            }
            rig.Click(CTableView::kIdLastTrick);
            rig.Save("table-last-trick.png");
        }
        if (ownPlays == 1) {
            EXPECT_FALSE(rig.view->Button(CTableView::kIdLastTrick)->isVisible());
        }
    }
    ASSERT_NE(rig.view->ResultDlg(), nullptr) << "the deal never ended";
    EXPECT_FALSE(server.game->IsRunning());
    EXPECT_GE(ownPlays, 12);
    EXPECT_TRUE(savedMidDeal);
    // Every own play went through with the server's first answer.
    for (const int code : server.sender.playCodes)
        EXPECT_EQ(code, 10);

    const std::vector<srvtest::Sent> results = server.outbox.Notices(msg::GameResult::kId);
    ASSERT_EQ(results.size(), 1u);
    rules::GameResultRecord settled;
    ASSERT_TRUE(settled.Read(results[0].body));
    const client::ResultLayout& shown = rig.view->ResultDlg()->Layout();
    for (int v = 0; v < 4; ++v) {
        const int chair = CTableBase::ViewPosToChair(v, kOwnChair);
        SCOPED_TRACE(chair);
        const int points = settled.points[chair];
        const int change = settled.scoreChange[chair];
        EXPECT_EQ(plat::GbkToUtf8(shown.lines[v].points),
                  (points >= 0 ? "得分+" : "得分") + std::to_string(points) + ",");
        EXPECT_EQ(plat::GbkToUtf8(shown.lines[v].change),
                  (change >= 0 ? "积+" : "积") + std::to_string(change) + "分");
    }
    EXPECT_TRUE(rig.view->ResultDlg()->isVisible());
    EXPECT_FALSE(Play()->isVisible());
    EXPECT_FALSE(rig.view->Button(CTableView::kIdLastTrick)->isVisible());
    EXPECT_FALSE(rig.view->Button(CTableView::kIdPoints)->isVisible());
    rig.Save("result.png");

    // OK readies the table for the next deal.
    QPushButton* ok = rig.view->ResultDlg()->OkButton();
    clienttest::MouseClick(ok, ok->rect().center());
    EXPECT_FALSE(rig.view->ResultDlg()->isVisible());
    EXPECT_TRUE(rig.view->Button(CTableView::kIdStart)->isVisible());
}

TEST_F(TableDeal, RefusedLeadIsReplacedByTheServersCardOnce)
{
    StartToOwnTurn();
    CCardArea& area = rig.view->Area();
    ASSERT_TRUE(rig.view->SeatPanel().IsLeading());
    ASSERT_EQ(area.TableOpened(), 0);
    // The table lets any single card lead; the server wants the two of clubs first.
    area.SetTableOpened(1);
    rig.view->ClearSelection();
    rig.ClickOwnCard(area.LastVisibleSlot(kOwn));
    client::CardList chosen;
    ASSERT_EQ(area.GetSelectedCards(kOwn, chosen), 1);
    ASSERT_NE(chosen[0], 13);
    rig.Click(CTableView::kIdPlay);
    EXPECT_EQ(server.sender.playCodes, (std::vector<int>{msg::kPlayReplaced, 10}));
    ASSERT_EQ(area.CountPlayedCards(kOwn), 1);
    bool twoOfClubs = false;
    for (const client::CardSlot& slot : area.Played(kOwn))
        twoOfClubs = twoOfClubs || (slot.visible && slot.card == 13);
    EXPECT_TRUE(twoOfClubs);
    EXPECT_EQ(area.CountHandCards(kOwn), 12);
    EXPECT_EQ(rig.services->restarts, 0);
}

TEST_F(TableDeal, ResynchronisingRebuildsTheTableAndAFailedOneRestarts)
{
    StartToOwnTurn();
    rig.view->Area().SetHandCentred(kOwn, 2, cardtest::List({0, 1})); // out of step
    rig.view->ResyncGameState();
    EXPECT_EQ(rig.view->Area().CountHandCards(kOwn), 13);
    EXPECT_TRUE(Play()->isVisible());
    EXPECT_EQ(rig.view->SeatPanel().GetTurn(), kOwn);
    EXPECT_NE(rig.view->ClockTimerId(), 0u);
    EXPECT_EQ(rig.services->restarts, 0);

    server.sender.failType = msg::SnapshotRequest::kId;
    rig.view->ResyncGameState();
    EXPECT_EQ(rig.services->restarts, 1);
}

} // namespace
