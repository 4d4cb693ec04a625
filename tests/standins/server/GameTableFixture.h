#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/core/Tick.h"
#include "rules/DealRecords.h"
#include "standins/server/GameServer.h"
#include "standins/server/GameTable.h"
#include "tests/standins/server/GameBodies.h"
#include "tests/standins/server/ServerFixture.h"

namespace srvtest
{

constexpr std::uint32_t kTurnOutMs = 22001; // turn time 20 s and the table's 2 s of grace

// A fixed deal: chair 0 leads the two of clubs, chair 1 takes it with the ace and then throws
// the king and queen of diamonds, which chair 2 beats with the ace.
inline constexpr int kThrowDeal[4][13] = {{13, 14, 15, 16, 0, 1, 2, 26, 27, 28, 39, 40, 41},
                                          {25, 11, 10, 17, 3, 4, 29, 30, 31, 42, 43, 44, 45},
                                          {12, 18, 19, 20, 5, 6, 32, 33, 34, 46, 47, 48, 49},
                                          {21, 22, 23, 24, 7, 8, 9, 35, 36, 37, 38, 50, 51}};

// The rules' test deal file (test.ini in the program's folder) that deals these hands: round by
// round, to chairs 0, 3, 2, 1.
inline std::string DealIni(const int (&hands)[4][13])
{
    std::string total;
    for (int round = 0; round < 13; ++round)
        for (const int chair : {0, 3, 2, 1})
            total += std::to_string(hands[chair][round]) + "|";
    return "[Card]\nMade=1\nTotal=" + total + "\n";
}

// The stand-in server without sockets, every table a GameTable whose computers act at once; the
// clock is the test's.
class GameTableTest : public testing::Test
{
protected:
    GameTableTest()
    {
        plat::SeedRandom(20261218);
        plat::SetTickSource([this] { return now; });
    }
    ~GameTableTest() override { plat::SetTickSource({}); }

    // With several tables, `table` is the last one.
    void Open(int roomOptions, bool computers = true, int tables = 1,
              std::uint32_t computerDelayMs = 0)
    {
        srv::ServerOptions options;
        options.tables = tables;
        options.startSilver = startSilver;
        options.makeGame = [this, roomOptions, computers, computerDelayMs](int t,
                                                                           srv::TableLink& link) {
            srv::GameTableOptions o;
            o.dealSettled = dealSettled;
            o.roomId = 3001;
            o.roomOptions = roomOptions;
            o.computers = computers;
            o.computerDelayMs = computerDelayMs;
            o.stake = stake;
            auto game = std::make_unique<srv::GameTable>(t, link, o);
            table = game.get();
            return game;
        };
        server = std::make_unique<srv::GameServer>(std::move(options), outbox);
    }

    // Connects client `user` (its client id is the user id) and enters chair; the enter reply.
    Sent Enter(std::int32_t user, int chair, bool lookOn = false)
    {
        server->OnConnected(static_cast<srv::ClientId>(user));
        return Ask(user, srv::kEnterGame, EnterBody(user, 0, chair, lookOn ? 1 : 0));
    }
    Sent Ask(std::int32_t user, int id, const std::vector<std::uint8_t>& body)
    {
        const std::size_t from = outbox.sent.size();
        server->OnRequest(static_cast<srv::ClientId>(user), ++messageId, true, id, body);
        for (std::size_t i = from; i < outbox.sent.size(); ++i)
            if (outbox.sent[i].reply)
                return outbox.sent[i];
        ADD_FAILURE() << "no reply to " << id;
        return {};
    }
    void Tell(std::int32_t user, int id, const std::vector<std::uint8_t>& body)
    {
        server->OnRequest(static_cast<srv::ClientId>(user), ++messageId, false, id, body);
    }
    void Pass(std::uint32_t ms)
    {
        now += ms;
        server->Tick();
    }

    // Seats users 101 + c at the chairs, makes them ready and checks that the deal began.
    void Start(std::initializer_list<int> chairs)
    {
        for (const int c : chairs)
            ASSERT_EQ(Enter(101 + c, c).number, srv::kEnterOk);
        for (const int c : chairs)
            Tell(101 + c, srv::kReady, {});
        ASSERT_TRUE(table->IsRunning());
    }

