// The card game's notifications and the deal state's records, each written from its layout
// table, fed to the game's dispatcher, the deal state and the sender's reply handling.
#include <algorithm>

#include <gtest/gtest.h>

#include "client/CardAreaLogic.h"
#include "client/GameState.h"
#include "client/SeatPanel.h"
#include "client/ServerNotify.h"
#include "tests/client/RecordingClient.h"
#include "tests/framework/RecordingNotifyHost.h"
#include "tests/protocol/Layout.h"

using clienttest::Events;
using proto::Fixture;

namespace
{

// GameStartRecord, every field its own value: 0 game count, 4 level goal, 8 multiplier, 12 base
// stake, 16 main chair, 20 current chair, 24 first receiver, 28 first leader, 32 trump suit,
// 36 level rank, 40 turn seconds, 44 A, 48 B, 52 D, 56 C, 60 option 0x4000, 64 the hand.
Fixture StartRecord()
{
    // Sixteen integers fill +0 to +63 and the 13 cards of the hand follow from +64, which makes 64
    // + 52 = 116 bytes.
    Fixture f{116};
    f.Is(0, {3, 9, 2, 50, 1, 0, 3, 2, -1, 7, 20, 5, 30, 4, 6, 1});
    f.Is(64, {12, 25, 38, 51, 0, 13, 26, 39, 1, 14, 27, 40, 2});
    return f;
}

// GameSnapshotRecord of a deal under way, every field the client reads its own value.
Fixture Snapshot()
{
    Fixture f{756};
    // The flags, 0x100, stand at +24, a place the start record does not have. From there on each
    // field lies 4 bytes further than in StartRecord: the first receiver is at +28 here and at +24
    // there.
    f.Is(0, {4, 9, 2, 60, 3, 1, 0x100, 2, 0, -1, 8, 15, 5, 25, 3, 6, 1});
    f.Is(68, {-1, 0, 0});
    // The trick: bob (chair 0) led the ace of diamonds (12), chair 1 followed with the queen.
    f.I(80, 2).Is(84, {0, 1, -1, -1}).Is(100, {1, 1, 0, 0});
    // Each play has a row of 13 cards, 52 bytes, with -1 for an unused place. The row of the
    // second play therefore starts at 116 + 52 = 168.
    f.Rep(116, 4 * 13, -1).I(116, 12).I(116 + 52, 10);
    // Chair 1 took two hearts; 13 points for chair 3 so far.
    f.Rep(324, 4 * 16, -1).Is(324 + 64, {26, 27}).Is(580, {0, 2, 0, 0}).Is(596, {0, 2, 0, 13});
    // One trick is over, which leaves 12 cards each, and chairs 0 and 1 have already played to the
    // next one, so they hold 11.
    f.Is(612, {11, 11, 12, 12});
    // The hand has 13 places; the -1 in the last one stands for the card already played.
    f.Is(628, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1});
    f.Is(680, {2, 1, 0, 3}).Is(696, {3, -1, -1, 1}).I(712, 1).Is(716, {3, -1});
    f.Is(724, {0, 1, 0, 1}).Is(740, {0, 1, 0, 2});
    return f;
}

class GameNotices : public testing::Test
{
protected:
    // The dispatcher gets the framework's host as well as the client and the deal state. The
    // sender works on the same state object, so a fetched snapshot can be read through it.
    GameNotices()
    {
        notify.SetHost(&framework);
        notify.SetClient(&client, &state);
        state.SetHost(&client);
        sender.SetApp(&client.host);
        sender.SetGameState(&state);
    }
    Events Run(int id, const Fixture& f)
    {
        // Emptied first, so the returned list holds what this one notice caused.
        client.events.clear();
        const proto::HeapBody b(f.Bytes());
        notify.OnNotify(id, b.data(), b.size);
        return client.events;
    }

    RecordingNotifyHost framework;
    clienttest::RecordingClient client; // alice (5001, "al") at chair 2, bob (5002) at chair 0
    // Declared after the client and before notify and sender: objects that are given a pointer to
    // another one are destroyed before it.
    CGameState state;
    CServerNotify notify;
    clienttest::RecordingSender sender;
};

} // namespace

