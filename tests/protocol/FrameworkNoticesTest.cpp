// The framework's notifications, each body written from its layout table, fed to the framework's
// dispatcher and to the chat pane's line builders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/ChatLines.h"
#include "framework/GameNotify.h"
#include "framework/PlayerListLogic.h"
#include "platform/gui/Blit.h"
#include "tests/framework/RecordingNotifyHost.h"
#include "tests/protocol/Layout.h"

using proto::Fixture;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{

// A player on the wire, every field set so that a field read from the wrong offset shows.
Fixture WirePlayer(std::int32_t user, std::int32_t table, std::int32_t chair, std::string name)
{
    // Nine integers fill +0 to +35, the name takes +36 to +67, the second text +68 to +83, and
    // nine more integers run from +84 to +119. The table number lands at +12 and the chair at +16.
    // The last 16 of the 136 bytes are not set here.
    Fixture f{136};
    f.Is(0, {user, 1, 8008, table, chair, 2020, 17, 3, 3232})
        .T(36, 32, std::move(name))
        .T(68, 16, "小号")
        .Is(84, {880, 4, 1234, 6, 60, 61, 62, 11211, 150});
    return f;
}

// The record the wire player above gives.
void ExpectWirePlayer(const fw::PlayerRecord& r, std::int32_t user, std::int32_t table,
                      std::int32_t chair, const std::string& name)
{
    // The numbers in the carried members are not wire offsets: carried68 comes from +20, carried76
    // from +32 and carried132 from +112. Only carried8 has the same offset in both.
    EXPECT_EQ(r.userId, user);
    EXPECT_EQ(r.flags, 1);
    EXPECT_EQ(r.carried8[0], 8008);
    EXPECT_EQ(r.tableNo, table);
    EXPECT_EQ(r.chair, chair);
    EXPECT_EQ(r.carried68, 2020);
    EXPECT_EQ(r.portraitId, 17);
    EXPECT_EQ(r.netSpeed, 3);
    EXPECT_EQ(r.carried76, 3232);
    // The record keeps its texts in GBK, while the literals here are UTF-8, so both texts are
    // converted before the comparison.
    EXPECT_EQ(plat::GbkToUtf8(r.name), name);
    EXPECT_EQ(plat::GbkToUtf8(r.nickname), "小号");
    EXPECT_EQ(r.silver, 880);
    EXPECT_EQ(r.titleIndex, 4);
    EXPECT_EQ(r.points, 1234);
    EXPECT_EQ(r.drops, 6);
    EXPECT_EQ(r.won, 60);
    EXPECT_EQ(r.lost, 61);
    EXPECT_EQ(r.drawn, 62);
    EXPECT_EQ(r.carried132, 11211);
    EXPECT_EQ(r.secondsPlayed, 150);
    // The minutes are not on the wire. They are derived from the seconds and cut off: 150 / 60
    // gives 2.
    EXPECT_EQ(r.minutesPlayed, 2);
}

// Turns a missing line into a visible word, so "no line" and "an empty line" cannot be mistaken
// for each other in a comparison.
std::string Utf8(const std::optional<std::string>& gbk)
{
    return gbk ? plat::GbkToUtf8(*gbk) : std::string("(nothing)");
}

// User 5001 ("me") at chair 2 of table 5; bob (5002, "b") at chair 0, carol (5003) at chair 1,
// dave (5004) looks on.
class FrameworkNotices : public testing::Test
{
protected:
    FrameworkNotices() { notify.SetHost(&host); }
    void Notify(int id, const Fixture& f)
    {
        // The body lives only until this call returns, so whatever a test checks afterwards must
        // have been taken out of it by the handler.
        const proto::HeapBody b(f.Bytes());
        notify.OnNotify(id, b.data(), b.size);
    }
    // Declared before notify, which is given its address: members are destroyed in reverse order,
    // so the host outlives the dispatcher that points to it.
    RecordingNotifyHost host;
    CGameNotify notify;
};

// Tail of a logged message box. The notices about silver, points and numbers of games end in the
// 30s form; those about opening times and the server's message end in the 60s form.
const std::string kBox = " [确定/取消] 30s style 65 +0,0";
const std::string kLongBox = " [确定/取消] 60s style 65 +0,0";

} // namespace

