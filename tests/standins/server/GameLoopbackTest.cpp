#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/MessageQueue.h"
#include "rules/DealRecords.h"
#include "standins/server/GameTable.h"
#include "standins/server/StandinServer.h"
#include "tests/net/OxtTestPeer.h"
#include "tests/standins/server/GameBodies.h"
#include "tests/standins/server/ServerFixture.h"

using srvtest::CardsAt;
using srvtest::IntAt;
using srvtest::PlayBody;

namespace
{

// One scripted player on a connection of its own.
struct Player {
    std::unique_ptr<COxtSocket> socket;
    int chair = 0;
    // Filled from the start record and shortened only when the server accepts a play.
    std::vector<int> hand;
    std::vector<int> order; // notification ids as they came
    std::vector<std::int32_t> points = {0, 0, 0, 0};
    // Empty from a deal's start record until its result notice. It outlives the deal, until the
    // next start record resets it.
    std::optional<rules::GameResultRecord> result;
};

// Four scripted clients play whole deals against the stand-in server on 127.0.0.1.
class GameLoopbackTest : public testing::Test
{
protected:
    GameLoopbackTest()
    {
        // The connections are given this thread's id, so its message queue has to exist before
        // they are made.
        plat::EnsureMessageQueue();
        srv::GameTableOptions game;
        game.computers = false;
        game.computerDelayMs = 0;
        srv::ServerOptions options;
        options.tables = 1;
        options.makeGame = srv::MakeGameTables(game);
        plat::Key128 key{};
        std::copy(oxttest::kKey.begin(), oxttest::kKey.end(), key.begin());
        server = std::make_unique<srv::StandinServer>(std::move(options), key);
        EXPECT_TRUE(server->Start(0));
    }
    ~GameLoopbackTest() override
    {
        // A socket is still null when SeatFour stopped early. The clients close before the server
        // stops.
        for (Player& p : players)
            if (p.socket)
                p.socket->Close();
        server->Stop();
    }

    OxtMessage Ask(Player& p, int id, const std::vector<std::uint8_t>& body)
    {
        OxtDeliveryInfo send;
        send.replyExpected = 1;
        OxtMessage reply;
        int timedOut = 0;
        // A failed request is recorded but does not stop the test; the caller then gets the reply
        // as it was left.
        EXPECT_TRUE(
            p.socket->Request(send, oxttest::MakeMessage(id, body), &reply, &timedOut, 5000));
        return reply;
    }
    void Tell(Player& p, int id, const std::vector<std::uint8_t>& body)
    {
        OxtDeliveryInfo send;
        int timedOut = 0;
        // Without a place for a reply and with no time to wait, this only sends; what follows from
        // it comes as notifications.
        EXPECT_TRUE(p.socket->Request(send, oxttest::MakeMessage(id, body), nullptr, &timedOut, 0));
    }

    void SeatFour()
    {
        for (int c = 0; c < 4; ++c) {
            Player& p = players[static_cast<std::size_t>(c)];
            p.chair = c;
            p.socket = oxttest::GameSocket();
            ASSERT_TRUE(p.socket->Connect("127.0.0.1", server->Port(), 5, 0, GetCurrentThreadId(),
                                          OXT_MODE_HELLO, {}, 0));
            // The pointer stays good because `players` is a fixed array whose elements never move.
            byConnection[p.socket->GetConnectionId()] = &p;
            // User ids follow the chairs: chair 0 is 7001 and chair 3 is 7004. PlayTurn builds the
            // same ids again.
            ASSERT_EQ(Ask(p, srv::kEnterGame, srvtest::EnterBody(7001 + c, 0, c)).head.Number(),
                      static_cast<std::uint32_t>(srv::kEnterOk));
        }
    }