// Each case compares the complete list of events in order, so an extra call fails as well as a
// missing one. For a permission or a new banker the table must be told before the chat line is
// written.
TEST_F(GameNotices, EveryGameBodyReachesItsHandlerAndChatLine)
{
    struct Case {
        const char* name;
        int id;
        Fixture body;
        Events events;
    };
    // In the replies 221160 and 400007 the answering user is at +0, the one who asked at +16, and
    // the answer at +20, with 1 for yes. In 225105 the banker's chair is at +0 and the caller's at
    // +4, where -1 makes the chat name the system as caller.
    const Case cases[] = {
        {"201160 ready",
         201160,
         Fixture{32}.Is(0, {5002, 3001, 5, 0}),
         {"chat <c=8421504> bob 已经开始\r\n", "table ready 32"}},
        {"211040 start",
         211040,
         StartRecord(),
         {"chat 【第3局】基础分<c=255>50<>分\r\n", "table start", "side clear"}},
        {"211080 result",
         211080,
         Fixture{1028}.I(0, 1).I(8, 4).I(12, 3),
         {"pane scores 1028", "table result 1028"}},
        {"211090 trick", 211090, Fixture{20}.Is(0, {1, 0, 5, 0, 13}), {"table trick 20"}},
        {"221050 ask to see",
         221050,
         Fixture{32}.Is(0, {6001, 3001, 5, -1}),
         {"pane look-on 6001"}},
        {"221160 allowed",
         221160,
         Fixture{40}.Is(0, {5001, 3001, 5, 2, 5002, 1}),
         {"table permission 40", "chat  <c=2906200>alice允许bob看牌 \r\n"}},
        {"221160 forbidden",
         221160,
         Fixture{40}.Is(0, {5002, 3001, 5, 0, 5001, 0}),
         {"table permission 40", "chat  <c=2906200>bob禁止alice看牌 \r\n"}},
        {"221170 played",
         221170,
         Fixture{92}.Is(0, {5002, 0, 1, 0, 1, 12}).I(60, 1).Is(80, {2, 7, 8}),
         {"table played 92"}},
        {"221175 shown",
         221175,
         Fixture{96}.Is(0, {5002, 0, -1}).Is(80, {3, 1, 2, 3}),
         {"table shown 96"}},
        {"221200 watched", 221200, Fixture{64}.Is(4, {2, 2, 12, 25}), {"table watched 64"}},
        {"225100 trump called",
         225100,
         Fixture{24}.Is(4, {3, 27}).I(20, 2),
         {"corner", "table trump 24"}},
        {"225105 banker by the system",
         225105,
         Fixture{24}.Is(0, {2, -1, 5, 1}).I(20, 0),
         {"sound 2008 5", "table banker 24",
          "chat  叫主：<c=255>系统\r\n <>坐庄：<c=255>alice\r\n\r\n"}},
        {"225105 banker by a caller",
         225105,
         Fixture{24}.Is(0, {2, 0, 5, 1}).I(20, 2),
         {"sound 2008 5", "table banker 24",
          "chat  叫主：<c=255>bob\r\n <>坐庄：<c=255>alice\r\n\r\n"}},
        {"225110 play start", 225110, Fixture{0}, {"table play start"}},
        {"400006 exit request",
         400006,
         Fixture{80}.Is(0, {5002, 3001, 5, 0}).T(16, 64, "累了"),
         {"pane exit 5002 " + plat::Utf8ToGbk("累了"), "chat  <c=2906200>bob请求退出 \r\n"}},
        {"400007 agreed",
         400007,
         Fixture{40}.Is(0, {5002, 3001, 5, 0, 5001, 1}),
         {"chat  <c=2906200>bob答应alice的退出请求 \r\n"}},
        {"400007 refused",
         400007,
         Fixture{40}.Is(0, {5002, 3001, 5, 0, 5001, 0}),
         {"chat  <c=2906200>bob拒绝alice的退出请求 \r\n"}},
        {"401000 exposed",
         401000,
         Fixture{56}.Is(0, {5002, 3001, 5, 0, 49}).Is(32, {1, 1}),
         {"table exposed 56"}},
        {"401000 declined",
         401000,
         Fixture{56}.Is(0, {5002, 3001, 5, 0, 38, 49, 9, 21}).Is(32, {0, 4}),
         {"table exposed 56"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.id, c.body), c.events);
    }
    // None of these notices may reach the framework's host, although the dispatcher knows it too.
    EXPECT_TRUE(framework.log.empty());
}