    // What one client was told, in order.
    std::vector<Sent> Received(std::int32_t user) const
    {
        std::vector<Sent> out;
        for (const Sent& s : outbox.sent)
            if (s.client == static_cast<srv::ClientId>(user))
                out.push_back(s);
        return out;
    }
    std::vector<Sent> Notices(std::int32_t user, int id) const
    {
        std::vector<Sent> out;
        for (const Sent& s : Received(user))
            if (!s.reply && s.number == id)
                out.push_back(s);
        return out;
    }

    // The scripted player's hand: the cards of his latest start record (or of the snapshot his
    // enter reply carried), less every play of his chair he was told of or made himself.
    std::vector<int> Hand(std::int32_t user, int chair) const
    {
        std::vector<int> hand;
        std::size_t base = 0;
        const auto take = [&](const std::vector<std::uint8_t>& body, std::size_t at) {
            hand.clear();
            for (int i = 0; i < 13; ++i)
                if (const int c = IntAt(body, at + 4 * static_cast<std::size_t>(i)); c >= 0)
                    hand.push_back(c);
        };
        for (std::size_t i = 0; i < outbox.sent.size(); ++i) {
            const Sent& s = outbox.sent[i];
            if (s.client != static_cast<srv::ClientId>(user))
                continue;
            if (!s.reply && s.number == srv::kNotifyGameStart) {
                take(s.body, 64);
                base = i;
            } else if (s.reply && s.number == srv::kEnterOk &&
                       s.body.size() == rules::GameSnapshotRecord::kSize) {
                take(s.body, 628);
                base = i;
            } else if (!s.reply && s.number == srv::kNotifyCardsPlayed &&
                       IntAt(s.body, 4) == chair) {
                for (const int c : CardsAt(s.body, 80))
                    std::erase(hand, c);
            }
        }
        if (const auto own = m_ownPlays.find(user); own != m_ownPlays.end())
            for (const auto& [at, cards] : own->second)
                if (at > base)
                    for (const int c : cards)
                        std::erase(hand, c);
        return hand;
    }

    // The player plays the first card of his hand, and the cards the server names instead when it
    // refuses that; the code of the last reply.
    int PlayTurn(std::int32_t user, int chair)
    {
        std::vector<int> cards = {Hand(user, chair).front()};
        for (int tries = 0; tries < 4; ++tries) {
            const Sent r = Ask(user, srv::kGamePlayCards, PlayBody(user, chair, cards));
            if (r.number == srv::kOk) {
                EXPECT_EQ(r.body.size(), 8u);
                m_ownPlays[user].push_back({outbox.sent.size(), cards});
                return r.number;
            }
            if (r.number != srv::kPlayReplaced)
                return r.number;
            cards = CardsAt(r.body, 16);
        }
        return -1;
    }

    // Seated players play their turns until the deal is over; the others are computers.
    void PlayDeal(const std::map<int, std::int32_t>& humans)
    {
        for (int step = 0; step < 200 && table->IsRunning(); ++step) {
            if (table->InExposurePhase()) {
                Pass(kTurnOutMs + 2000);
                continue;
            }
            const int chair = table->Rules().GetCurrentChair();
            const auto human = humans.find(chair);
            ASSERT_NE(human, humans.end()) << "computers must not wait";
            ASSERT_EQ(PlayTurn(human->second, chair), srv::kOk);
        }
        ASSERT_FALSE(table->IsRunning());
    }
    // Given to every table as its deal log; set before Open.
    std::function<void(const std::string&)> dealSettled;
    // A new user's carried silver and a silver room's stake request; set before Open.
    int startSilver = 10000;
    std::int32_t stake = 1;
    std::uint32_t now = 1000;
    std::int32_t messageId = 0;
    srvtest::RecordingOutbox outbox;
    std::unique_ptr<srv::GameServer> server;
    srv::GameTable* table = nullptr;
    // Each accepted play of a scripted player, with the size of the outbox when it was made.
    std::map<std::int32_t, std::vector<std::pair<std::size_t, std::vector<int>>>> m_ownPlays;
};

} // namespace srvtest