    // Takes one notification into its player's view; false when none came in time.
    bool Receive(int ms)
    {
        auto n = oxttest::NextNotify(ms);
        if (!n)
            return false;
        const auto it = byConnection.find(n->info.connectionId);
        // Still counts as received: false is kept for "nothing came", on which Drain stops and the
        // test fails.
        if (it == byConnection.end())
            return true;
        Player& p = *it->second;
        const int id = static_cast<int>(n->message.head.Number());
        const std::vector<std::uint8_t> body = oxttest::BodyOf(n->message);
        p.order.push_back(id);
        switch (id) {
        case srv::kNotifyGameStart:
            p.hand.clear();
            for (int i = 0; i < 13; ++i)
                p.hand.push_back(IntAt(body, 64 + 4 * static_cast<std::size_t>(i)));
            p.result.reset();
            // All four start records carry this, and all are taken in before the first play, so
            // none can undo a later turn.
            turn = IntAt(body, 20);
            break;
        case srv::kNotifyCardsPlayed: {
            const std::vector<int> cards = CardsAt(body, 80);
            EXPECT_NE(IntAt(body, 4), p.chair) << "own plays come back as replies only";
            // A card is played once in a deal, so the first card names the play. Several players
            // are told of the same play: the first copy moves the turn, and later ones, or one
            // whose reply was already handled, change nothing. The check for an empty list guards
            // front().
            if (!cards.empty() && played.insert(cards.front()).second)
                turn = IntAt(body, 8);
            break;
        }
        case srv::kNotifyTrickTaken:
            // The points so far, not those of one trick, so they replace the old values.
            for (int c = 0; c < 4; ++c)
                p.points[static_cast<std::size_t>(c)] =
                    IntAt(body, 4 + 4 * static_cast<std::size_t>(c));
            break;
        case srv::kNotifyGameResult:
            p.result.emplace();
            EXPECT_TRUE(p.result->Read(body));
            break;
        default:
            break;
        }
        return true;
    }
    void Drain()
    {
        // A wait of 0 takes only what has already arrived.
        while (Receive(0)) {
        }
    }
    bool AllHaveResults() const
    {
        return std::all_of(players.begin(), players.end(),
                           [](const Player& p) { return p.result.has_value(); });
    }

    // The player to move plays his first card, or the cards the server names instead. False
    // once the deal is over.
    bool PlayTurn()
    {
        // `turn` must be a chair from 0 to 3 here, so no call may come before the start records
        // have replaced its first value of -1.
        Player& p = players[static_cast<std::size_t>(turn)];
        if (p.hand.empty())
            return false;
        // A blind choice that may break the rules of play. The server then answers with the cards
        // it wants, a count at byte 16 and the ids from byte 20, and the next try plays those.
        std::vector<int> cards = {p.hand.front()};
        for (int tries = 0; tries < 4; ++tries) {
            const OxtMessage reply =
                Ask(p, srv::kGamePlayCards, PlayBody(7001 + p.chair, p.chair, cards));
            const auto body = oxttest::BodyOf(reply);
            const int code = static_cast<int>(reply.head.Number());
            if (code == srv::kOk) {
                for (const int c : cards)
                    std::erase(p.hand, c);
                // Marked before any notification of this play is read, so the copies sent to the
                // others cannot move the turn again.
                played.insert(cards.front());
                turn = IntAt(body, 0);
                ++plays;
                return true;
            }
            if (code != srv::kPlayReplaced)
                return false; // the deal ended early and the news is still on its way
            cards = CardsAt(body, 16);
        }
        ADD_FAILURE() << "no card was accepted";
        return false;
    }

