// Every request body the client sends, held byte for byte against its layout, and the replies
// the sender reads, written from theirs.
#include <array>
#include <functional>

#include <gtest/gtest.h>

#include "client/GameState.h"
#include "tests/client/RecordingClient.h"
#include "tests/protocol/Layout.h"

using proto::Fixture;

namespace
{

constexpr char kMachine[] = "0123456789abcdef0123456789abcde"; // TestGameHost's

class Sender : public clienttest::RecordingSender
{
public:
    using CGameConnection::AddRoundTrip;
};

// The own header: user 5001, room 3001, table 5, chair 2 (TestGameHost).
Fixture Own(std::size_t size)
{
    Fixture f{size};
    f.Is(0, {5001, 3001, 5, 2});
    return f;
}

struct Case {
    const char* name;
    std::function<void(Sender&)> send;
    int type;
    Fixture body;
    int wait;
};

class Requests : public testing::Test
{
protected:
    Requests()
    {
        sender.SetApp(&host);
        sender.SetGameState(&state);
    }
    // Each case sends once; what went out is its layout byte for byte.
    template <std::size_t N> void Run(const Case (&cases)[N])
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            sender.answer = GameReply{0, {}};
            c.send(sender);
            ASSERT_FALSE(sender.sent.empty());
            const auto& s = sender.sent.back();
            EXPECT_EQ(s.type, c.type);
            EXPECT_EQ(s.wait, c.wait);
            EXPECT_EQ(s.body, c.body.Bytes());
        }
    }

    TestGameHost host;
    CGameState state;
    Sender sender;
};

} // namespace

TEST_F(Requests, FrameworkRequestsAreLaidOutByteForByte)
{
    std::string error;
    std::array<std::uint8_t, 32> coffer{};
    std::array<std::uint8_t, 24> challenge{};
    int code = 0;
    const Case cases[] = {
        {"201001 version", [&](Sender& s) { int a = 0, b = 0; s.CheckVersion(error, a, b); },
         201001, Fixture{0}, 1},
        {"200110 enter", [&](Sender& s) { s.EnterGame(error); }, 200110,
         Fixture{108}.Is(0, {5001, 1, 77, 3001, 5, 2}).T(24, 32, kMachine).I(56, 0).I(88, 909),
         1},
        {"201120 leave, own", [&](Sender& s) { s.SendLeave(5001, 2); }, 201120,
         Fixture{96}.Is(0, {5001, 3001, 5, 2, 0, 5, 2, 5001}).T(32, 32, kMachine), 0},
        {"201120 leave, another", [&](Sender& s) { s.SendLeave(5002, 0); }, 201120,
         Fixture{96}.Is(0, {5002, 3001, 5, 0, 1, 5, 2, 5001}).T(32, 32, kMachine), 0},
        {"201125 may I leave", [&](Sender& s) { s.AskLeave(error, 5001, 2); }, 201125,
         Fixture{96}.Is(0, {5001, 3001, 5, 2, 0, 5, 2, 5001}).T(32, 32, kMachine), 1},
        {"201130 running", [&](Sender& s) { s.QueryRunning(); }, 201130, Own(32), 1},
        {"201140 game data", [&](Sender& s) { s.FetchGameData(); }, 201140, Own(32), 1},
        {"201160 ready", [&](Sender& s) { s.CGameConnection::SendReady(error); }, 201160, Own(32),
         0},
        {"201161 start check", [&](Sender& s) { s.Send201161(error); }, 201161, Own(32), 1},
        {"201180", [&](Sender& s) { s.Send201180(-77); }, 201180, Own(36).I(16, -77), 0},
        {"201200 call", [&](Sender& s) { s.CallPlayer(5002); }, 201200,
         Own(40).I(16, 5002).I(20, 0), 0},
        {"201210 chat", [&](Sender& s) { s.SendChat(plat::Utf8ToGbk("大家好")); }, 201210,
         Own(128).T(16, 32, kMachine).T(48, 80, "大家好"), 0},
        {"201211 chat without echo", [&](Sender& s) { s.SendChat2(std::string(100, 'x')); },
         201211, Own(128).T(16, 32, kMachine).T(48, 80, std::string(61, 'x')), 0},
        {"201300 change table", [&](Sender& s) { s.ChangeTable(error); }, 201300, Own(32), 1},
        {"200040 coffer", [&](Sender& s) { s.QueryCoffer(error, coffer); }, 200040,
         Fixture{76}.Is(0, {5001, 77, 0}).T(12, 32, kMachine), 1},
        {"200043 protection", [&](Sender& s) { s.QueryProtection(error, challenge, code); },
         200043, Fixture{76}.Is(0, {5001, 77, 0}).T(12, 32, kMachine), 1},
        {"200042 save", [&](Sender& s) { s.SaveSilver(error, 300); }, 200042,
         Fixture{112}.Is(0, {5001, 77, 3001, 5, 2, 300, 0}).T(48, 32, kMachine).I(80, 4321), 1},
        {"200041 take", [&](Sender& s) { s.TakeSilver(error, 400, 12345678); }, 200041,
         Fixture{112}
             .Is(0, {5001, 77, 3001, 5, 2, 400, 12345678})
             .T(48, 32, kMachine)
             .I(80, 4321),
         1},
        {"201020 statistics, none measured", [&](Sender& s) { s.SendStatistics(); }, 201020,
         Fixture{16}.Is(0, {5001, 0, 0, 0}), 0},
        {"201020 statistics", [&](Sender& s) {
             s.AddRoundTrip(100);
             s.AddRoundTrip(300);
             s.SendStatistics();
         },
         201020, Fixture{16}.Is(0, {5001, 200, 300, 0}), 0},
        {"201020 statistics capped", [&](Sender& s) {
             s.AddRoundTrip(70000);
             s.SendStatistics();
         },
         201020, Fixture{16}.Is(0, {5001, 60000, 60000, 0}), 0},
    };
    Run(cases);
}

