// The table view against the stand-in server, offscreen: the own moves are mouse clicks on the
// own cards and on the play button, the other seats are the server's computer players.
#include <gtest/gtest.h>

#include <QPushButton>

#include "client/ResultDlg.h"
#include "platform/core/Random.h"
#include "rules/GameMessages.h"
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
    rig.Save("result.png");

    // OK readies the table for the next deal.
    QPushButton* ok = rig.view->ResultDlg()->OkButton();
    clienttest::MouseClick(ok, ok->rect().center());
    EXPECT_FALSE(rig.view->ResultDlg()->isVisible());
    EXPECT_TRUE(rig.view->Button(CTableView::kIdStart)->isVisible());
}

} // namespace