    std::unique_ptr<srv::StandinServer> server;
    std::array<Player, 4> players;
    std::map<std::uint32_t, Player*> byConnection;
    int turn = -1;
    int plays = 0;
    std::set<int> played; // first cards of the plays seen, so a late copy changes nothing
};

TEST_F(GameLoopbackTest, FourClientsPlayWholeDeals)
{
    SeatFour();
    for (int deal = 0; deal < 2; ++deal) {
        SCOPED_TRACE(deal);
        plays = 0;
        // The same card ids come back in the next deal. Left in the set, they would pass for plays
        // already seen and notifications would no longer move the turn.
        played.clear();
        for (Player& p : players)
            Tell(p, srv::kReady, {});
        // Every player has his start record and the play start before the first play.
        const auto startedAll = [&] {
            // Exactly one is right in the second deal too, as `order` is emptied after each deal.
            return std::all_of(players.begin(), players.end(), [](const Player& p) {
                return std::count(p.order.begin(), p.order.end(), srv::kNotifyPlayStart) == 1;
            });
        };
        // This wait also lets the start records clear the last deal's results; with those in place
        // the loop below would end before a card was played.
        while (!startedAll())
            ASSERT_TRUE(Receive(5000));

        std::set<int> dealt;
        for (const Player& p : players)
            dealt.insert(p.hand.begin(), p.hand.end());
        // Four hands of 13 give 52 different ids only if no card was dealt twice. The set is
        // sorted, so its first element is the lowest id.
        EXPECT_EQ(dealt.size(), 52u);
        EXPECT_EQ(*dealt.begin(), 0);

        bool checked = false;
        while (!AllHaveResults()) {
            Drain();
            // News comes first, so that `turn` is up to date and no play is tried after the last
            // result. When no play was possible, the deal must be ending, and the next
            // notification gets 5 s to arrive.
            if (AllHaveResults() || !PlayTurn()) {
                ASSERT_TRUE(AllHaveResults() || Receive(5000));
                continue;
            }
            // 21 plays are five full tricks of four and one card of the sixth, hence the
            // trickPlays of 1 expected below.
            if (plays == 21 && !checked) {
                // A snapshot mid-deal agrees with what the player was told.
                checked = true;
                Player& p = players[0];
                const OxtMessage reply = Ask(p, srv::kGameSnapshot, {});
                ASSERT_EQ(reply.head.Number(), static_cast<std::uint32_t>(srv::kOk));
                // Takes in the notice of the last full trick, if it is still waiting, before the
                // points are compared.
                Drain();
                rules::GameSnapshotRecord r;
                ASSERT_TRUE(r.Read(oxttest::BodyOf(reply)));
                std::vector<int> hand(std::begin(r.hand), std::end(r.hand));
                // Empty places in the record's hand hold -1. Both hands are sorted because the
                // order of the cards may differ.
                std::erase(hand, -1);
                std::vector<int> mine = p.hand;
                std::sort(hand.begin(), hand.end());
                std::sort(mine.begin(), mine.end());
                EXPECT_EQ(hand, mine);
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(r.points[c], p.points[static_cast<std::size_t>(c)]);
                EXPECT_EQ(r.trickPlays, 1);
            }
        }
        EXPECT_TRUE(checked);
        for (const Player& p : players) {
            int sum = 0;
            for (int c = 0; c < 4; ++c)
                sum += p.result->scoreChange[c];
            // What some players win the others lose, so a deal's changes cancel out.
            EXPECT_EQ(sum, 0);
            // Start, play start, then plays; the result comes once, after every play.
            const auto at = [&](int id) {
                // Position of the first notification with this id.
                return std::find(p.order.begin(), p.order.end(), id) - p.order.begin();
            };
            EXPECT_LT(at(srv::kNotifyGameStart), at(srv::kNotifyPlayStart));
            EXPECT_LT(at(srv::kNotifyPlayStart), at(srv::kNotifyCardsPlayed));
            EXPECT_EQ(std::count(p.order.begin(), p.order.end(), srv::kNotifyGameResult), 1);
            const auto after = p.order.begin() + at(srv::kNotifyGameResult);
            EXPECT_EQ(std::count(after, p.order.end(), srv::kNotifyCardsPlayed), 0);
        }
        // The counts and positions above are meant for one deal, so the next one starts with an
        // empty list.
        for (Player& p : players)
            p.order.clear();
    }
}

} // namespace
