/*
 * Feeds requests straight into a GameServer and checks the replies and notices it hands to a
 * recording outbox, with time read from a counter the tests advance by hand. Ask and Tell empty
 * the outbox before each request, so the checks that follow see the traffic of the latest one
 * alone. Many bodies carry false ids, chairs or silver, and the expected values show the server
 * using its own records instead. The coffer tests run the same fixture with tighter silver limits.
 * The last test builds a server of its own for each starting silver.
 */
#include "standins/server/GameServer.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/core/Tick.h"
#include "tests/standins/server/ServerFixture.h"

using srvtest::Body;
using srvtest::EnterBody;
using srvtest::IntAt;

namespace
{

// Three connections: 1 and 2 seated at table 0 (chairs 0 and 1), 3 not yet entered.
class GameServerTest : public testing::Test
{
protected:
    // The options must arrive here because the server is built in the initializer list; CofferTest
    // passes its limits this way, while the plain tests use the defaults.
    explicit GameServerTest(srv::ServerOptions options = {})
        : server(std::move(options), outbox)
    {
        // The lambda reads this fixture's counter through its pointer, so the destructor has to
        // put an empty source back before the fixture is gone.
        plat::SetTickSource([this] { return now; });
        for (srv::ClientId c : {1u, 2u, 3u})
            server.OnConnected(c);
    }
    ~GameServerTest() override { plat::SetTickSource({}); }

    // Sends a request that waits and returns its reply.
    srvtest::Sent Ask(srv::ClientId c, int id, const std::vector<std::uint8_t>& body)
    {
        // Anything still needed from an earlier request must be copied out first; the reply itself
        // is returned by value and outlives the next call.
        outbox.sent.clear();
        server.OnRequest(c, ++messageId, true, id, body);
        for (const srvtest::Sent& s : outbox.sent) {
            if (s.reply)
                return s;
        }
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with a
        // default record.
        ADD_FAILURE() << "no reply to " << id;
        return {};
    }
    void Tell(srv::ClientId c, int id, const std::vector<std::uint8_t>& body)
    {
        outbox.sent.clear();
        server.OnRequest(c, ++messageId, false, id, body);
    }
    // A failed ASSERT leaves only this helper, not the test that called it. On return the outbox
    // still holds the traffic of client 2's entry.
    void SeatTwo()
    {
        ASSERT_EQ(Ask(1, srv::kEnterGame, EnterBody(101, 0, 0)).number, srv::kEnterOk);
        ASSERT_EQ(Ask(2, srv::kEnterGame, EnterBody(102, 0, 1)).number, srv::kEnterOk);
    }