// The cases run in turn on one host and one room, so a case sees what earlier ones changed. Texts
// that name bob need his record, which is why the notice that removes him has to stay at the end.
TEST_F(FrameworkNotices, EveryBodyReachesItsHandlerAndReadsItsFields)
{
    struct Case {
        const char* name;
        int id;
        Fixture body;
        // The calls expected on the host, complete and in order. An empty list states that the
        // notice must have no effect on the host.
        std::vector<std::string> log;
    };
    // The call plays its sound only if the user at +16 is 5001, the own one. A leave notice counts
    // only if user, chair (+4) and table (+28) agree with the room: table 6 is not ours, and chair
    // 1 is carol's and not bob's. Opening hours have their count at +8, the starts from +28 and
    // the ends from +60, each as hours times 100 plus minutes: 830 reads 8:30 and 1905 reads
    // 19:05.
    const Case cases[] = {
        {"201210 chat",
         201210,
         Fixture{128}.I(0, 5002).T(16, 32, "machine").T(48, 80, "你好"),
         {"chat.Chat " + plat::Utf8ToGbk("你好")}},
        {"201200 call of another",
         201200,
         Fixture{40}.Is(0, {5002, 3001, 5, 0, 5003, 1}),
         {"chat.Call 40"}},
        {"201200 call of me",
         201200,
         Fixture{40}.Is(0, {5002, 3001, 5, 0, 5001, 2}),
         {"chat.Call 40", "app.Sound 29012 1"}},
        {"211000 table over",
         211000,
         Fixture{0},
         {"frame.GameRunning 0", "table.Reset", "app.Status 0 ", "app.CloseConnection"}},
        {"211010 left, other table", 211010, Fixture{32}.I(0, 5002).I(4, 0).I(28, 6), {}},
        {"211010 left, other chair", 211010, Fixture{32}.I(0, 5002).I(4, 1).I(28, 5), {}},
        {"211020 looker-on gone",
         211020,
         Fixture{4}.I(0, 5004),
         {"chat.LookerOnLeave 5004", "players.Remove 5004"}},
        {"211020 unknown", 211020, Fixture{4}.I(0, 9999), {}},
        {"211110 silver",
         211110,
         Fixture{4}.I(0, 5002),
         {"app.Message bob的银子不够了，这一桌游戏结束。" + kBox}},
        {"211130 points",
         211130,
         Fixture{4}.I(0, 5003),
         {"app.Message carol的积分不够了，这一桌游戏结束。" + kBox}},
        {"211132 points over",
         211132,
         Fixture{4}.I(0, 5002),
         {"app.Message bob的积分超出限制，这一桌游戏结束。" + kBox}},
        {"211134 player's games",
         211134,
         Fixture{16}.I(0, 5002).I(12, 50),
         {"app.Message bob的总局数超出限制(50局)，这一桌游戏结束。" + kBox}},
        {"211136 table's games",
         211136,
         Fixture{12}.I(8, 200),
         {"app.Message 这一桌的局数超出限制(200局)，游戏结束。" + kBox}},
        {"211137 no periods",
         211137,
         Fixture{92}.I(8, 0),
         {"app.Message 已超出限定时间，不能继续游戏。" + kLongBox}},
        {"211137 two periods",
         211137,
         Fixture{92}.I(8, 2).Is(28, {830, 1905}).Is(60, {1200, 2330}),
         {"app.Message 已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n8点30分 ~ 12点00分\r\n"
          "19点05分 ~ 23点30分\r\n [确定/取消] 60s style 65 +" +
          std::to_string(DpiScaleY(24)) + ",0"}},
        {"211138 server message",
         211138,
         Fixture{72}.T(8, 64, "维护"),
         {"app.Message 维护" + kLongBox}},
        {"211200 server text",
         211200,
         Fixture{100}.I(0, 5002).I(8, 2).T(36, 64, "公告"),
         {"chat.ServerText " + plat::Utf8ToGbk("公告")}},
        {"211410 final result",
         211410,
         Fixture{96}.T(32, 64, "结束了|http://hall.example/r"),
         {"app.CloseConnection",
          "app.Message 结束了 [查看成绩/退出] 60s style 65 +0,0 url http://hall.example/r sign 1"}},
        {"211420 coffer take",
         211420,
         Fixture{24}.Is(0, {5002, 0, 1, 500, 1500, 100}),
         {"players.Coffer 24", "chat.Coffer 24", "table.Coffer 24"}},
        {"211420 kind 0", 211420, Fixture{24}.Is(0, {5002, 0, 0, 500, 1500, 100}), {}},
        {"211420 empty chair", 211420, Fixture{24}.Is(0, {5009, 3, 2, 500, 1500, 0}), {}},
        {"211900 amulet",
         211900,
         Fixture{68}.Is(0, {1, 5002}).I(36, 30),
         {"chat.Amulet 68", "table.Amulet 68"}},
        // Last: it clears bob's record.
        {"211010 left",
         211010,
         Fixture{32}.I(0, 5002).I(4, 0).I(28, 5),
         {"chat.Leave 5002", "players.Delete 5002", "table.Left 5002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the entries of the case before, so the comparison sees this notice alone.
        host.log.clear();
        Notify(c.id, c.body);
        EXPECT_THAT(host.log, ElementsAreArray(c.log));
    }
}

TEST_F(FrameworkNotices, SeatedPlayerIsTakenFromEveryWireField)
{
    Notify(211011, WirePlayer(6001, 5, 3, "伊娃"));
    EXPECT_THAT(host.log, ElementsAre("app.Portrait 17", "chat.Enter 6001", "players.Insert 6001",
                                      "table.Seated 6001"));
    // Chair 3 is the one the fixture leaves free, so the record found there can only come from
    // this notice.
    ExpectWirePlayer(*host.room.Player(3), 6001, 5, 3, "伊娃");
    host.log.clear();
    // With the host's running value set, a further seat notice must leave the log empty.
    host.running = 1000;
    Notify(211011, WirePlayer(6002, 5, 1, "x"));
    EXPECT_THAT(host.log, ElementsAre());
}

TEST_F(FrameworkNotices, RandomSeatAndTableChangeRebuildTheSeats)
{
    // 211028: +4 table, +8 count, +12 the ids in list order, +64 the wire players, then the hook's.
    Fixture seat{64 + 2 * 136 + 8};
    // The ids start at +12 and the records at +64, which leaves room for 13 ids.
    seat.I(4, 9).I(8, 2).Is(12, {6001, 5001});
    // The second record starts at 64 + 136 = 200. The header has no field for the own chair; it is
    // 1 because user 5001 sits there.
    seat.At(64, WirePlayer(6001, 9, 0, "伊娃")).At(64 + 136, WirePlayer(5001, 9, 1, "me"));
    Notify(211028, seat);
    EXPECT_THAT(host.log, ElementsAre("app.RandomSeat", "app.SeatedPortraits", "chat.RandomSeated",
                                      "players.RandomSeated", "table.RandomSeated"));
    EXPECT_EQ(host.room.GetTableNo(), 9);
    EXPECT_EQ(host.room.GetMyChair(), 1);
    ExpectWirePlayer(*host.room.Player(0), 6001, 9, 0, "伊娃");
    EXPECT_EQ(host.room.Player(1)->userId, 5001);
    // Chair 2 was the own seat at table 5. It must be empty now, as seats the notice does not fill
    // may not keep their old players.
    EXPECT_EQ(host.room.Player(2)->userId, 0);

    // 211700: +8 table, +12 own chair, +16 count, +68 the wire players, each at its own chair.
    host.log.clear();
    Fixture change{68 + 2 * 136};
    change.I(8, 7).I(12, 3).I(16, 2);
    // The first record belongs to chair 3 and the second to chair 1. Code that seated players by
    // their place in the array would put them at 0 and 1 and fail below.
    change.At(68, WirePlayer(5001, 7, 3, "me")).At(68 + 136, WirePlayer(6003, 7, 1, "伊娃"));
    Notify(211700, change);
    // The table hears of the change before the player list here, the other way round than for the
    // random seat. 340 is the body's length, 68 + 2 * 136.
    EXPECT_THAT(host.log,
                ElementsAre("app.TableChange", "app.SeatedPortraits", "chat.TableChanged 340",
                            "table.TableChanged 340", "players.TableChanged 340"));
    EXPECT_EQ(host.room.GetTableNo(), 7);
    EXPECT_EQ(host.room.GetMyChair(), 3);
    EXPECT_EQ(host.room.Player(3)->userId, 5001);
    ExpectWirePlayer(*host.room.Player(1), 6003, 7, 1, "伊娃");
    // User 6001 sat here after the first notice, so an empty chair shows that the change cleared
    // the seats as well.
    EXPECT_EQ(host.room.Player(0)->userId, 0);
}

TEST_F(FrameworkNotices, ScoresReplaceTheFiguresOfKnownUsers)
{
    // +0 count, +4 four ints not read, +20 entries of 52: user, -, points, silver, level, title.
    Fixture f{20 + 2 * 52};
    f.I(0, 2).Is(4, {91, 92, 93, 94});
    // Within an entry the title starts at +20, so bob's is at 20 + 20 = 40. The 95 at +4 is
    // filler, and would show up if a field were read one integer too early.
    f.Is(20, {5002, 95, 777, 880, 3}).T(40, 32, "高手");
    // The second entry starts at 20 + 52 = 72. Its user is not in the room, and the notice must
    // still be handled.
    f.Is(72, {9999, 96, 1, 2, 3}).T(92, 32, "无名");
    Notify(211030, f);
    EXPECT_THAT(host.log, ElementsAre("players.Scores 124"));
    const fw::PlayerRecord* bob = host.room.FindPlayer(5002);
    EXPECT_EQ(bob->points, 777);
    EXPECT_EQ(bob->silver, 880);
    EXPECT_EQ(bob->titleIndex, 3);
    EXPECT_EQ(plat::GbkToUtf8(bob->titleText), "高手");
}

TEST_F(FrameworkNotices, HallNoticeCarriesTheBodysInteger)
{
    // Stands in for the hall's window and records what is posted to it. Send reports failure, so
    // the notice can arrive only by Post.
    struct HallWindow : plat::ForeignWindow {
        bool Post(UINT message, WPARAM w, LPARAM l) override
        {
            posts.push_back({message, w, static_cast<std::int32_t>(l)});
            return true;
        }
        bool Send(UINT, WPARAM, LPARAM, DWORD, LRESULT&) override { return false; }
        std::vector<std::tuple<UINT, WPARAM, std::int32_t>> posts;
    };
    constexpr plat::WindowHandle kHall = 0x6F000321;
    auto hall = std::make_shared<HallWindow>();
    ASSERT_TRUE(plat::RegisterForeignWindow(kHall, hall));
    // The command line is copied, changed and set again, so its other fields keep their values.
    fw::HallCommandLine line = host.room.CommandLine();
    line.hallWindow = kHall;
    host.room.SetCommandLine(line);
    Notify(211025, Fixture{4}.I(0, 424242));
    // Done before the checks: a failing ASSERT would otherwise leave the handle registered for
    // later tests. The posts can still be read, because hall holds the window too.
    plat::UnregisterForeignWindow(kHall);
    ASSERT_EQ(hall->posts.size(), 1u);
    // The first parameter tells the hall which frame is speaking, the second carries the integer
    // of the body.
    EXPECT_EQ(std::get<1>(hall->posts[0]), RecordingNotifyHost::kFrame);
    EXPECT_EQ(std::get<2>(hall->posts[0]), 424242);
}

// What the chat pane writes for the framework's bodies (names by user id from the room).
TEST_F(FrameworkNotices, ChatLinesReadTheirFieldsWhereTheLayoutPutsThem)
{
    const fw::RoomState& room = host.room;
    const auto server = [&](Fixture f) { return Utf8(fw::chat::ServerTextLine(f.Bytes(), room)); };
    // The kind at +8 decides the line. Kind 2 is the bare text; kind 8 puts the speaker in front,
    // with 我 for the own user, and gives no line if the user is unknown; kind 5 gives none even
    // for a known user.
    EXPECT_EQ(server(Fixture{100}.I(0, 5002).I(8, 2).T(36, 64, "公告一则")), "公告一则");
    EXPECT_EQ(server(Fixture{100}.I(0, 5002).I(8, 8).T(36, 64, "你好")), " bob说：你好");
    EXPECT_EQ(server(Fixture{100}.I(0, 5001).I(8, 8).T(36, 64, "你好")), " 我说：你好");
    EXPECT_EQ(server(Fixture{100}.I(0, 9999).I(8, 8).T(36, 64, "你好")), "(nothing)");
    EXPECT_EQ(server(Fixture{100}.I(0, 5002).I(8, 5).T(36, 64, "你好")), "(nothing)");

    EXPECT_EQ(
        Utf8(fw::chat::CallLine(Fixture{40}.Is(0, {5002, 3001, 5, 0, 5003, 1}).Bytes(), room)),
        " bob呼叫 <c=32768>carol\r\n");

    const auto coffer = [&](Fixture f) {
        return plat::GbkToUtf8(fw::chat::CofferLines(f.Bytes(), room));
    };
    // The kind at +8 is 1 for taking out and 2 for putting in, followed by the amount at +12 and
    // the silver now carried at +16. The base silver at +20 adds a second line only if it is not
    // 0, as the next check shows.
    EXPECT_EQ(
        coffer(Fixture{24}.Is(0, {5002, 0, 1, 500, 1500, 0})),
        "【保险箱】<c=255>bob<>从保险箱中取出<c=255>500<>两银子, 现有<c=255>1500<>两银子 \r\n");
    EXPECT_EQ(coffer(Fixture{24}.Is(0, {5003, 1, 2, 300, 700, 100})),
              "【保险箱】<c=255>carol<>存入<c=255>300<>两银子到保险箱, 现有<c=255>700<>两银子 \r\n"
              "【保险箱】当前基础银为<c=255>100<>两 \r\n");

    // Sets one bit and keeps carol's other flags. The line expected below calls the amulet the
    // members' one.
    host.room.MutablePlayer(1)->flags |= fw::kPlayerMember; // carol
    // The users stand from +4 and their points from +36 in the same order. Bob's 0 points give no
    // line, carol's 40 give one. With 0 as the first integer, as in the next check, the result is
    // empty although the points are the same.
    EXPECT_EQ(plat::GbkToUtf8(fw::chat::AmuletLines(
                  Fixture{68}.Is(0, {1, 5002, 5003}).Is(36, {0, 40}).Bytes(), room)),
              " <c=15114240>carol<>发动<c=15114240>会员积分护身符<>技能，补回<c=255>40<>分\r\n");
    EXPECT_EQ(
        fw::chat::AmuletLines(Fixture{68}.Is(0, {0, 5002, 5003}).Is(36, {0, 40}).Bytes(), room),
        "");
}

TEST_F(FrameworkNotices, ChatNoticeNamesTheSenderByTheUserIdAtZero)
{
    // Bytes() is taken by value here, so the data stays valid after the temporary Fixture is gone.
    const auto body = Fixture{128}.I(0, 5002).Is(4, {3001, 5, 0}).T(48, 80, "你好").Bytes();
    EXPECT_EQ(Utf8(fw::chat::PlayerChatLine(body, host.room)), " bob说：<c=8421440>你好\r\n");
    // A user not in the list gives no line.
    const auto stranger = Fixture{128}.I(0, 9999).T(48, 80, "你好").Bytes();
    EXPECT_EQ(Utf8(fw::chat::PlayerChatLine(stranger, host.room)), "(nothing)");
}

// The colour tag inside the text must come through unchanged, both when the text stands alone and
// when a speaker is put in front.
TEST_F(FrameworkNotices, ServerTextOfKindsTwoAndEightKeepsItsMarkup)
{
    const auto line = [&](int kind) {
        return Utf8(fw::chat::ServerTextLine(
            Fixture{100}.I(0, 5002).I(8, kind).T(36, 64, "<c=255>公告").Bytes(), host.room));
    };
    EXPECT_EQ(line(2), "<c=255>公告");
    EXPECT_EQ(line(8), " bob说：<c=255>公告");
}

// A bar divides the text into message and address. Without one the message is empty, hence the two
// blanks after "app.Message": one from the log entry, one from the tail with the buttons.
TEST_F(FrameworkNotices, FinalResultWithoutABarIsAllAddress)
{
    Notify(211410, Fixture{96}.T(32, 64, "http://hall.example/r"));
    EXPECT_THAT(
        host.log,
        ElementsAre(
            "app.CloseConnection",
            "app.Message  [查看成绩/退出] 60s style 65 +0,0 url http://hall.example/r sign 1"));
}

// What the player list takes of a deal's result and of a coffer transfer.
TEST_F(FrameworkNotices, PlayerListTakesTheSeatedFiguresFromTheResult)
{
    // GameResultRecord: +8 chair count, +160 scores before, +192 silver before, +288 score
    // changes, +320 silver changes, +384 level indexes, +416 level titles of 16 bytes.
    Fixture result{1028};
    // The result carries the figures before the deal and the changes, and the new figure is their
    // sum. Bob at chair 0 gets 100 - 5 = 95 points and 1000 - 50 = 950 silver; the own chair 2
    // gets 300 + 7 = 307 and 3000 + 70 = 3070.
    result.I(8, 4).Is(160, {100, 200, 300, 400}).Is(192, {1000, 2000, 3000, 4000});
    result.Is(288, {-5, 6, 7, -8}).Is(320, {-50, 60, 70, -80}).Is(384, {1, 2, 3, 4});
    result.T(416, 16, "新手").T(416 + 16, 16, "高手").T(416 + 32, 16, "大师");
    const std::vector<int> users = fw::ApplySeatedResult(host.room, result.Bytes());
    // The users come back in the order of their chairs. Chair 3 has figures in the body but no
    // player, so it adds no id.
    EXPECT_EQ(users, (std::vector<int>{5002, 5003, 5001}));
    const fw::PlayerRecord* bob = host.room.Player(0);
    EXPECT_EQ(bob->points, 95);
    EXPECT_EQ(bob->silver, 950);
    EXPECT_EQ(bob->titleIndex, 1);
    EXPECT_EQ(plat::GbkToUtf8(bob->titleText), "新手");
    const fw::PlayerRecord* me = host.room.Player(2);
    EXPECT_EQ(me->points, 307);
    EXPECT_EQ(me->silver, 3070);
    EXPECT_EQ(me->titleIndex, 3);
    EXPECT_EQ(plat::GbkToUtf8(me->titleText), "大师");

    // 211420: +0 user, +4 chair, +16 silver now carried.
    EXPECT_EQ(fw::ApplyCofferSilver(host.room, Fixture{24}.Is(0, {5003, 1, 2, 10, 777, 0}).Bytes()),
              5003);
    // The 777 at +16 is the new total and replaces the old one; the amount of 10 at +12 is not
    // added to it.
    EXPECT_EQ(host.room.Player(1)->silver, 777);
}
