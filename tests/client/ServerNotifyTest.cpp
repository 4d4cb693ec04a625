#include "client/ServerNotify.h"

#include <gtest/gtest.h>

#include "client/GameState.h"
#include "rules/GameMessages.h"
#include "standins/server/GameTableBodies.h"
#include "tests/client/RecordingClient.h"
#include "tests/framework/RecordingNotifyHost.h"

namespace
{

using clienttest::Events;
using clienttest::RecordingClient;
using Body = std::vector<std::uint8_t>;

// The size is in bytes and must hold four per listed word; whatever the list does not reach stays
// zero. Words({0, 2, 0}, 28) writes 12 bytes and leaves 16 zero bytes behind them.
Body Words(std::initializer_list<std::int32_t> words, std::size_t size)
{
    Body b(size, 0);
    std::size_t at = 0;
    for (const std::int32_t w : words) {
        rules::msg::PutI32(b, at, w);
        at += 4;
    }
    return b;
}

// Bodies as the stand-in server writes them, so both sides read one layout.
Body Played(int chair, int next, std::vector<std::int32_t> cards)
{
    srv::PlayNotice n;
    n.chair = chair;
    n.nextChair = next;
    n.cards = std::move(cards);
    return srv::PlayNoticeBody(n);
}

// Both numbers come back in the chat line of the start case (第3局 and 50), and the 3 is also what
// the state must report as its game count.
Body StartBody()
{
    rules::GameStartRecord s;
    s.gameCount = 3;
    s.baseStake = 50;
    return s.Write();
}

class Dispatcher : public testing::Test
{
protected:
    Dispatcher()
    {
        notify.SetHost(&framework);
        notify.SetClient(&client, &state);
        state.SetHost(&client);
    }
    // Clearing first limits the result to this one notification. The state and the framework's log
    // are not cleared, so they carry over from one call to the next within a test.
    Events Run(int id, const Body& body)
    {
        client.events.clear();
        notify.OnNotify(id, body.data(), body.size());
        return client.events;
    }