    std::uint32_t now = 1000;
    std::int32_t messageId = 0;
    // Must stay above the server: members are built in declaration order and destroyed in reverse,
    // and the server is constructed with this outbox.
    srvtest::RecordingOutbox outbox;
    srv::GameServer server;
};

TEST_F(GameServerTest, VersionReplyCarriesTheServersVersion)
{
    // Client 3 is connected but has no seat, so the version has to be given out before entering.
    const auto r = Ask(3, srv::kCheckVersion, {});
    EXPECT_EQ(r.number, srv::kOk);
    EXPECT_EQ(r.body, Body(28).I(0, 4).I(4, 1).b);
}

TEST_F(GameServerTest, EnterSeatsAndTellsTheOthersAfterTheReply)
{
    SeatTwo();
    // The second player's reply comes first, then his record to the first player only.
    ASSERT_GE(outbox.sent.size(), 2u);
    // SeatTwo's last request was client 2's entry, so index 0 is the first thing the server sent
    // for it.
    EXPECT_TRUE(outbox.sent[0].reply);
    const auto seated = outbox.Notices(srv::kNotifyPlayerSeated);
    ASSERT_EQ(seated.size(), 1u);
    EXPECT_EQ(seated[0].client, 1u);
    ASSERT_EQ(seated[0].body.size(), 136u);
    EXPECT_EQ(IntAt(seated[0].body, 0), 102);
    EXPECT_EQ(IntAt(seated[0].body, 12), 0);
    EXPECT_EQ(IntAt(seated[0].body, 16), 1);
    EXPECT_EQ(IntAt(seated[0].body, 84), 10000); // the server's silver, not the client's
    // Both get the table's scores.
    EXPECT_EQ(outbox.Notices(srv::kNotifyScores).size(), 2u);
    const auto seat = server.SeatOf(2);
    ASSERT_TRUE(seat);
    EXPECT_EQ(seat->userId, 102);
    EXPECT_EQ(seat->chair, 1);
}

TEST_F(GameServerTest, EnterRefusals)
{
    SeatTwo();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> body;
        int code;
    };
    // Each case is refused, so client 3 stays unseated and the next one starts from the same
    // state. The other values are kept valid where possible: user 101 tries the free table 1, so
    // only the repeated user can be the reason, and user 0 asks for the free chair 2. Chair 4 is
    // one past the last, 3.
    const Case cases[] = {
        {"chair taken", EnterBody(103, 0, 1), srv::kEnterFailed},
        {"same user twice", EnterBody(101, 1, 0), srv::kObjectExists},
        {"table outside", EnterBody(103, 99, 0), srv::kObjectMissing},
        {"chair outside", EnterBody(103, 0, 4), srv::kObjectMissing},
        {"look on an empty chair", EnterBody(103, 0, 3, 1), srv::kLookOnNotReady},
        {"short body", std::vector<std::uint8_t>(107, 0), srv::kRequestFailed},
        {"no user", EnterBody(0, 0, 2), srv::kAuthFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ask(3, srv::kEnterGame, c.body).number, c.code);
    }
    // Here the seated client itself repeats its entry with its own user and chair; that is refused
    // as well.
    EXPECT_EQ(Ask(1, srv::kEnterGame, EnterBody(101, 0, 0)).number, srv::kObjectExists);
}

TEST_F(GameServerTest, RequestsBeforeEnterAreRefused)
{
    EXPECT_EQ(Ask(3, srv::kQueryRunning, Body(32).b).number, srv::kAuthFailed);
    EXPECT_EQ(Ask(3, srv::kCofferQuery, Body(76).b).number, srv::kAuthFailed);
}

TEST_F(GameServerTest, ChatEchoRulesAndTheSendersPlace)
{
    SeatTwo();
    ASSERT_EQ(Ask(3, srv::kEnterGame, EnterBody(103, 0, 1, 1)).number, srv::kEnterOk);
    // A forged header (user 999, chair 3) goes out with the sender's own place: +0 user id, +4
    // room, +8 table, +12 chair; his machine id (+16) is not handed on.
    const auto chat = Body(128).I(0, 999).I(12, 3).T(16, "machine").T(48, "hi").b;
    Tell(1, srv::kChat, chat);
    auto lines = outbox.Notices(srv::kChat);
    ASSERT_EQ(lines.size(), 2u); // not back to the sender, who showed it himself
    EXPECT_EQ(lines[0].client, 2u);
    EXPECT_EQ(lines[1].client, 3u);
    ASSERT_EQ(lines[0].body.size(), 128u);
    EXPECT_EQ(IntAt(lines[0].body, 0), 101);
    EXPECT_EQ(IntAt(lines[0].body, 4), 3001);
    EXPECT_EQ(IntAt(lines[0].body, 8), 0);
    EXPECT_EQ(IntAt(lines[0].body, 12), 0);
    EXPECT_EQ(std::count(lines[0].body.begin() + 16, lines[0].body.begin() + 48, 0), 32);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lines[0].body.data() + 48)), "hi");

    // This id reaches the sender too, hence three lines instead of two, and all of them go out
    // under the plain kChat id.
    Tell(1, srv::kChatNoEcho, chat);
    lines = outbox.Notices(srv::kChat);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].client, 1u);

    // An unterminated text is cut at the end of the body.
    Tell(2, srv::kChatNoEcho, std::vector<std::uint8_t>(128, 'x'));
    lines = outbox.Notices(srv::kChat);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].body.back(), 0);
}