// A non-zero value at +8 selects the text for a forced exit. The amounts arrive as negative
// changes and are shown without the sign: -500 silver and -30 points become 500两,30分.
TEST_F(GameNotices, TheEndOfTheTableReadsChairForcedPointsAndSilver)
{
    // +4 chair, +8 forced, +20 points, +24 silver.
    EXPECT_EQ(Run(211000, Fixture{28}.I(4, 0).I(8, 1).I(20, -30).I(24, -500)),
              (Events{"front", "box 10 65 bob 已经强行退出，游戏结束。(扣除500两,30分)", "close"}));
    // Here just the chair is set, so the remaining fields are 0: the plain text for leaving
    // appears, without a deduction. The nickname follows the name in brackets.
    EXPECT_EQ(Run(211000, Fixture{28}.I(4, 2)),
              (Events{"front", "box 10 65 alice[al] 已经离开，游戏结束。", "close"}));
}

TEST_F(GameNotices, StartRecordLandsInTheDealStateFieldByField)
{
    // A value other than 0 is put in beforehand, so the 0 expected at +76 proves that a new deal
    // clears it.
    state.SetCallShown(3);
    state.Set(24, 0x100); // the flags are not the start record's
    Run(211040, StartRecord());
    // Offsets are those of the deal state and not of the notice. Up to +20 they agree; the flags
    // then push the rest on by 4, so the first leader goes from +28 to +32. The hand moves from
    // +64 to +628, its last card to 628 + 12 * 4 = 676.
    const std::pair<std::size_t, int> expected[] = {
        {0, 3},  {4, 9},  {8, 2},   {12, 50}, {16, 1},   {20, 0},   {24, 0x100},
        {28, 3}, {32, 2}, {36, -1}, {40, 7},  {44, 20},  {48, 5},   {52, 30},
        {56, 4}, {60, 6}, {64, 1},  {76, 0},  {628, 12}, {632, 25}, {676, 2}};
    for (const auto& [at, value] : expected)
        EXPECT_EQ(state.Get(at), value) << "record +" << at;
    EXPECT_EQ(state.GetFirstLeader(), 2);
    EXPECT_EQ(state.GetCurrentChair(), 0);
    EXPECT_EQ(state.GetAutoPlayCount(), 0);
}

TEST_F(GameNotices, TrumpAndBankerNoticesPatchTheirFields)
{
    // Chair, card and number shown go from +4, +8 and +20 of the notice to +68, +72 and +76 of the
    // state.
    Run(225100, Fixture{24}.Is(4, {3, 27}).I(20, 2));
    EXPECT_EQ(state.Get(68), 3);
    EXPECT_EQ(state.Get(72), 27);
    EXPECT_EQ(state.Get(76), 2);
    // The fields differ from the first notice so that each must be overwritten: the caller's chair
    // goes from 3 to -1 and the card from 27 to 9. The banker at +0 goes to +16, the level at +12
    // to +36.
    Run(225105, Fixture{24}.Is(0, {1, -1, 9, 2}).I(20, 0));
    EXPECT_EQ(state.Get(16), 1);
    EXPECT_EQ(state.Get(68), -1);
    EXPECT_EQ(state.Get(72), 9);
    EXPECT_EQ(state.Get(36), 2);
    EXPECT_EQ(state.Get(76), 1); // 0 shown counts as one
}

TEST_F(GameNotices, SnapshotReplyReplacesTheWholeRecord)
{
    const Fixture snap = Snapshot();
    sender.answer = GameReply{10, snap.Bytes()};
    ASSERT_TRUE(sender.FetchGameState());
    // Compares the stored record with the bytes sent. The getters below then show that each reads
    // the right place in it, such as the points of chair 3 at 596 + 3 * 4.
    proto::ExpectLayout(state.Data(), snap);
    EXPECT_EQ(state.GetFirstLeader(), 0);
    EXPECT_EQ(state.GetTrickPlays(), 2);
    EXPECT_EQ(state.GetPoints(3), 13);
    EXPECT_EQ(state.GetCardsHeld(2), 12);
    EXPECT_EQ(state.GetHandCard(10), 10);
    EXPECT_EQ(state.GetQueenPlayer(), 3);
    EXPECT_EQ(state.GetJackPlayer(), -1);
    EXPECT_EQ(state.GetSuitLed(3), 1);
    EXPECT_EQ(state.GetExitRequests(3), 2);
    EXPECT_TRUE(state.IsPlayingPhase());
}