    RecordingNotifyHost framework;
    RecordingClient client;
    CGameState state;
    // Declared last and so destroyed first, before the host, client and state whose addresses it
    // was given.
    CServerNotify notify;
};

TEST_F(Dispatcher, EveryGameNotificationReachesItsHandlerAndChatLine)
{
    const srv::Place bob = {5002, 3001, 5, 0};
    struct Case {
        const char* name;
        int id;
        Body body;
        Events events;
    };
    // In a 225105 body the first word is the banker's chair and the second the caller's, with -1
    // for the system: {2, -1, ...} names alice as banker and 系统 as caller, {2, 0, ...} names bob
    // as caller. The expected lists fix the order as well, here sound, table, chat.
    const Case cases[] = {
        {"ready",
         201160,
         srv::PlaceBody(bob),
         {"chat <c=8421504> bob 已经开始\r\n", "table ready 32"}},
        {"start",
         211040,
         StartBody(),
         {"chat 【第3局】基础分<c=255>50<>分\r\n", "table start", "side clear"}},
        {"result",
         211080,
         rules::GameResultRecord().Write(),
         {"pane scores 1028", "table result 1028"}},
        {"trick", 211090, srv::TrickTakenBody(1, {1, 2, 3, 4}), {"table trick 20"}},
        {"ask to see", 221050, srv::PlaceBody({6001, 3001, 5, -1}), {"pane look-on 6001"}},
        {"permission",
         221160,
         srv::PermissionBody({5001, 3001, 5, 2}, 5002, true),
         {"table permission 40", "chat  <c=2906200>alice允许bob看牌 \r\n"}},
        {"forbidden",
         221160,
         srv::PermissionBody({5001, 3001, 5, 2}, 5002, false),
         {"table permission 40", "chat  <c=2906200>alice禁止bob看牌 \r\n"}},
        {"played", 221170, Played(0, 3, {7, 8}), {"table played 92"}},
        {"shown", 221175, Played(3, -1, {1, 2, 3}), {"table shown 96"}},
        {"watched",
         221200,
         srv::WatchedHandBody(1, std::vector<std::int32_t>(13, 5)),
         {"table watched 64"}},
        {"trump called", 225100, Words({0, 0, 27, 0, 0, 2}, 24), {"corner", "table trump 24"}},
        {"banker by the system",
         225105,
         Words({2, -1, 5, 1, 0, 0}, 24),
         {"sound 2008 5", "table banker 24",
          "chat  叫主：<c=255>系统\r\n <>坐庄：<c=255>alice\r\n\r\n"}},
        {"banker by a caller",
         225105,
         Words({2, 0, 5, 1, 0, 2}, 24),
         {"sound 2008 5", "table banker 24",
          "chat  叫主：<c=255>bob\r\n <>坐庄：<c=255>alice\r\n\r\n"}},
        {"play start", 225110, {}, {"table play start"}},
        {"exit request",
         400006,
         srv::ExitRequestBody(bob, Body{'t', 'i', 'r', 'e', 'd'}),
         {"pane exit 5002 tired", "chat  <c=2906200>bob请求退出 \r\n"}},
        {"exit agreed",
         400007,
         srv::ExitReplyBody(bob, 5001, true),
         {"chat  <c=2906200>bob答应alice的退出请求 \r\n"}},
        {"exit refused",
         400007,
         srv::ExitReplyBody(bob, 5001, false),
         {"chat  <c=2906200>bob拒绝alice的退出请求 \r\n"}},
        {"exposed",
         401000,
         srv::ExposeBody(bob, std::vector<std::int32_t>{49}, true),
         {"table exposed 56"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.id, c.body), c.events);
    }
    // The framework still sees 400007 and has nothing to do with it.
    EXPECT_TRUE(framework.log.empty());
}

TEST_F(Dispatcher, NotificationsPatchTheDealState)
{
    // Word 1 is the caller, word 2 the call and word 5 the number of cards shown, hence 3, 27 and
    // 2 below.
    Run(225100, Words({0, 3, 27, 0, 0, 2}, 24));
    EXPECT_EQ(state.GetLastCaller(), 3);
    EXPECT_EQ(state.GetCallWord(), 27);
    EXPECT_EQ(state.GetCallShown(), 2);
    // Each value differs from what the call before left behind, so a field that was not
    // overwritten would be noticed. A caller of -1 is stored as it is.
    Run(225105, Words({1, -1, 9, 2, 0, 0}, 24));
    EXPECT_EQ(state.GetMainChair(), 1);
    EXPECT_EQ(state.GetLastCaller(), -1);
    EXPECT_EQ(state.GetCallWord(), 9);
    EXPECT_EQ(state.GetTrumpSuit(), 2);
    EXPECT_EQ(state.GetCallShown(), 1); // 0 counts as one card shown
    // A new deal sets the shown count back to 0, a value the banker notification cannot leave
    // because it turns 0 into 1.
    Run(211040, StartBody());
    EXPECT_EQ(state.GetGameCount(), 3);
    EXPECT_EQ(state.GetCallShown(), 0);
}

TEST_F(Dispatcher, BodiesOutOfRangeOrShortAreDropped)
{
    Body longCount = Played(1, 2, {1, 2});
    // Offset 80 holds the card count. 14 is more than the two cards that follow and more than a
    // hand of 13.
    rules::msg::PutI32(longCount, 80, 14);
    Body claimsMore = Played(1, 2, {1, 2});
    // A small count can be wrong too: two cards make the 92 bytes seen in the played case, and
    // three would need 96.
    rules::msg::PutI32(claimsMore, 80, 3);
    Body watched = srv::WatchedHandBody(1, std::vector<std::int32_t>(13, 5));
    // The count of a watched hand is at offset 8. Its 13 cards end at byte 64, so a count of 14
    // would read past the end.
    rules::msg::PutI32(watched, 8, 14);
    // 221170 needs a next chair from 0 to 3, so -1 is refused here, although 221175 accepts the
    // same -1 in the test of all handlers. The other rows break a chair range, a count or the
    // length.
    const std::pair<int, Body> cases[] = {
        {221170, Played(4, 2, {1})},
        {221170, Played(1, -1, {1})},
        {221170, longCount},
        {221170, claimsMore},
        {221175, Played(-1, 0, {1})},
        {221200, watched},
        {221200, srv::WatchedHandBody(7, {})},
        {211040,
         [] {
             Body b = StartBody();
             b.resize(100);
             return b;
         }()},
        {225105, Words({2, -1, 5, 1}, 16)},
        {225105, Words({5, -1, 5, 1, 0, 0}, 24)},
        {211090, Words({9, 0, 0, 0, 0}, 20)},
        {401000, Words({0, 0, 0, 2, 1, 2, 3, 4, 1, 5}, 56)},
        {400006, Body(40, 0)},
    };
    for (const auto& [id, body] : cases) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Run(id, body).empty());
    }
    // The truncated start body still carried game count 3 near its front; 0 shows that nothing is
    // stored before the length has been checked.
    EXPECT_EQ(state.GetGameCount(), 0);
}