TEST_F(GameServerTest, ChatBeyondTheUsersAllowanceIsDropped)
{
    SeatTwo();
    const auto chat = Body(128).T(48, "hi").b;
    const auto relayed = [&](srv::ClientId from) {
        // Tell has just emptied the outbox, so a chat notice found there can only come from this
        // line.
        Tell(from, srv::kChatNoEcho, chat);
        return !outbox.Notices(srv::kChat).empty();
    };
    // Three at once, then one every two seconds; each user has his own.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(relayed(1)) << i;
    EXPECT_FALSE(relayed(1));
    EXPECT_TRUE(relayed(2));
    // The allowance was used up at 1000. At 2999 nothing has come back yet, at 3000 one line has;
    // the refused try in between does not restart the wait.
    now += 1999;
    EXPECT_FALSE(relayed(1));
    now += 1;
    EXPECT_TRUE(relayed(1));
    EXPECT_FALSE(relayed(1));
    // A long silence gives back no more than the three.
    now += 60000;
    // 60 seconds at one line per two seconds would make 30, but the allowance is capped at three.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(relayed(1)) << i;
    EXPECT_FALSE(relayed(1));
    // A thousand lines in the next second: one goes out.
    now += 2000;
    int out = 0;
    // The clock moves 1 ms after each line, so the last is sent 999 ms after the first. The one
    // line earned goes at once, and the next would need 2000 ms.
    for (int i = 0; i < 1000; ++i, now += 1)
        out += relayed(1);
    EXPECT_EQ(out, 1);
}

TEST_F(GameServerTest, LeaveOnlyForOneself)
{
    SeatTwo();
    // Client 1 names user 102, who sits on client 2's connection; the seat and the table's chair
    // must both stay as they are.
    Tell(1, srv::kLeave, Body(96).I(0, 102).I(12, 1).I(16, 1).b);
    EXPECT_TRUE(server.SeatOf(2));
    EXPECT_EQ(server.Table(0)->ChairClient(1), 2u);

    Tell(2, srv::kLeave, Body(96).I(0, 102).I(12, 1).b);
    EXPECT_FALSE(server.SeatOf(2));
    const auto left = outbox.Notices(srv::kNotifyPlayerLeft);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].client, 1u);
    EXPECT_EQ(left[0].body, Body(32).I(0, 102).I(4, 1).I(28, 0).b);
}

TEST_F(GameServerTest, DroppedLookerOnIsReportedAsGone)
{
    SeatTwo();
    ASSERT_EQ(Ask(3, srv::kEnterGame, EnterBody(103, 0, 0, 1)).number, srv::kEnterOk);
    // OnDisconnected is called directly, not through Ask or Tell, so the notices of the entry have
    // to be cleared by hand.
    outbox.sent.clear();
    server.OnDisconnected(3);
    const auto gone = outbox.Notices(srv::kNotifyLookerOnLeft);
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(IntAt(gone[0].body, 0), 103);
    EXPECT_TRUE(outbox.Notices(srv::kNotifyPlayerLeft).empty());
}

TEST_F(GameServerTest, CallReachesTheTableWithTheServersChair)
{
    SeatTwo();
    // The body claims caller 555 and puts user 102 on chair 3. The called user is kept, but the
    // caller becomes 101 and the chair becomes 1, where 102 really sits.
    Tell(1, srv::kCallPlayer, Body(40).I(0, 555).I(16, 102).I(20, 3).b);
    const auto calls = outbox.Notices(srv::kCallPlayer);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(IntAt(calls[0].body, 0), 101);
    EXPECT_EQ(IntAt(calls[0].body, 16), 102);
    EXPECT_EQ(IntAt(calls[0].body, 20), 1);
}

