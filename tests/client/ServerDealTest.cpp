// The client's sender and dispatcher against the stand-in server, in one process: requests go
// straight to the server, and what it pushes is handed to the dispatcher as the frame would.
#include <deque>

#include <gtest/gtest.h>

#include "client/GameState.h"
#include "client/ServerNotify.h"
#include "platform/core/Random.h"
#include "platform/core/Tick.h"
#include "standins/server/GameServer.h"
#include "standins/server/GameTable.h"
#include "tests/client/LinkedServer.h"
#include "tests/client/RecordingClient.h"
#include "tests/framework/RecordingNotifyHost.h"
#include "tests/standins/server/ServerFixture.h"

namespace
{

using clienttest::LinkedSender;
using clienttest::RecordingClient;
constexpr std::uint32_t kTurnOutMs = 22001; // the turn and the table's grace

// The table view's part of the deal: whose turn it is, and the points of each trick.
class TurnTable : public clienttest::RecordingTable
{
public:
    TurnTable(clienttest::Events& e, CGameState& s)
        : RecordingTable(e)
        , state(s)
    {
    }
    void OnGameStart() override { next = state.GetFirstLeader(); }
    void OnCardsPlayed(std::span<const std::uint8_t> b) override
    {
        next = I32(b, rules::msg::CardsPlayed::kNextChair);
        leading = I32(b, rules::msg::CardsPlayed::kTrickComplete) != 0;
        // The server tells the seat only of the plays it made for it.
        if (I32(b, rules::msg::CardsPlayed::kChair) == 2)
            ++autoPlays;
    }
    void OnTrickTaken(std::span<const std::uint8_t> b) override
    {
        ++tricks;
        for (int c = 0; c < 4; ++c)
            state.SetPoints(c, I32(b, rules::msg::TrickTaken::kPoints + 4 * c));
    }
    static int I32(std::span<const std::uint8_t> b, std::size_t at)
    {
        std::int32_t v = 0;
        rules::msg::GetI32(b, at, v);
        return v;
    }
    void OnGameResult(std::span<const std::uint8_t> b) override
    {
        ++results;
        result.Read(b);
    }

    CGameState& state;
    int next = -1;
    bool leading = true;
    int tricks = 0;
    int results = 0;
    int autoPlays = 0;
    rules::GameResultRecord result;
};

class ServerDeal : public testing::Test
{
protected:
    ServerDeal()
        : table(client.events, state)
    {
        plat::SeedRandom(20261219);
        // User 5001 at chair 2 of table 0.
        fw::HallCommandLine line = client.host.Room().CommandLine();
        line.tableNo = 0;
        line.gameNumber = 77;
        client.host.Room().SetCommandLine(line);
        sender.SetApp(&client.host);
        sender.SetGameState(&state);
        notify.SetHost(&framework);
        notify.SetClient(&client, &state);
        state.SetHost(&client);
        client.tableView = &table;
    }

    void Deliver()
    {
        while (!notices.empty()) {
            const srvtest::Sent s = notices.front();
            notices.pop_front();
            notify.OnNotify(s.number, s.body.data(), s.body.size());
        }
    }

    void Pass(std::uint32_t ms) { linked.Pass(ms); }

    clienttest::LinkedServer linked;
    std::deque<srvtest::Sent>& notices = linked.notices;
    LinkedSender& sender = linked.sender;
    RecordingNotifyHost framework;
    RecordingClient client;
    CGameState state;
    TurnTable table;
    CServerNotify notify;
};

TEST_F(ServerDeal, PlaysAWholeDealWithItsOwnAndAutomaticPlays)
{
    std::string error;
    ASSERT_TRUE(sender.EnterGame(error)) << error;
    ASSERT_TRUE(sender.SendReady(error));
    Deliver();
    ASSERT_TRUE(linked.game->IsRunning());
    ASSERT_EQ(state.GetGameCount(), 1);

    int ownTurns = 0;
    int ownPlays = 0;
    int ownLeads = 0;
    for (int step = 0; step < 100 && linked.game->IsRunning(); ++step) {
        Deliver();
        if (table.next != 2) {
            Pass(kTurnOutMs);
            continue;
        }
        // Every other turn is left to the server, which plays for the seat.
        if (++ownTurns % 2 == 0) {
            Pass(kTurnOutMs);
            continue;
        }
        ASSERT_TRUE(sender.FetchGameState());
        std::array<std::int32_t, 13> cards;
        cards.fill(-1);
        cards[0] = state.GetHandCard(0);
        // Right after a trick the snapshot counts no plays, so the lead is seen as a lead.
        if (table.leading) {
            EXPECT_TRUE(state.IsTrickEmpty());
            ++ownLeads;
        } else {
            EXPECT_GT(state.GetTrickPlays(), 0);
        }
        std::array<std::int32_t, 13> replaced;
        replaced.fill(-1);
        int next = -1;
        int lead = 0;
        if (!sender.SendPlayCards(cards, replaced, next, lead)) {
            ASSERT_NE(replaced[0], -1) << "a refused play names the cards to play";
            ASSERT_TRUE(sender.SendPlayCards(replaced, cards, next, lead));
        }
        ++ownPlays;
        table.next = next;
        table.leading = lead != 0;
    }
    Deliver();
    EXPECT_FALSE(linked.game->IsRunning());
    EXPECT_EQ(table.results, 1);
    EXPECT_EQ(table.tricks, 13);
    EXPECT_GT(ownPlays, 0);
    EXPECT_GT(ownLeads, 0);
    EXPECT_GT(table.autoPlays, 0);
    // The points the tricks brought add up to the settlement's.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(state.GetPoints(c), table.result.points[c]) << c;
}

} // namespace