TEST_F(GameNotices, EnterReplyOfOneRecordIsTheDealState)
{
    const Fixture snap = Snapshot();
    sender.answer = GameReply{200500, snap.Bytes()};
    std::string error;
    ASSERT_TRUE(sender.EnterGame(error)) << error;
    // Entering fills the application's record and not the fixture's state, unlike FetchGameState.
    proto::ExpectLayout(client.host.gameData, snap); // the application's deal state
}

TEST_F(GameNotices, LongerEnterReplyGivesItsFirst756Bytes)
{
    const Fixture snap = Snapshot();
    std::vector<std::uint8_t> reply = snap.Bytes();
    // Adds 800 - 756 = 44 bytes of a recognisable value behind the record. They must not keep the
    // reply from being accepted or disturb the record's own fields.
    reply.resize(800, 0x5A);
    sender.answer = GameReply{200500, reply};
    std::string error;
    ASSERT_TRUE(sender.EnterGame(error)) << error;
    proto::ExpectLayout(client.host.gameData, snap); // the application's deal state
}

TEST_F(GameNotices, SnapshotRestoresTheTableWhereTheLayoutPutsIt)
{
    sender.answer = GameReply{10, Snapshot().Bytes()};
    ASSERT_TRUE(sender.FetchGameState());
    // Turns a chair into its place on the screen, seen from the own chair 2.
    const auto view = [](int chair) { return CTableBase::ChairToViewPos(chair, 2); };
    // Collects the visible cards whose value is known, leaving out slots with a negative card.
    // Sorting makes the comparison independent of the order in which the slots were filled.
    const auto cards = [](const client::SeatSlots& seat) {
        std::vector<int> out;
        for (const client::CardSlot& s : seat)
            if (s.visible && s.card >= 0)
                out.push_back(s.card);
        std::sort(out.begin(), out.end());
        return out;
    };

    client::CardAreaLogic area;
    area.SetSeat({2, false, 0x40});
    area.SetViewSize(800, 600);
    // The hands and played areas are emptied and the deck is laid out first; the three restore
    // calls then fill them from the snapshot.
    area.ResetHands();
    area.ResetPlayedAreas();
    area.LayoutDeck();
    area.RestoreMarks(state);
    area.RestoreCurrentTrick(state);
    area.RestoreHandsFromState(state);
    // +84 the chairs, +100 the types, +116 the cards of each play of the trick.
    EXPECT_EQ(area.LedCards()[0], 12);
    EXPECT_EQ(area.LedPlayType(), 1);
    EXPECT_EQ(cards(area.Played(view(0))), std::vector<int>{12});
    EXPECT_EQ(cards(area.Played(view(1))), std::vector<int>{10});
    // +612 the cards held, +628 the own hand.
    EXPECT_EQ(area.CountHandCards(view(0)), 11);
    // Another player's cards are not in the snapshot, so for them the number of cards is what can
    // be checked.
    EXPECT_EQ(area.CountHandCards(view(3)), 12);
    // The own hand is at view 3. Its 13th place holds -1 and must not appear as a card.
    EXPECT_EQ(cards(area.Hand(3)), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // +680 the exposure states, +696 their chairs, +724 the suits led.
    EXPECT_EQ(area.Marks().table[3][0], 2); // the queen of spades, exposed by chair 3
    EXPECT_EQ(area.Marks().table[2][3], 3); // the ace of hearts, decided by the own chair
    EXPECT_EQ(area.Marks().suitsLed, (std::array<int, 4>{0, 1, 0, 1}));

    // +20 the chair to move, +80 plays made, +596 points, +716 the queen's chair.
    CSeatPanel seats;
    seats.RefreshFromGameState(state, 2, 0x10);
    EXPECT_EQ(seats.GetTurn(), view(1));
    // Two plays of the trick are already made (+80), so the chair to move is not leading.
    EXPECT_FALSE(seats.IsLeading());
    EXPECT_EQ(seats.GetSeat(view(3)).score, 13);
    // The mark belongs to the chair stored for the queen at +716, which is 3; chair 0 must stay
    // without it.
    EXPECT_TRUE(seats.GetSeat(view(3)).marked);
    EXPECT_FALSE(seats.GetSeat(view(0)).marked);
}