TEST_F(GameServerTest, ChangeTableMovesAndLimitsHowOften)
{
    SeatTwo();
    EXPECT_EQ(Ask(2, srv::kChangeTable, Body(32).b).number, srv::kOk);
    const auto moved = outbox.Notices(srv::kNotifyTableChanged);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].client, 2u);
    EXPECT_EQ(IntAt(moved[0].body, 8), 1);  // table
    EXPECT_EQ(IntAt(moved[0].body, 12), 0); // own chair
    EXPECT_EQ(IntAt(moved[0].body, 16), 1); // seated count
    EXPECT_EQ(IntAt(moved[0].body, 68), 102);
    EXPECT_EQ(outbox.Notices(srv::kNotifyPlayerLeft).size(), 1u);
    EXPECT_EQ(server.SeatOf(2)->tableNo, 1);

    // The first move was at 1000, so 10999 is still too early and 11000 is allowed: the wait is
    // 10000 ms, and a refused try does not extend it.
    now += 9999;
    EXPECT_EQ(Ask(2, srv::kChangeTable, Body(32).b).number, srv::kChangeTooOften);
    now += 1;
    EXPECT_EQ(Ask(2, srv::kChangeTable, Body(32).b).number, srv::kOk);
}

srv::ServerOptions CofferOptions()
{
    // A new user carries 10000, between the two room bounds, so the tests can cross each limit by
    // a single unit of silver.
    srv::ServerOptions o;
    o.minSilver = 1000;
    o.maxSilver = 20000;
    o.dailyTakeLimit = 5000;
    o.protectPassword = 4242;
    return o;
}

class CofferTest : public GameServerTest
{
protected:
    CofferTest()
        : GameServerTest(CofferOptions())
    {
    }
    // A transfer body with figures the server must ignore: chair 3 and carried 999999.
    static std::vector<std::uint8_t> Transfer(std::int32_t amount, std::int32_t answer = 0)
    {
        return Body(112).I(0, 101).I(16, 3).I(20, amount).I(24, answer).I(80, 999999).b;
    }
    // Asks the server for a number and computes the matching answer with the password from
    // CofferOptions. Used as an argument, it runs before the outer Ask, so the query comes before
    // the take.
    std::int32_t Answer()
    {
        const auto r = Ask(1, srv::kCofferProtectQuery, Body(76).b);
        EXPECT_EQ(r.number, srv::kOk);
        EXPECT_EQ(IntAt(r.body, 0), 101);
        return srv::ProtectAnswer(IntAt(r.body, 4), 4242);
    }
};

TEST_F(CofferTest, SaveKeepsTheRoomMinimumAndTellsTheTable)
{
    SeatTwo();
    // From 10000 carried, saving 9001 would leave 999, one below the room minimum, while 9000
    // leaves exactly 1000 and passes. 20000 is more than he carries.
    EXPECT_EQ(Ask(1, srv::kCofferSave, Transfer(9001)).number, srv::kBelowRoomMin);
    EXPECT_EQ(Ask(1, srv::kCofferSave, Transfer(20000)).number, srv::kSilverShort);
    EXPECT_EQ(Ask(1, srv::kCofferSave, Transfer(0)).number, srv::kRequestFailed);
    EXPECT_EQ(Ask(1, srv::kCofferSave, Transfer(9000)).number, srv::kOk);
    const auto told = outbox.Notices(srv::kNotifyCofferTransfer);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].body, Body(24).I(0, 101).I(4, 0).I(8, 2).I(12, 9000).I(16, 1000).b);
    // The coffer began at 100000; only the accepted 9000 was added, so the refused saves moved
    // nothing.
    EXPECT_EQ(server.FindAccount(101)->coffer, 109000);
    const auto query = Ask(1, srv::kCofferQuery, Body(76).b);
    EXPECT_EQ(IntAt(query.body, 4), 109000);
}

