#include "standins/server/GameTable.h"

#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"
#include "platform/core/Tick.h"
#include "rules/DealRecords.h"
#include "standins/server/GameServer.h"
#include "tests/platform/core/TempDir.h"
#include "tests/standins/server/GameBodies.h"
#include "tests/standins/server/GameTableFixture.h"
#include "tests/standins/server/ServerFixture.h"

using srvtest::CardsAt;
using srvtest::EnterBody;
using srvtest::IntAt;
using srvtest::PlayBody;
using srvtest::Sent;

using srvtest::GameTableTest;
using srvtest::kTurnOutMs;

namespace
{

// A looker-on of chair 0 sees everything the table does, in order.
struct DealLog {
    std::vector<int> order; // notification ids
    std::vector<int> played;
    int tricks = 0;
    int completedFlags = 0;
    rules::GameResultRecord result;
};

DealLog ReadLog(const std::vector<Sent>& received)
{
    DealLog log;
    for (const Sent& s : received) {
        if (s.reply)
            continue;
        log.order.push_back(s.number);
        if (s.number == srv::kNotifyCardsPlayed) {
            for (const int c : CardsAt(s.body, 80))
                log.played.push_back(c);
            log.completedFlags += IntAt(s.body, 12);
        }
        if (s.number == srv::kNotifyTrickTaken)
            ++log.tricks;
        if (s.number == srv::kNotifyGameResult) {
            EXPECT_TRUE(log.result.Read(s.body));
        }
    }
    return log;
}

class WholeDeal : public GameTableTest, public testing::WithParamInterface<int>
{
};

TEST_P(WholeDeal, OneHumanThreeComputersAndALookerOn)
{
    Open(GetParam());
    ASSERT_EQ(Enter(101, 2).number, srv::kEnterOk);
    ASSERT_EQ(Enter(900, 2, true).number, srv::kEnterOk);
    Tell(101, srv::kReady, {});
    ASSERT_TRUE(table->IsRunning());
    PlayDeal({{2, 101}});

    const DealLog log = ReadLog(Received(900));
    // The looker-on's start record has no hand; play starts after it and before every play.
    const auto start = Notices(900, srv::kNotifyGameStart);
    ASSERT_EQ(start.size(), 1u);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(IntAt(start[0].body, 64 + 4 * static_cast<std::size_t>(i)), -1);
    const auto at = [&](int id) {
        return std::find(log.order.begin(), log.order.end(), id) - log.order.begin();
    };
    EXPECT_LT(at(srv::kNotifyGameStart), at(srv::kNotifyPlayStart));
    EXPECT_LT(at(srv::kNotifyPlayStart), at(srv::kNotifyCardsPlayed));
    // The result closes the deal, the score update follows it, and nothing of the deal after.
    const auto result = at(srv::kNotifyGameResult);
    ASSERT_LT(result + 1, static_cast<std::ptrdiff_t>(log.order.size()));
    EXPECT_EQ(log.order[static_cast<std::size_t>(result) + 1], srv::kNotifyScores);
    EXPECT_EQ(std::count(log.order.begin() + result, log.order.end(), srv::kNotifyCardsPlayed), 0);
    // Every trick is reported once, right after the play that completed it.
    EXPECT_EQ(log.tricks, log.completedFlags);
    for (std::size_t i = 0; i + 1 < log.order.size(); ++i)
        if (log.order[i] == srv::kNotifyTrickTaken) {
            EXPECT_EQ(log.order[i - 1], srv::kNotifyCardsPlayed);
        }

    // Every card is played once or is still in a hand at the end.
    std::multiset<int> cards(log.played.begin(), log.played.end());
    for (const auto& hand : log.result.remainingHands)
        for (const int c : hand)
            if (c >= 0)
                cards.insert(c);
    EXPECT_EQ(cards.size(), 52u);
    EXPECT_EQ(std::set<int>(cards.begin(), cards.end()).size(), 52u);
    EXPECT_EQ(log.played.size() % 4, 0u);

    int sum = 0;
    for (int c = 0; c < 4; ++c)
        sum += log.result.scoreChange[c];
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(log.result.resultFlags & rules::kResultOver, rules::kResultOver);
    // The player's account follows the settlement.
    EXPECT_EQ(server->FindAccount(101)->points, standin::kStartPoints + log.result.scoreChange[2]);
}

INSTANTIATE_TEST_SUITE_P(Variants, WholeDeal, testing::Values(0, 0x10, 0x20, 0x40),
                         [](const testing::TestParamInfo<int>& p) {
                             return "Options" + std::to_string(p.param);
                         });

TEST_F(GameTableTest, FourHumansPlayTwoDealsAndTheHandsMatchTheSnapshot)
{
    Open(0, false);
    for (int c = 0; c < 4; ++c)
        ASSERT_EQ(Enter(101 + c, c).number, srv::kEnterOk);
    for (int deal = 0; deal < 2; ++deal) {
        for (int c = 0; c < 4; ++c)
            Tell(101 + c, srv::kReady, {});
        ASSERT_TRUE(table->IsRunning());
        // Half way through, each player's snapshot agrees with what he was told.
        for (int i = 0; i < 10; ++i) {
            const int chair = table->Rules().GetCurrentChair();
            ASSERT_EQ(PlayTurn(101 + chair, chair), srv::kOk);
        }
        for (int c = 0; c < 4; ++c) {
            const Sent snap = Ask(101 + c, srv::kGameSnapshot, {});
            ASSERT_EQ(snap.number, srv::kOk);
            rules::GameSnapshotRecord r;
            ASSERT_TRUE(r.Read(snap.body));
            std::vector<int> hand = Hand(101 + c, c);
            std::vector<int> snapHand;
            for (const int card : r.hand)
                if (card >= 0)
                    snapHand.push_back(card);
            std::sort(hand.begin(), hand.end());
            std::sort(snapHand.begin(), snapHand.end());
            EXPECT_EQ(snapHand, hand);
            EXPECT_EQ(r.cardsHeld[c], static_cast<std::int32_t>(hand.size()));
            const auto tricks = Notices(101 + c, srv::kNotifyTrickTaken);
            ASSERT_FALSE(tricks.empty());
            for (int p = 0; p < 4; ++p)
                EXPECT_EQ(r.points[p],
                          IntAt(tricks.back().body, 4 + 4 * static_cast<std::size_t>(p)));
        }
        std::map<int, std::int32_t> humans;
        for (int c = 0; c < 4; ++c)
            humans[c] = 101 + c;
        PlayDeal(humans);
    }
    EXPECT_EQ(table->DealsPlayed(), 2);
    // A player never hears of his own accepted plays again.
    for (const Sent& s : Notices(101, srv::kNotifyCardsPlayed))
        EXPECT_NE(IntAt(s.body, 4), 0);
}

TEST_F(GameTableTest, PlaysOutOfTurnOrOfCardsNotHeldAreRefusedAndChangeNothing)
{
    Open(0);
    Start({0, 1});
    // Let the computers move until one of the two humans is to play.
    while (table->Rules().GetCurrentChair() > 1)
        Pass(kTurnOutMs);
    const int mover = table->Rules().GetCurrentChair();
    const int other = 1 - mover;
    const auto before = Ask(101 + mover, srv::kGameSnapshot, {}).body;

    const std::vector<int> otherCard = {Hand(101 + other, other).front()};
    struct Case {
        const char* name;
        std::int32_t user;
        int chair; // what the body claims
        std::vector<int> cards;
    };
    const Case cases[] = {
        {"out of turn", 101 + other, other, otherCard},
        {"out of turn, claiming the mover's chair",
         101 + other,
         mover,
         {Hand(101 + other, other).front()}},
        {"card held by another chair", 101 + mover, mover, otherCard},
        {"the same card twice",
         101 + mover,
         mover,
         {Hand(101 + mover, mover).front(), Hand(101 + mover, mover).front()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Sent r = Ask(c.user, srv::kGamePlayCards, PlayBody(c.user, c.chair, c.cards));
        EXPECT_EQ(r.number, srv::kRequestFailed);
        EXPECT_EQ(Ask(101 + mover, srv::kGameSnapshot, {}).body, before);
    }
    // A body that is not a play record at all.
    EXPECT_EQ(Ask(101 + mover, srv::kGamePlayCards, {1, 2, 3}).number, srv::kRequestFailed);
    EXPECT_EQ(Ask(101 + mover, srv::kGameSnapshot, {}).body, before);
    // The trump and kitty requests of other games are refused.
    EXPECT_EQ(Ask(101 + mover, srv::kGameCallTrump, std::vector<std::uint8_t>(48)).number,
              srv::kRequestFailed);
    EXPECT_EQ(Ask(101 + mover, srv::kGameBuryCards, std::vector<std::uint8_t>(160)).number,
              srv::kRequestFailed);
}

TEST_F(GameTableTest, AnIllegalFollowIsAnsweredWithTheCardsToPlay)
{
    Open(0, false);
    Start({0, 1, 2, 3});
    // The first lead must be the two of clubs alone; anything else is replaced by it.
    const int leader = table->Rules().GetCurrentChair();
    std::vector<int> hand = Hand(101 + leader, leader);
    std::erase(hand, rules::kTwoOfClubs);
    const Sent r =
        Ask(101 + leader, srv::kGamePlayCards, PlayBody(101 + leader, leader, {hand[0]}));
    ASSERT_EQ(r.number, srv::kPlayReplaced);
    EXPECT_EQ(IntAt(r.body, 0), 101 + leader);
    EXPECT_EQ(IntAt(r.body, 12), leader);
    EXPECT_EQ(CardsAt(r.body, 16), std::vector<int>{rules::kTwoOfClubs});
    EXPECT_EQ(table->Rules().GetCurrentChair(), leader);
    EXPECT_EQ(
        Ask(101 + leader, srv::kGamePlayCards, PlayBody(101 + leader, leader, {rules::kTwoOfClubs}))
            .number,
        srv::kOk);
}

TEST_F(GameTableTest, ABeatenThrowIsShownAndItsForcedCardsPlayedOnTheResend)
{
    TempDir dir;
    dir.Write("test.ini", srvtest::DealIni(srvtest::kThrowDeal));
    plat::SetProgramDir(dir.Path());

    Open(0, false);
    Start({0, 1, 2, 3});
    plat::SetProgramDir({});
    ASSERT_EQ(table->Rules().GetCurrentChair(), 0);
    ASSERT_EQ(Ask(101, srv::kGamePlayCards, PlayBody(101, 0, {13})).number, srv::kOk);
    for (const int chair : {3, 2})
        ASSERT_EQ(PlayTurn(101 + chair, chair), srv::kOk);
    ASSERT_EQ(Ask(102, srv::kGamePlayCards, PlayBody(102, 1, {25})).number, srv::kOk);
    ASSERT_EQ(table->Rules().GetCurrentChair(), 1);

    const Sent r = Ask(102, srv::kGamePlayCards, PlayBody(102, 1, {11, 10}));
    ASSERT_EQ(r.number, srv::kPlayReplaced);
    const std::vector<int> forced = CardsAt(r.body, 16);
    ASSERT_EQ(forced.size(), 1u);
    EXPECT_TRUE(forced[0] == 10 || forced[0] == 11);
    // The others saw the throw, then the forced card; the thrower hears of neither.
    const auto shown = Notices(101, srv::kNotifyShowCards);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(IntAt(shown[0].body, 4), 1);
    EXPECT_EQ(CardsAt(shown[0].body, 80), (std::vector<int>{11, 10}));
    const auto played = Notices(101, srv::kNotifyCardsPlayed);
    EXPECT_EQ(CardsAt(played.back().body, 80), forced);
    EXPECT_EQ(IntAt(played.back().body, 60), 1);
    EXPECT_TRUE(Notices(102, srv::kNotifyShowCards).empty());

    // The client plays the named card; the reply is that of the forced play.
    const Sent resend = Ask(102, srv::kGamePlayCards, PlayBody(102, 1, forced));
    ASSERT_EQ(resend.number, srv::kOk);
    EXPECT_EQ(IntAt(resend.body, 0), IntAt(played.back().body, 8));
    EXPECT_EQ(IntAt(resend.body, 0), table->Rules().GetCurrentChair());
    EXPECT_EQ(table->Rules().CardsHeld(1), 11);
}

TEST_F(GameTableTest, APlayerWhoLetsHisClockRunOutIsPlayedFor)
{
    Open(0);
    Start({0});
    ASSERT_EQ(table->Rules().GetCurrentChair(), 0) << "computers play at once";
    const std::size_t handBefore = Hand(101, 0).size();

    Pass(kTurnOutMs - 1001);
    EXPECT_EQ(table->Rules().GetCurrentChair(), 0);
    // Another player's report does not shorten the clock.
    Tell(101, srv::kGamePlayCards, PlayBody(101, 0, {}));
    EXPECT_EQ(table->Rules().GetCurrentChair(), 0);
    Pass(1001);
    const auto mine = Notices(101, srv::kNotifyCardsPlayed);
    ASSERT_FALSE(mine.empty());
    bool playedFor = false;
    for (const Sent& s : mine)
        playedFor = playedFor || IntAt(s.body, 4) == 0;
    EXPECT_TRUE(playedFor);
    EXPECT_EQ(Hand(101, 0).size(), handBefore - 1);
}

TEST_F(GameTableTest, ADroppedPlayerIsPlayedForAndResumesFromHisEnterReply)
{
    Open(0);
    Start({0, 1});
    server->OnDisconnected(101);

    // The deal goes on: chair 0 is played for at its time-outs, chair 1 plays himself.
    for (int step = 0; step < 12 && table->IsRunning(); ++step) {
        if (table->Rules().GetCurrentChair() == 1)
            ASSERT_EQ(PlayTurn(102, 1), srv::kOk);
        else
            Pass(kTurnOutMs);
    }
    ASSERT_TRUE(table->IsRunning());
    const int heldBefore = table->Rules().CardsHeld(0);
    ASSERT_LT(heldBefore, 13);

    const Sent enter = Enter(101, 0);
    ASSERT_EQ(enter.number, srv::kEnterOk);
    rules::GameSnapshotRecord r;
    ASSERT_TRUE(r.Read(enter.body));
    EXPECT_EQ(r.cardsHeld[0], heldBefore);
    EXPECT_EQ(std::count_if(std::begin(r.hand), std::end(r.hand), [](int c) { return c >= 0; }),
              heldBefore);
    // He plays on from the snapshot's hand.
    while (table->IsRunning() && table->Rules().GetCurrentChair() != 0) {
        if (table->Rules().GetCurrentChair() == 1)
            ASSERT_EQ(PlayTurn(102, 1), srv::kOk);
        else
            Pass(kTurnOutMs);
    }
    if (table->IsRunning()) {
        EXPECT_EQ(PlayTurn(101, 0), srv::kOk);
    }
}

// The accounts settle every deal, a dropped player's too, and the score update shows them.
TEST_F(GameTableTest, TheDealSettlesIntoTheAccountsAndTheScoreUpdateShowsThem)
{
    Open(0);
    Start({0, 1});
    server->OnDisconnected(101);
    for (int step = 0; step < 200 && table->IsRunning(); ++step) {
        if (table->Rules().GetCurrentChair() == 1)
            ASSERT_EQ(PlayTurn(102, 1), srv::kOk);
        else
            Pass(kTurnOutMs);
    }
    ASSERT_FALSE(table->IsRunning());
    const auto results = Notices(102, srv::kNotifyGameResult);
    ASSERT_EQ(results.size(), 1u);
    rules::GameResultRecord result;
    ASSERT_TRUE(result.Read(results[0].body));
    ASSERT_NE(result.scoreChange[0], 0);
    EXPECT_EQ(server->FindAccount(101)->points, standin::kStartPoints + result.scoreChange[0]);

    const srv::Account& own = *server->FindAccount(102);
    EXPECT_EQ(own.points, standin::kStartPoints + result.scoreChange[1]);
    EXPECT_EQ(own.carried, 10000 + result.silverChange[1]);
    const auto scores = Notices(102, srv::kNotifyScores);
    ASSERT_FALSE(scores.empty());
    const std::vector<std::uint8_t>& entries = scores.back().body;
    EXPECT_EQ(IntAt(entries, 20 + 52), 102);
    EXPECT_EQ(IntAt(entries, 20 + 52 + 8), own.points);
    EXPECT_EQ(IntAt(entries, 20 + 52 + 12), own.carried);

    // Clients ignore departures during a deal: after it the table hears again that he left, then
    // that a computer took his chair.
    std::vector<std::pair<int, std::int32_t>> after;
    bool over = false;
    for (const Sent& s : Received(102)) {
        over = over || (!s.reply && s.number == srv::kNotifyGameResult);
        if (over && (s.number == srv::kNotifyPlayerLeft || s.number == srv::kNotifyPlayerSeated))
            after.emplace_back(s.number,
                               IntAt(s.body, s.number == srv::kNotifyPlayerLeft ? 4 : 16));
    }
    const std::vector<std::pair<int, std::int32_t>> expected = {{srv::kNotifyPlayerLeft, 0},
                                                                {srv::kNotifyPlayerSeated, 0}};
    EXPECT_EQ(after, expected);
    EXPECT_EQ(IntAt(Notices(102, srv::kNotifyPlayerLeft).back().body, 0), 101);
}

// A silver room settles silver by the stake; a loss beyond what a player carries takes what he
// has and no more, so the account and the score update end at 0, and the winners get no more
// than the losers paid. A room without the silver flag moves no silver at all.
TEST_F(GameTableTest, ASilverRoomSettlesALossBeyondTheCarriedSilverToNothing)
{
    struct Case {
        const char* name;
        int roomOptions;
        std::int32_t stake;
        int multiplier; // the stake times the deposit factor of a smallest deposit below 200
    };
    const Case cases[] = {
        {"silver room", 0x4, 1, 1},
        {"silver exposure room, stake 3", 0x24, 3, 3},
        {"no silver flag", 0x20, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outbox.sent.clear();
        m_ownPlays.clear();
        startSilver = 40;
        stake = c.stake;
        Open(c.roomOptions);
        Start({0});
        bool beyond = false;
        for (int deal = 0; deal < 12 && !beyond; ++deal) {
            const std::int32_t carried = server->FindAccount(101)->carried;
            if (deal > 0) {
                Tell(101, srv::kReady, {});
                ASSERT_TRUE(table->IsRunning());
            }
            PlayDeal({{0, 101}});
            const auto results = Notices(101, srv::kNotifyGameResult);
            ASSERT_EQ(results.size(), static_cast<std::size_t>(deal + 1));
            rules::GameResultRecord result;
            ASSERT_TRUE(result.Read(results.back().body));
            EXPECT_EQ(result.multiplier, c.multiplier);
            if (c.multiplier == 0) {
                for (const std::int32_t change : result.silverChange)
                    EXPECT_EQ(change, 0);
                EXPECT_EQ(server->FindAccount(101)->carried, 40);
                break;
            }
            // The base stake follows the lowest score at the table.
            ASSERT_GT(result.baseStake, 0);
            int sum = 0;
            for (int chair = 0; chair < 4; ++chair)
                sum += result.silverChange[chair];
            EXPECT_LE(sum, 0) << "a settlement made silver";
            beyond = result.scoreChange[0] / result.baseStake * c.multiplier < -carried;
            if (!beyond)
                continue;
            EXPECT_EQ(result.depositBefore[0], carried);
            EXPECT_EQ(result.silverChange[0], -carried);
            EXPECT_EQ(server->FindAccount(101)->carried, 0);
            const std::vector<std::uint8_t> update = Notices(101, srv::kNotifyScores).back().body;
            EXPECT_EQ(IntAt(update, 20), 101);
            EXPECT_EQ(IntAt(update, 20 + 8), server->FindAccount(101)->points);
            EXPECT_EQ(IntAt(update, 20 + 12), 0);
        }
        EXPECT_EQ(beyond, c.multiplier != 0) << "no deal lost more than the silver carried";
    }
}

TEST_F(GameTableTest, ADealWhoseLastPlayerLeftIsPlayedOutAtOnceAndItsChairFreed)
{
    Open(0);
    Start({0});
    server->OnDisconnected(101);
    EXPECT_FALSE(table->IsRunning());
    EXPECT_TRUE(table->IsComputer(0));
    EXPECT_EQ(table->DealsPlayed(), 1);
}

// The clients learn the computer players from the server alone, as seated players with a record.
TEST_F(GameTableTest, ComputerPlayersAreAnnouncedAsSeatedPlayers)
{
    Open(0);
    const auto record = [](const Sent& s, int chair) {
        SCOPED_TRACE(chair);
        ASSERT_EQ(s.body.size(), 136u);
        EXPECT_LT(IntAt(s.body, 0), 0); // no real user has the id
        EXPECT_EQ(IntAt(s.body, 12), 0);
        EXPECT_EQ(IntAt(s.body, 16), chair);
        EXPECT_EQ(plat::GbkToUtf8(plat::FieldText(reinterpret_cast<const char*>(&s.body[36]), 32)),
                  "电脑" + std::to_string(chair + 1));
        EXPECT_GT(IntAt(s.body, 84), 0);
    };
    // The newcomer hears of the three after his enter reply.
    ASSERT_EQ(Enter(101, 0).number, srv::kEnterOk);
    const std::vector<Sent> first = Received(101);
    ASSERT_TRUE(first[0].reply);
    const auto computers = Notices(101, srv::kNotifyPlayerSeated);
    ASSERT_EQ(computers.size(), 3u);
    for (int c = 1; c < 4; ++c)
        record(computers[static_cast<std::size_t>(c - 1)], c);
    const std::int32_t computer1 = IntAt(computers[0].body, 0);
    // ... and before any of them acts.
    const auto firstOf = [&](int id) {
        return std::find_if(first.begin(), first.end(),
                            [id](const Sent& s) { return !s.reply && s.number == id; }) -
               first.begin();
    };
    EXPECT_LT(firstOf(srv::kNotifyPlayerSeated), firstOf(srv::kNotifyReady));
    EXPECT_LT(firstOf(srv::kNotifyReady), static_cast<std::ptrdiff_t>(first.size()));

    // A later arrival takes chair 1: the computer leaves it before he is seated.
    outbox.sent.clear();
    ASSERT_EQ(Enter(102, 1).number, srv::kEnterOk);
    std::vector<int> told;
    for (const Sent& s : Received(101))
        if (s.number == srv::kNotifyPlayerLeft || s.number == srv::kNotifyPlayerSeated)
            told.push_back(s.number);
    EXPECT_EQ(told, (std::vector<int>{srv::kNotifyPlayerLeft, srv::kNotifyPlayerSeated}));
    EXPECT_EQ(IntAt(Notices(101, srv::kNotifyPlayerLeft)[0].body, 0), computer1);
    EXPECT_EQ(IntAt(Notices(101, srv::kNotifyPlayerSeated)[0].body, 0), 102);
    const auto seen = Notices(102, srv::kNotifyPlayerSeated);
    ASSERT_EQ(seen.size(), 2u);
    record(seen[0], 2);
    record(seen[1], 3);

    // He leaves between deals: a computer takes the chair again, and the table is told.
    outbox.sent.clear();
    Tell(102, srv::kLeave, srvtest::Body(96).I(0, 102).I(12, 1).b);
    const auto back = Notices(101, srv::kNotifyPlayerSeated);
    ASSERT_EQ(back.size(), 1u);
    record(back[0], 1);
    EXPECT_EQ(Notices(101, srv::kNotifyPlayerLeft).size(), 1u);

    // Like anyone seated, a computer may be watched; the looker-on hears of the computers too.
    outbox.sent.clear();
    ASSERT_EQ(Enter(900, 3, true).number, srv::kEnterOk);
    EXPECT_EQ(Notices(900, srv::kNotifyPlayerSeated).size(), 3u);
}

// A player who moves to another table finds its computers in the table change notice.
TEST_F(GameTableTest, TheTableChangeNoticeListsTheComputers)
{
    Open(0, true, 2);
    ASSERT_EQ(Enter(101, 2).number, srv::kEnterOk);
    outbox.sent.clear();
    ASSERT_EQ(Ask(101, srv::kChangeTable, srvtest::Body(32).b).number, srv::kOk);
    const auto moved = Notices(101, srv::kNotifyTableChanged);
    ASSERT_EQ(moved.size(), 1u);
    const std::vector<std::uint8_t>& body = moved[0].body;
    EXPECT_EQ(IntAt(body, 8), 1);
    EXPECT_EQ(IntAt(body, 12), 0);
    ASSERT_EQ(IntAt(body, 16), 4);
    ASSERT_EQ(body.size(), 68u + 4 * 136);
    for (std::size_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const std::size_t at = 68 + 136 * c;
        EXPECT_EQ(IntAt(body, at + 16), static_cast<std::int32_t>(c));
        EXPECT_EQ(IntAt(body, at + 12), 1);
        if (c == 0)
            EXPECT_EQ(IntAt(body, at), 101);
        else
            EXPECT_LT(IntAt(body, at), 0);
    }
    // Nothing else tells him who sits there.
    EXPECT_TRUE(Notices(101, srv::kNotifyPlayerSeated).empty());
}

// A computer announced to a later arrival shows what the last score update said of him.
TEST_F(GameTableTest, AComputersRecordFollowsHisScores)
{
    Open(0);
    Start({0});
    PlayDeal({{0, 101}});
    const auto scores = Notices(101, srv::kNotifyScores);
    ASSERT_FALSE(scores.empty());
    const std::vector<std::uint8_t>& entries = scores.back().body;
    ASSERT_EQ(Enter(102, 0, true).number, srv::kEnterOk);
    const auto seated = Notices(102, srv::kNotifyPlayerSeated);
    ASSERT_EQ(seated.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t entry = 20 + 52 * (i + 1);
        SCOPED_TRACE(i);
        EXPECT_EQ(IntAt(seated[i].body, 0), IntAt(entries, entry));
        EXPECT_EQ(IntAt(seated[i].body, 92), IntAt(entries, entry + 8));
    }
}

// Readiness lasts one deal: after it the player may move silver between game and coffer again.
TEST_F(GameTableTest, ReadinessEndsWithTheDeal)
{
    Open(0);
    Start({0});
    const auto transfer = srvtest::Body(112).I(0, 101).I(20, 100).b;
    EXPECT_EQ(Ask(101, srv::kCofferSave, transfer).number, srv::kPlayingNoTransfer);
    PlayDeal({{0, 101}});
    EXPECT_EQ(Ask(101, srv::kCofferSave, transfer).number, srv::kOk);
    EXPECT_EQ(Ask(101, srv::kCofferTake, transfer).number, srv::kOk);
}

TEST_F(GameTableTest, LookersOnSeeTheHandOnlyWithThePlayersPermission)
{
    Open(0);
    ASSERT_EQ(Enter(101, 0).number, srv::kEnterOk);
    ASSERT_EQ(Enter(900, 0, true).number, srv::kEnterOk);
    ASSERT_EQ(Enter(901, 0, true).number, srv::kEnterOk);
    Tell(101, srv::kReady, {});
    ASSERT_TRUE(table->IsRunning());
    rules::GameSnapshotRecord looker;
    ASSERT_TRUE(looker.Read(Ask(900, srv::kGameSnapshot, {}).body));
    EXPECT_EQ(std::count(std::begin(looker.hand), std::end(looker.hand), -1), 13);

    Tell(900, srv::kGameAskSeeCards, std::vector<std::uint8_t>(32));
    const auto asked = Notices(101, srv::kGameAskSeeCards);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(IntAt(asked[0].body, 0), 900);

    Tell(101, srv::kGameAllowSeeCards, srvtest::Body(40).I(16, 900).I(20, 1).b);
    const auto hands = Notices(900, srv::kNotifyWatchedHand);
    ASSERT_EQ(hands.size(), 1u);
    EXPECT_EQ(IntAt(hands[0].body, 4), 0);
    std::vector<int> shown = CardsAt(hands[0].body, 8);
    std::vector<int> held = Hand(101, 0);
    std::sort(shown.begin(), shown.end());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(shown, held);
    EXPECT_EQ(Notices(900, srv::kNotifySeeCardsPermission).size(), 1u);
    // The other looker-on asked nothing and sees nothing.
    EXPECT_TRUE(Notices(901, srv::kNotifyWatchedHand).empty());
    EXPECT_TRUE(Notices(901, srv::kNotifySeeCardsPermission).empty());
}

TEST_F(GameTableTest, ExposuresAreEchoedAndEndThePhaseOnceEverySpecialCardIsDecided)
{
    Open(0x40, false);
    Start({0, 1, 2, 3});
    ASSERT_TRUE(table->InExposurePhase());
    EXPECT_TRUE(Notices(101, srv::kNotifyPlayStart).empty());

    const int specials[4] = {rules::kQueenOfSpades, rules::kJackOfDiamonds, rules::kTenOfClubs,
                             rules::kAceOfHearts};
    const auto holder = [&](int card) {
        for (int c = 0; c < 4; ++c) {
            const auto h = Hand(101 + c, c);
            if (std::find(h.begin(), h.end(), card) != h.end())
                return c;
        }
        return -1;
    };
    const auto expose = [&](int chair, int card, int shown) {
        Tell(101 + chair, srv::kGameExpose,
             srvtest::Body(56).I(12, 3).I(16, card).I(32, shown).I(36, 1).b);
    };
    // Refused: a card the chair does not hold, and a plain card.
    const int q = holder(rules::kQueenOfSpades);
    expose((q + 1) % 4, rules::kQueenOfSpades, 1);
    const auto qHand = Hand(101 + q, q);
    const auto plain = std::find_if(qHand.begin(), qHand.end(),
                                    [](int c) { return CCardRules::ExposureIndex(c) < 0; });
    ASSERT_NE(plain, qHand.end());
    expose(q, *plain, 1);
    EXPECT_TRUE(Notices(101, srv::kGameExpose).empty());

    expose(q, rules::kQueenOfSpades, 1);
    const auto echoed = Notices(101, srv::kGameExpose);
    ASSERT_EQ(echoed.size(), 1u);
    EXPECT_EQ(IntAt(echoed[0].body, 0), 101 + q);
    EXPECT_EQ(IntAt(echoed[0].body, 12), q);
    EXPECT_EQ(IntAt(echoed[0].body, 16), rules::kQueenOfSpades);
    EXPECT_EQ(IntAt(echoed[0].body, 32), 1);
    EXPECT_EQ(table->Rules().ExposureState(0), rules::kExposed);
    // Exposing it again is refused.
    expose(q, rules::kQueenOfSpades, 1);
    EXPECT_EQ(Notices(101, srv::kGameExpose).size(), 1u);

    for (int i = 1; i < 4; ++i)
        expose(holder(specials[i]), specials[i], 0);
    EXPECT_FALSE(table->InExposurePhase());
    EXPECT_EQ(Notices(101, srv::kNotifyPlayStart).size(), 1u);
    EXPECT_EQ(Notices(101, srv::kGameExpose).size(), 4u);
}

TEST_F(GameTableTest, TheExposurePhaseEndsWhenItsClockRunsOut)
{
    Open(0x20);
    ASSERT_EQ(Enter(101, 0).number, srv::kEnterOk);
    Tell(101, srv::kReady, {});
    const auto jack = Hand(101, 0);
    if (std::find(jack.begin(), jack.end(), rules::kJackOfDiamonds) != jack.end()) {
        // The human holds the only card that may be exposed; his report alone ends nothing yet.
        ASSERT_TRUE(table->InExposurePhase());
        Tell(101, srv::kGameAutoPlayTimeout, std::vector<std::uint8_t>(56));
        EXPECT_TRUE(table->InExposurePhase());
        Pass(20000);
        Tell(101, srv::kGameAutoPlayTimeout, std::vector<std::uint8_t>(56));
        EXPECT_FALSE(table->InExposurePhase());
    } else {
        // A computer holds it and exposes it at once.
        EXPECT_FALSE(table->InExposurePhase());
        EXPECT_EQ(table->Rules().ExposureState(1), rules::kExposed);
    }
    EXPECT_EQ(Notices(101, srv::kNotifyPlayStart).size(), 1u);
}

// Requests reach the others at most twice a deal. The computers agree after their delay, as a
// friendly person would; a person answers for himself. Once every other chair agreed, the table
// lets the requester go as from a table at rest, and a computer plays his hand on.
TEST_F(GameTableTest, ExitRequestsAreAnsweredAndOnceAllAgreedThePlayerMayGo)
{
    constexpr std::uint32_t kDelay = 1500;
    Open(0, true, 1, kDelay);
    ASSERT_EQ(Enter(101, 0).number, srv::kEnterOk);
    ASSERT_EQ(Enter(102, 1).number, srv::kEnterOk);
    Tell(101, srv::kReady, {});
    Tell(102, srv::kReady, {});
    Pass(kDelay);
    ASSERT_TRUE(table->IsRunning());

    // The body's ids are the client's to claim and the server's to ignore.
    const auto request = srvtest::Body(80).I(0, 555).I(12, 3).T(16, "let me go").b;
    for (int i = 0; i < 3; ++i)
        Tell(101, srv::kGameExitRequest, request);
    const auto got = Notices(102, srv::kGameExitRequest);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(IntAt(got[0].body, 0), 101);
    EXPECT_EQ(IntAt(got[0].body, 12), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got[0].body.data() + 16)), "let me go");
    EXPECT_TRUE(Notices(101, srv::kGameExitRequest).empty());
    rules::GameSnapshotRecord r;
    ASSERT_TRUE(r.Read(Ask(101, srv::kGameSnapshot, {}).body));
    EXPECT_EQ(r.exitRequests[0], 2);

    const auto replies = [&] { return Notices(101, srv::kGameExitReply); };
    Pass(kDelay - 1);
    EXPECT_TRUE(replies().empty());
    Pass(1);
    // Each computer answers each request, to the whole table.
    ASSERT_EQ(replies().size(), 4u);
    EXPECT_EQ(Notices(102, srv::kGameExitReply).size(), 4u);
    std::multiset<int> answerers;
    for (const auto& reply : replies()) {
        answerers.insert(IntAt(reply.body, 0));
        EXPECT_EQ(IntAt(reply.body, 16), 101);
        EXPECT_EQ(IntAt(reply.body, 20), 1);
    }
    EXPECT_EQ(answerers, (std::multiset<int>{-3, -3, -4, -4}));
    EXPECT_EQ(Ask(101, srv::kQueryRunning, {}).number, srv::kGameRunning);

    Tell(102, srv::kGameExitReply, srvtest::Body(40).I(16, 101).I(20, 0).b);
    ASSERT_EQ(replies().size(), 5u);
    EXPECT_EQ(IntAt(replies().back().body, 0), 102);
    EXPECT_EQ(IntAt(replies().back().body, 20), 0);
    EXPECT_EQ(Ask(101, srv::kQueryRunning, {}).number, srv::kGameRunning);
    // Nobody answers for another, nor himself.
    Tell(101, srv::kGameExitReply, srvtest::Body(40).I(16, 101).I(20, 1).b);
    EXPECT_EQ(replies().size(), 5u);

    Tell(102, srv::kGameExitReply, srvtest::Body(40).I(16, 101).I(20, 1).b);
    ASSERT_EQ(replies().size(), 6u);
    EXPECT_EQ(Ask(101, srv::kQueryRunning, {}).number, srv::kOk);
    EXPECT_EQ(Ask(101, srv::kAskLeave, {}).number, srv::kOk);
    EXPECT_EQ(Ask(102, srv::kQueryRunning, {}).number, srv::kGameRunning);
    EXPECT_EQ(Ask(102, srv::kAskLeave, {}).number, srv::kMustPlayOn);
    Tell(101, srv::kLeave, srvtest::Body(96).I(0, 101).b);
    EXPECT_TRUE(table->IsRunning());
    EXPECT_TRUE(table->IsComputer(0));
}

TEST_F(GameTableTest, AComputerLetsALookerOnSeeItsHandAfterItsDelay)
{
    constexpr std::uint32_t kDelay = 1500;
    Open(0, true, 1, kDelay);
    ASSERT_EQ(Enter(101, 0).number, srv::kEnterOk);
    ASSERT_EQ(Enter(900, 2, true).number, srv::kEnterOk);
    ASSERT_EQ(Enter(901, 2, true).number, srv::kEnterOk);
    Tell(101, srv::kReady, {});
    Pass(kDelay);
    ASSERT_TRUE(table->IsRunning());

    Tell(900, srv::kGameAskSeeCards, std::vector<std::uint8_t>(32));
    Pass(kDelay - 1);
    EXPECT_TRUE(Notices(900, srv::kNotifySeeCardsPermission).empty());
    Pass(1);
    const auto permission = Notices(900, srv::kNotifySeeCardsPermission);
    ASSERT_EQ(permission.size(), 1u);
    EXPECT_EQ(IntAt(permission[0].body, 0), -3);
    EXPECT_EQ(IntAt(permission[0].body, 16), 900);
    EXPECT_EQ(IntAt(permission[0].body, 20), 1);
    const auto hands = Notices(900, srv::kNotifyWatchedHand);
    ASSERT_EQ(hands.size(), 1u);
    EXPECT_EQ(IntAt(hands[0].body, 4), 2);
    EXPECT_GE(IntAt(hands[0].body, 8), table->Rules().CardsHeld(2));
    EXPECT_TRUE(Notices(901, srv::kNotifySeeCardsPermission).empty());
    EXPECT_TRUE(Notices(901, srv::kNotifyWatchedHand).empty());
}

} // namespace