TEST_F(Dispatcher, AskToSeeIsIgnoredWhenRefusedOrFromAnUnwelcomePlayer)
{
    client.rejectKanPaiAsk = 1;
    EXPECT_TRUE(Run(221050, srv::PlaceBody({5002, 3001, 5, -1})).empty());
    // Lifted again, so that the next refusal can only come from the unwelcome flag.
    client.rejectKanPaiAsk = 0;
    client.host.Room().MutablePlayer(0)->isUnwelcome = 1;
    EXPECT_TRUE(Run(221050, srv::PlaceBody({5002, 3001, 5, -1})).empty());
    // The flag works per sender: with player 0 still unwelcome, another user's request gets
    // through.
    EXPECT_EQ(Run(221050, srv::PlaceBody({6001, 3001, 5, -1})), Events{"pane look-on 6001"});
}

TEST_F(Dispatcher, AnUnterminatedExitReasonStopsAtItsField)
{
    Body body = Words({5002, 3001, 5, 0}, 80);
    // Fills the 64 bytes after the four leading words and leaves no terminating zero, so only the
    // field's length can end the text.
    std::fill(body.begin() + 16, body.end(), 'x');
    const Events events = Run(400006, body);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "pane exit 5002 " + std::string(64, 'x'));
}

TEST_F(Dispatcher, WithoutChatPaneTheViewsStillHearEverything)
{
    // The expected lists below are those of the full run without their chat lines. 400007 produces
    // nothing but chat and therefore ends up empty.
    client.withChat = false;
    EXPECT_EQ(Run(201160, srv::PlaceBody({5002, 3001, 5, 0})), Events{"table ready 32"});
    EXPECT_EQ(Run(211040, StartBody()), (Events{"table start", "side clear"}));
    EXPECT_EQ(Run(225105, Words({2, -1, 5, 1, 0, 0}, 24)),
              (Events{"sound 2008 5", "table banker 24"}));
    EXPECT_EQ(Run(400006, srv::ExitRequestBody({5002, 3001, 5, 0}, Body{'a'})),
              Events{"pane exit 5002 a"});
    EXPECT_TRUE(Run(400007, srv::ExitReplyBody({5002, 3001, 5, 0}, 5001, true)).empty());
}

TEST_F(Dispatcher, TheEndOfTheTableNamesThePlayerAndNegatesTheAmounts)
{
    // Word 1 is the chair, a word 2 of 1 selects the forced exit text, and words 5 and 6 are the
    // points and the money: -30 and -500 are shown as 30 and 500.
    EXPECT_EQ(Run(211000, Words({0, 0, 1, 0, 0, -30, -500}, 28)),
              (Events{"front", "box 10 65 bob 已经强行退出，游戏结束。(扣除500两,30分)", "close"}));
    // Negating INT32_MIN does not fit into 32 bits, so the amounts must be widened first to print
    // 2147483648.
    EXPECT_EQ(
        Run(211000, Words({0, 0, 1, 0, 0, INT32_MIN, INT32_MIN}, 28)),
        (Events{"front", "box 10 65 bob 已经强行退出，游戏结束。(扣除2147483648两,2147483648分)",
                "close"}));
    // With word 2 at 0 the player has simply left, and the text names no amounts.
    EXPECT_EQ(Run(211000, Words({0, 2, 0}, 28)),
              (Events{"front", "box 10 65 alice[al] 已经离开，游戏结束。", "close"}));
    // The framework's part ran first: table reset, connection closed.
    EXPECT_NE(std::find(framework.log.begin(), framework.log.end(), "table.Reset"),
              framework.log.end());
}

} // namespace