TEST(RequestsOfARoom, StartCheckOfTheSecondKindIsTheHeaderOnly)
{
    // Room options 2 with bits 1 and 7: the second start check is sent.
    TestGameHost host(0x2 | 0x80);
    Sender sender;
    sender.SetApp(&host);
    std::string error;
    sender.Send201302(error);
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].type, 201302);
    EXPECT_EQ(sender.sent[0].wait, 1);
    EXPECT_EQ(sender.sent[0].body, Own(32).Bytes());
}

TEST_F(Requests, RandomSeatEnterCarriesTheOwnWirePlayer)
{
    host.Room().MutablePlayer(TestGameHost::kChair)->tableNo = 5;
    auto data =
        roombytes::RoomDataBytes({.seated = {{5001, 2, 0, "alice", "al"}, {5002, 0, 0, "bob"}}});
    roombytes::PutI32(data, 292, fw::kRoom2RandomSeat);
    roombytes::PutI32(data, 304, 909);
    host.Room().TakeRoomData(data);
    fw::PlayerRecord* own = host.Room().MutablePlayer(TestGameHost::kChair);
    own->flags = 1;
    own->silver = 4321;
    own->points = 12;
    own->won = 7;
    own->secondsPlayed = 99;
    std::string error;
    sender.answer = GameReply{0, {}};
    sender.EnterGame(error);
    const auto& body = sender.sent.back().body;
    ASSERT_EQ(body.size(), 244u);
    // The wire player at +108: user, flags, chair, name, nickname, silver, points, won, seconds.
    EXPECT_EQ(proto::IntIn(body, 108 + 0), 5001);
    EXPECT_EQ(proto::IntIn(body, 108 + 4), 1);
    EXPECT_EQ(proto::IntIn(body, 108 + 16), 2);
    EXPECT_EQ(proto::TextIn(body, 108 + 36, 32), "alice");
    EXPECT_EQ(proto::TextIn(body, 108 + 68, 16), "al");
    EXPECT_EQ(proto::IntIn(body, 108 + 84), 4321);
    EXPECT_EQ(proto::IntIn(body, 108 + 92), 12);
    EXPECT_EQ(proto::IntIn(body, 108 + 100), 7);
    EXPECT_EQ(proto::IntIn(body, 108 + 116), 99);
    for (std::size_t k = 108 + 120; k < 244; ++k)
        EXPECT_EQ(body[k], 0) << k;
}