TEST_F(CofferTest, TakeNeedsTheAnswerAndLocksAfterThreeWrongOnes)
{
    SeatTwo();
    EXPECT_EQ(Ask(1, srv::kCofferTake, Transfer(100, Answer())).number, srv::kOk);
    EXPECT_EQ(server.FindAccount(101)->carried, 10100);
    // An answer serves one take only.
    EXPECT_EQ(Ask(1, srv::kCofferTake, Transfer(100, Answer())).number, srv::kOk);
    const std::int32_t used = Answer();
    EXPECT_EQ(Ask(1, srv::kCofferTake, Transfer(100, used)).number, srv::kOk);
    // The reused answer is the first wrong one and the loop adds two more. After three, even a
    // correct answer is refused, though the query itself still succeeds.
    EXPECT_EQ(Ask(1, srv::kCofferTake, Transfer(100, used)).number, srv::kWrongAnswer);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Ask(1, srv::kCofferTake, Transfer(100, Answer() + 1)).number, srv::kWrongAnswer);
    EXPECT_EQ(Ask(1, srv::kCofferTake, Transfer(100, Answer())).number, srv::kAnswerLocked);
}

TEST_F(CofferTest, TakeLimits)
{
    SeatTwo();
    // 10000 + 10001 is one above the room maximum. The amount also exceeds the daily limit of
    // 5000, so this shows the room maximum is checked first.
    auto r = Ask(1, srv::kCofferTake, Transfer(10001, Answer()));
    EXPECT_EQ(r.number, srv::kAboveRoomMax);
    EXPECT_EQ(r.body, Body(4).I(0, 20000).b);
    EXPECT_EQ(Ask(1, srv::kCofferTake, Transfer(4000, Answer())).number, srv::kOk);
    // 4000 + 1001 passes the daily limit by one, while 15001 carried would be within the room
    // maximum. The reply gives the amount taken so far and the limit; the refused 10001 is not
    // counted.
    r = Ask(1, srv::kCofferTake, Transfer(1001, Answer()));
    EXPECT_EQ(r.number, srv::kDailyLimit);
    EXPECT_EQ(r.body, Body(8).I(0, 4000).I(4, 5000).b);
}

TEST_F(CofferTest, ReadyPlayerCannotTransfer)
{
    SeatTwo();
    // Only one of the two players is ready. Saving 100 would leave 9900, well above the minimum,
    // so readiness alone causes the refusal.
    Tell(1, srv::kReady, Body(32).b);
    EXPECT_EQ(Ask(1, srv::kCofferSave, Transfer(100)).number, srv::kReadyNoTransfer);
}

TEST(GameServer, StartChecksUseTheServersSilver)
{
    struct Case {
        int silver;
        int code;
        std::vector<std::uint8_t> body;
    };
    // A refusal carries the server's figure for the silver and the bound it broke. Exactly 1000
    // meets the minimum and gets an empty body.
    const Case cases[] = {
        {500, srv::kSilverBelowMin, Body(16).I(8, 500).I(12, 1000).b},
        {30000, srv::kSilverAboveMax, Body(16).I(8, 30000).I(12, 20000).b},
        {1000, srv::kOk, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silver);
        srv::ServerOptions o = CofferOptions();
        o.startSilver = c.silver;
        srvtest::RecordingOutbox outbox;
        srv::GameServer server(o, outbox);
        server.OnConnected(1);
        server.OnRequest(1, 1, true, srv::kEnterGame, EnterBody(101, 0, 0));
        // Both request ids must give the same code and body; the outbox is cleared for each so
        // that exactly one message is expected.
        for (const int id : {srv::kStartCheck, srv::kStartCheckAlt}) {
            outbox.sent.clear();
            // The body claims a fortune; the server goes by its own store.
            server.OnRequest(1, 2, true, id, Body(32).I(0, 101).I(8, 99999999).b);
            ASSERT_EQ(outbox.sent.size(), 1u);
            EXPECT_EQ(outbox.sent[0].number, c.code);
            EXPECT_EQ(outbox.sent[0].body, c.body);
        }
    }
}

} // namespace