TEST_F(Requests, GameRequestsAreLaidOutByteForByte)
{
    std::string error;
    const std::array<std::int32_t, 8> bury = {3, 4, 5, 6, 7, 8, 9, 10};
    const Fixture expose = Own(56).I(16, 49).Is(32, {1, 1});
    const Fixture decline = Own(56).Is(16, {38, 49, 9, 21}).Is(32, {0, 4});
    const Fixture dealDone = Own(56);
    const Case cases[] = {
        {"201160 ready", [&](Sender& s) { s.SendReady(error); }, 201160, Own(32), 0},
        {"201140 snapshot", [&](Sender& s) { s.FetchGameState(); }, 201140, Own(32), 1},
        {"221050 ask to see", [&](Sender& s) { s.SendAskSeeCards(); }, 221050, Own(32), 0},
        {"221052 allow", [&](Sender& s) { s.SendAllowSeeCards(6001, 1); }, 221052,
         Own(40).Is(16, {6001, 1}), 0},
        {"221052 forbid", [&](Sender& s) { s.SendAllowSeeCards(6001, 0); }, 221052,
         Own(40).Is(16, {6001, 0}), 0},
        // Card 27: suit 27 / 13 = 2, rank 27 % 13 + 1 = 2.
        {"225000 call trump", [&](Sender& s) { s.SendCallTrump(27, 2); }, 225000,
         Own(48).Is(16, {27, 2, 2, 2}), 1},
        {"225005 bury", [&](Sender& s) { s.SendBuryCards(error, bury); }, 225005,
         Own(160).Is(16, {3, 4, 5, 6, 7, 8, 9, 10}), 1},
        {"400006 exit request", [&](Sender& s) { s.SendExitRequest(plat::Utf8ToGbk("有事")); },
         400006, Own(80).T(16, 64, "有事"), 0},
        {"400006 long reason", [&](Sender& s) { s.SendExitRequest(std::string(70, 'r')); }, 400006,
         Own(80).T(16, 64, std::string(63, 'r')), 0},
        {"400007 agree", [&](Sender& s) { s.SendExitReply(5002, 1); }, 400007,
         Own(40).Is(16, {5002, 1}), 0},
        {"401000 expose", [&](Sender& s) { s.SendExpose(expose.Bytes()); }, 401000, expose, 0},
        {"401000 decline", [&](Sender& s) { s.SendExpose(decline.Bytes()); }, 401000, decline, 0},
        {"401001 auto-play time-out", [&](Sender& s) { s.SendAutoPlayTimeout(); }, 401001, Own(56),
         0},
        {"401002 deal done", [&](Sender& s) { s.SendDealDone(dealDone.Bytes()); }, 401002, dealDone,
         0},
        // The stalled chair's user and chair in the header, the reporter behind them.
        {"221080 time-out report", [&](Sender& s) { s.SendTimeoutReport(0); }, 221080,
         Fixture{104}.Is(0, {5002, 3001, 5, 0, 0, 5, 2, 5001}).T(32, 32, kMachine), 0},
    };
    Run(cases);
}

TEST_F(Requests, PlayRequestIsTheHeadAndItsCards)
{
    std::array<std::int32_t, 13> cards;
    cards.fill(-1);
    cards[0] = 12;
    cards[1] = 25;
    std::array<std::int32_t, 13> replaced{};
    int next = -1;
    int lead = -1;
    sender.answer = GameReply{10, Fixture{8}.Is(0, {3, 1}).Bytes()};
    ASSERT_TRUE(sender.SendPlayCards(cards, replaced, next, lead));
    EXPECT_EQ(next, 3);
    EXPECT_EQ(lead, 1);
    const auto& s = sender.sent.back();
    EXPECT_EQ(s.type, 221080);
    EXPECT_EQ(s.wait, 1);
    // +80 the play type is the rules' business; every other byte is the layout's.
    ASSERT_EQ(s.body.size(), 112u);
    Fixture f = Fixture{112}.Is(0, {5001, 3001, 5, 2, 0, 5, 2, 5001}).T(32, 32, kMachine);
    f.I(80, proto::IntIn(s.body, 80)).I(100, 2).Is(104, {12, 25});
    proto::ExpectLayout(s.body, f);
    EXPECT_NE(proto::IntIn(s.body, 80), 0);
}

TEST_F(Requests, RepliesAreReadWhereTheirLayoutsPutThem)
{
    std::string error;
    int major = 0;
    int minor = 0;
    // 201001: a 28-byte record, int 0 major, int 1 minor.
    sender.answer = GameReply{10, Fixture{28}.Is(0, {5, 0}).Bytes()};
    EXPECT_FALSE(sender.CheckVersion(error, major, minor));
    EXPECT_EQ(major, 5);
    sender.answer = GameReply{10, Fixture{28}.Is(0, {4, 2}).Bytes()};
    EXPECT_FALSE(sender.CheckVersion(error, major, minor));
    EXPECT_EQ(minor, 2);
    sender.answer = GameReply{10, Fixture{28}.Is(0, {4, 1}).Bytes()};
    EXPECT_TRUE(sender.CheckVersion(error, major, minor));

    // 201130: the first int of the data is the room's options, whatever the code.
    sender.answer = GameReply{210030, Fixture{4}.I(0, 0x40).Bytes()};
    EXPECT_TRUE(sender.QueryRunning());
    EXPECT_EQ(host.roomOptions, 0x40);
    // 201125: 210085 names the seconds to wait from int 0.
    sender.answer = GameReply{210085, Fixture{4}.I(0, 42).Bytes()};
    EXPECT_TRUE(sender.AskLeave(error, 5001, 2));
    EXPECT_NE(error.find("42"), std::string::npos);
    // 201161: +8 carried, +12 the room's minimum go to the question.
    const Fixture low = Fixture{16}.Is(8, {100, 500});
    sender.answer = GameReply{210090, low.Bytes()};
    EXPECT_FALSE(sender.Send201161(error));
    EXPECT_EQ(host.tooLittle, low.Bytes());
    // 200040: int 1 the balance, int 2 for the take dialog; the first 32 bytes.
    const Fixture balance = Fixture{32}.Is(0, {5001, 90000, 7});
    std::array<std::uint8_t, 32> out{};
    sender.answer = GameReply{10, balance.Bytes()};
    EXPECT_TRUE(sender.QueryCoffer(error, out));
    proto::ExpectLayout(out, balance);
    // 200041 with 60086: {used today, daily limit}.
    sender.answer = GameReply{60086, Fixture{8}.Is(0, {900, 1000}).Bytes()};
    EXPECT_FALSE(sender.TakeSilver(error, 400, 1));
    EXPECT_NE(error.find("今天您最多还可以划入100两"), std::string::npos) << error;

    // 200043: 24 bytes, int 0 the user id and int 1 the challenge.
    const Fixture challenge = Fixture{24}.Is(0, {5001, 12345678});
    std::array<std::uint8_t, 24> asked{};
    int code = 0;
    sender.answer = GameReply{10, challenge.Bytes()};
    EXPECT_TRUE(sender.QueryProtection(error, asked, code));
    proto::ExpectLayout(asked, challenge);
    // 201140 through the framework: the data are the game's record.
    sender.answer = GameReply{10, Fixture{756}.Is(0, {6, 0, 2}).Bytes()};
    EXPECT_TRUE(sender.FetchGameData());
    EXPECT_EQ(proto::IntIn(host.gameData, 0), 6);
    EXPECT_EQ(proto::IntIn(host.gameData, 8), 2);
    // Save and take codes whose reply int 0 goes into the text.
    struct Coded {
        int code;
        bool take;
        const char* text;
    };
    const Coded coded[] = {
        {60070, false, "请您至少玩 9 局才能转出。"},
        {60071, false, "请您至少玩 9 分钟才能转出。"},
        {211424, false, "低于房间最低银子限制【9两】。"},
        {211425, true, "高于房间最高银子限制【9两】。"},
    };
    for (const Coded& c : coded) {
        SCOPED_TRACE(c.code);
        sender.answer = GameReply{c.code, Fixture{4}.I(0, 9).Bytes()};
        EXPECT_FALSE(c.take ? sender.TakeSilver(error, 10, 1) : sender.SaveSilver(error, 10));
        EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }

    // 221080 with 221100: {header, +16 count, +20 the cards}.
    std::array<std::int32_t, 13> cards;
    cards.fill(-1);
    cards[0] = 12;
    std::array<std::int32_t, 13> replaced;
    replaced.fill(-1);
    int next = -1;
    int lead = -1;
    sender.answer = GameReply{221100, Own(28).Is(16, {2, 40, 41}).Bytes()};
    EXPECT_FALSE(sender.SendPlayCards(cards, replaced, next, lead));
    EXPECT_EQ(replaced[0], 40);
    EXPECT_EQ(replaced[1], 41);
    EXPECT_EQ(replaced[2], -1);
}
