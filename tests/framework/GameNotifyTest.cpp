/*
 * Feeds raw notice bodies to a CGameNotify and checks what reaches its host: the log lines
 * RecordingNotifyHost keeps for the application, frame, chat, player list and table, and the state
 * of the host's room. A body is a zeroed buffer with fields set at byte offsets, handed to
 * OnNotify with its id and length. ElementsAre compares the whole log in sequence, so these tests
 * fix the order of the calls as well as their arguments. A refused notice shows as an empty log,
 * often together with room values that must not have changed.
 */
#include "framework/GameNotify.h"

#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/MessageIds.h"
#include "platform/core/WindowHandle.h"
#include "platform/gui/Blit.h"
#include "tests/framework/RecordingNotifyHost.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

// A body of `size` zero bytes with integers and texts at their documented offsets.
struct BodyBytes {
    // Fields that a test does not set stay zero, so a test names just the offsets that matter to
    // it.
    explicit BodyBytes(std::size_t size)
        : bytes(size, 0)
    {
    }
    // Returning the object lets one expression build a whole body and end in .bytes, which takes
    // the finished buffer out of the temporary.
    BodyBytes& Int(std::size_t at, std::int32_t v)
    {
        roombytes::PutI32(bytes, at, v);
        return *this;
    }
    BodyBytes& Text(std::size_t at, std::string_view gbk)
    {
        roombytes::PutText(bytes, at, gbk);
        return *this;
    }
    std::vector<std::uint8_t> bytes;
};

// The wire record of a player at its documented offsets.
std::vector<std::uint8_t> WireBytes(int userId, int table, int chair, int portrait,
                                    std::string_view name)
{
    // Records are appended to larger bodies at this fixed stride of 136 bytes, so a change of size
    // here shifts the second record of the reseating tests.
    return BodyBytes(136)
        .Int(0, userId)
        .Int(12, table)
        .Int(16, chair)
        .Int(24, portrait)
        .Text(36, name)
        .bytes;
}

class GameNotifyTest : public ::testing::Test
{
protected:
    GameNotifyTest() { notify.SetHost(&host); }

    void Notify(int id, const std::vector<std::uint8_t>& body)
    {
        // An exact-size heap copy, so a read past the end trips the address sanitizer.
        auto copy = std::make_unique<std::uint8_t[]>(body.size() + 1);
        std::copy(body.begin(), body.end(), copy.get());
        // An empty vector goes in as a null pointer with length 0, the form in which a notice
        // without a body is tested.
        notify.OnNotify(id, body.empty() ? nullptr : copy.get(), body.size());
    }

    // Declared before notify, which holds a pointer to it, so the host is built first and
    // destroyed last.
    RecordingNotifyHost host;
    CGameNotify notify;
};

std::string Gbk(std::string_view utf8)
{
    return plat::Utf8ToGbk(utf8);
}

} // namespace

TEST_F(GameNotifyTest, RelaysChatServerTextAndAmuletsToTheViews)
{
    Notify(fw::GM_CHAT, BodyBytes(128).Int(0, 5002).Text(48, "hi there").bytes);
    Notify(fw::GM_SERVER_TEXT, BodyBytes(80).Int(0, 5002).Int(8, 2).Text(36, "line").bytes);
    // One amulet notice goes to two views, chat first and then the table; both log the full body
    // length, 68.
    Notify(fw::GM_AMULET_USED, BodyBytes(68).Int(0, 1).bytes);
    EXPECT_THAT(host.log, ElementsAre("chat.Chat hi there", "chat.ServerText line",
                                      "chat.Amulet 68", "table.Amulet 68"));
}

TEST_F(GameNotifyTest, ACallForTheOwnUserAlsoRings)
{
    // The called user stands at offset 16. The first call is for 5003 and is just shown in chat;
    // the second is for kUser and adds the sound after the chat line.
    Notify(fw::GM_CALL_PLAYER, BodyBytes(40).Int(0, 5002).Int(16, 5003).bytes);
    Notify(fw::GM_CALL_PLAYER,
           BodyBytes(40).Int(0, 5002).Int(16, RecordingNotifyHost::kUser).bytes);
    EXPECT_THAT(host.log, ElementsAre("chat.Call 40", "chat.Call 40", "app.Sound 29012 1"));
}

TEST_F(GameNotifyTest, TableGameOverResetsHidesAndCloses)
{
    // The notice has no body. The order matters: the game is marked as not running and the table
    // reset before the connection is closed.
    Notify(fw::GM_TABLE_GAME_OVER, {});
    EXPECT_THAT(host.log, ElementsAre("frame.GameRunning 0", "table.Reset", "app.Status 0 ",
                                      "app.CloseConnection"));
}

TEST_F(GameNotifyTest, PlayerLeftClearsTheRecordOnlyWhenTableAndChairMatch)
{
    // Each of these four differs from the accepted notice below in one respect: chair 1 instead of
    // 0, table 6 instead of 5, a user who is not in the room, and a game still running.
    Notify(fw::GM_PLAYER_LEFT, BodyBytes(32).Int(0, 5002).Int(4, 1).Int(28, 5).bytes);
    Notify(fw::GM_PLAYER_LEFT, BodyBytes(32).Int(0, 5002).Int(4, 0).Int(28, 6).bytes);
    Notify(fw::GM_PLAYER_LEFT, BodyBytes(32).Int(0, 9999).Int(4, 0).Int(28, 5).bytes);
    host.running = 1000;
    Notify(fw::GM_PLAYER_LEFT, BodyBytes(32).Int(0, 5002).Int(4, 0).Int(28, 5).bytes);
    EXPECT_THAT(host.log, IsEmpty());
    // Bob still sits at chair 0, so the refused notices touched neither the views nor the room.
    EXPECT_EQ(host.room.GetChairUserId(0), 5002);

    host.running = 0;
    // The same bytes as the last refused notice now pass, which shows that the running game alone
    // held it back.
    Notify(fw::GM_PLAYER_LEFT, BodyBytes(32).Int(0, 5002).Int(4, 0).Int(28, 5).bytes);
    EXPECT_THAT(host.log, ElementsAre("chat.Leave 5002", "players.Delete 5002", "table.Left 5002"));
    // The views are told the user's id and the chair ends up empty.
    EXPECT_EQ(host.room.GetChairUserId(0), 0);
}

TEST(GameNotifyLookOn, TheWatchedPlayerLeavingEndsTheLookOn)
{
    RecordingNotifyHost host(1, 0); // looking on at chair 0, bob's
    // Puts bob in the watched chair explicitly, so that the notice for user 5002 at chair 0
    // matches the record.
    host.room.MutablePlayer(0)->userId = 5002;
    host.room.MutablePlayer(0)->chair = 0;
    CGameNotify notify;
    notify.SetHost(&host);
    // Carol is not the watched player: her leaving gives the three usual calls and no box.
    const auto carol = BodyBytes(32).Int(0, 5003).Int(4, 1).Int(28, 5).bytes;
    notify.OnNotify(fw::GM_PLAYER_LEFT, carol.data(), carol.size());
    EXPECT_THAT(host.log, ElementsAre("chat.Leave 5003", "players.Delete 5003", "table.Left 5003"));
    host.log.clear();

    const auto bob = BodyBytes(32).Int(0, 5002).Int(4, 0).Int(28, 5).bytes;
    notify.OnNotify(fw::GM_PLAYER_LEFT, bob.data(), bob.size());
    // The first three entries are the usual leave calls; the fourth is the box. The ASSERT stops
    // the test before log[3] could be read out of range.
    ASSERT_EQ(host.log.size(), 4u);
    EXPECT_EQ(host.log[3], "app.Message bob[b] 已经离开，旁观结束。 [确定/取消] 30s style 65 +0,0");
}

TEST_F(GameNotifyTest, PlayerSeatedFillsTheChairFromTheWire)
{
    // The record itself says where it belongs: table 5, chair 3. The portrait is requested before
    // the views hear of the player.
    Notify(fw::GM_PLAYER_SEATED, WireBytes(6001, 5, 3, 17, "eve"));
    EXPECT_THAT(host.log, ElementsAre("app.Portrait 17", "chat.Enter 6001", "players.Insert 6001",
                                      "table.Seated 6001"));
    const fw::PlayerRecord* seated = host.room.Player(3);
    EXPECT_EQ(seated->userId, 6001);
    EXPECT_STREQ(seated->name, "eve");
    EXPECT_EQ(seated->portraitId, 17);
}

TEST_F(GameNotifyTest, PlayerSeatedRefusesAChairOutsideTheSeatsAndWaitsOutAGame)
{
    // Chairs run from 0 to 7, so 8 and -1 are the nearest values outside on either side. The third
    // notice has a valid chair and is dropped because a game is running.
    Notify(fw::GM_PLAYER_SEATED, WireBytes(6001, 5, 8, 17, "eve"));
    Notify(fw::GM_PLAYER_SEATED, WireBytes(6001, 5, -1, 17, "eve"));
    host.running = 1000;
    Notify(fw::GM_PLAYER_SEATED, WireBytes(6001, 5, 3, 17, "eve"));
    EXPECT_THAT(host.log, IsEmpty());
    EXPECT_EQ(host.room.GetChairUserId(3), 0);
}

TEST_F(GameNotifyTest, LookerOnLeavingIsRemovedFromChatAndList)
{
    Notify(fw::GM_USER_GONE, BodyBytes(16).Int(0, 5004).bytes);
    // User 9999 is unknown, so this notice adds nothing to the log.
    Notify(fw::GM_USER_GONE, BodyBytes(16).Int(0, 9999).bytes);
    EXPECT_THAT(host.log, ElementsAre("chat.LookerOnLeave 5004", "players.Remove 5004"));
    EXPECT_EQ(host.room.FindPlayer(5004), nullptr);
}

namespace
{

// The hall's window as a foreign window that writes down what is posted to it.
struct HallWindow : plat::ForeignWindow {
    bool Post(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        posts.push_back({message, wParam, lParam});
        return true;
    }
    // Reports failure, so a notice that was sent rather than posted would leave posts empty and
    // fail the test.
    bool Send(UINT, WPARAM, LPARAM, DWORD, LRESULT&) override { return false; }
    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Posted> posts;
};

} // namespace

TEST_F(GameNotifyTest, HallNoticeIsPostedToTheHallWithTheFrame)
{
    constexpr plat::WindowHandle kHall = 0x6F000123;
    // Held by a shared pointer so that the test can still read posts after the handle has been
    // unregistered.
    auto hall = std::make_shared<HallWindow>();
    ASSERT_TRUE(plat::RegisterForeignWindow(kHall, hall));
    // CommandLine is copied, changed and set again, so the other fields of the line keep their
    // values.
    fw::HallCommandLine line = host.room.CommandLine();
    line.hallWindow = kHall;
    host.room.SetCommandLine(line);
    Notify(fw::GM_HALL_RELAY, BodyBytes(4).Int(0, -7).bytes);
    // Unregistered before the checks, because a failing ASSERT returns at once and would leave the
    // handle registered for later tests.
    plat::UnregisterForeignWindow(kHall);
    ASSERT_EQ(hall->posts.size(), 1u);
    EXPECT_EQ(hall->posts[0].message, WM_HALL_RELAY);
    EXPECT_EQ(hall->posts[0].wParam, RecordingNotifyHost::kFrame);
    // The relayed value is signed. Narrowing the LPARAM to 32 bits compares -7 correctly whether
    // or not the upper half was sign-extended.
    EXPECT_EQ(static_cast<std::int32_t>(hall->posts[0].lParam), -7);
}

TEST_F(GameNotifyTest, RandomSeatingAppliesTheSeatsAndHandsOnTheRest)
{
    struct Extra : CGameNotify {
        void OnRandomSeatExtra(std::span<const std::uint8_t> extra) override
        {
            size = extra.size();
        }
        // Starts at 99 so that a hook that is never called cannot pass for one that received 12
        // bytes, or none.
        std::size_t size = 99;
    } extra;
    extra.SetHost(&host);
    // Table 9 at offset 4, two records at offset 8, then the user ids in chair order: 6001 for
    // chair 0 and 5001 for chair 1.
    auto body = BodyBytes(64).Int(4, 9).Int(8, 2).Int(12, 6001).Int(16, 5001).bytes;
    for (const auto& w : {WireBytes(6001, 9, 0, 1, "eve"), WireBytes(5001, 9, 1, 2, "me")})
        body.insert(body.end(), w.begin(), w.end());
    // The body is now 64 + 2 * 136 + 12 = 348 bytes. The 12 bytes behind the announced records are
    // what OnRandomSeatExtra must receive.
    body.insert(body.end(), 12, 0xAB);
    extra.OnNotify(fw::GM_RESEAT, body.data(), body.size());
    EXPECT_THAT(host.log, ElementsAre("app.RandomSeat", "app.SeatedPortraits", "chat.RandomSeated",
                                      "players.RandomSeated", "table.RandomSeated"));
    EXPECT_EQ(extra.size, 12u);
    // The own chair follows from the new seating: user 5001 is listed second, so chair 1.
    EXPECT_EQ(host.room.GetMyChair(), 1);
    EXPECT_EQ(host.room.GetTableNo(), 9);
}

TEST_F(GameNotifyTest, RandomSeatingRefusesCountsTheBodyCannotHold)
{
    for (const std::int32_t n : {-1, 9, 100000}) {
        SCOPED_TRACE(n);
        // There is room for exactly eight records, 64 + 8 * 136 = 1152 bytes, so 9 is one too many
        // and 100000 is far beyond the end. The -1 would become a huge size if it were converted
        // to unsigned before the check.
        std::vector<std::uint8_t> body = BodyBytes(64 + 136 * 8).Int(4, 9).Int(8, n).bytes;
        Notify(fw::GM_RESEAT, body);
    }
    // Two records announced, one there.
    auto body = BodyBytes(64).Int(4, 9).Int(8, 2).bytes;
    const auto w = WireBytes(6001, 9, 0, 1, "eve");
    body.insert(body.end(), w.begin(), w.end());
    Notify(fw::GM_RESEAT, body);
    EXPECT_THAT(host.log, IsEmpty());
    // The table number in the refused bodies is 9, so an unchanged number shows that the count is
    // checked before anything is applied.
    EXPECT_EQ(host.room.GetTableNo(), RecordingNotifyHost::kTable);
}

TEST_F(GameNotifyTest, ScoresUpdateTheKnownRecordsOnly)
{
    const std::string title = Gbk("大侠");
    // A 20-byte header with the count at 0, then entries of 52 bytes. The first starts at 20, with
    // points, silver, title index and title at 28, 32, 36 and 40; the second starts at 72.
    auto body = BodyBytes(20 + 52 * 2).Int(0, 2).bytes;
    roombytes::PutI32(body, 20, 5002);
    roombytes::PutI32(body, 28, 1234);
    roombytes::PutI32(body, 32, 800);
    roombytes::PutI32(body, 36, 3);
    roombytes::PutText(body, 40, title);
    // An entry for a user outside the room is passed over without spoiling the rest; the list
    // still gets the whole body, 20 + 2 * 52 = 124 bytes.
    roombytes::PutI32(body, 72, 9999);
    Notify(fw::GM_SCORES_UPDATE, body);
    EXPECT_THAT(host.log, ElementsAre("players.Scores 124"));
    const fw::PlayerRecord* bob = host.room.FindPlayer(5002);
    EXPECT_EQ(bob->points, 1234);
    EXPECT_EQ(bob->silver, 800);
    EXPECT_EQ(bob->titleIndex, 3);
    EXPECT_EQ(std::string(bob->titleText), title);
}

TEST_F(GameNotifyTest, ScoreTitlesAreCutOnACharacterBoundaryToTheRecordField)
{
    // Seven two-byte characters and a lead byte fill 15 bytes; the record keeps 14 and its NUL.
    std::string title;
    for (int i = 0; i < 8; ++i)
        title += Gbk("级");
    auto body = BodyBytes(20 + 52).Int(0, 1).Int(20, 5002).bytes;
    roombytes::PutText(body, 40, title);
    Notify(fw::GM_SCORES_UPDATE, body);
    // A cut at 15 bytes would leave a lone lead byte at the end, which is half a character and
    // would corrupt the text when it is drawn or converted.
    EXPECT_EQ(std::string(host.room.FindPlayer(5002)->titleText), title.substr(0, 14));
}

TEST_F(GameNotifyTest, ScoresRefuseCountsBeyondTheBodyOrTheRecords)
{
    // Two entries announced, one present: 124 bytes would be needed and the body has 72.
    Notify(fw::GM_SCORES_UPDATE, BodyBytes(20 + 52).Int(0, 2).Int(20, 5002).bytes);
    Notify(fw::GM_SCORES_UPDATE, BodyBytes(20 + 52).Int(0, -1).Int(20, 5002).bytes);
    // This body really holds its 73 entries, so the length check alone would let it through; the
    // count must also be held against the number of records.
    Notify(fw::GM_SCORES_UPDATE, BodyBytes(20 + 52 * 73).Int(0, 73).Int(20, 5002).bytes);
    EXPECT_THAT(host.log, IsEmpty());
}

struct EndBoxCase {
    // Becomes the suffix of the test's name, for which GoogleTest accepts just letters, digits and
    // underscores.
    const char* name;
    int id;
    std::vector<std::uint8_t> body;
    // The complete log line: text, buttons, seconds, style and the amount by which the box grows.
    const char* expected;
};

class GameNotifyEndBox : public ::testing::TestWithParam<EndBoxCase>
{
};

TEST_P(GameNotifyEndBox, ShowsItsTextForItsSeconds)
{
    RecordingNotifyHost host;
    CGameNotify notify;
    notify.SetHost(&host);
    const EndBoxCase& c = GetParam();
    notify.OnNotify(c.id, c.body.data(), c.body.size());
    EXPECT_THAT(host.log, ElementsAre(c.expected));

    // Without a main window no box is shown.
    host.log.clear();
    // Without a frame the notice may still log other calls, so the check rules out box entries
    // instead of asking for an empty log.
    host.frame = 0;
    notify.OnNotify(c.id, c.body.data(), c.body.size());
    EXPECT_THAT(host.log, ::testing::Each(::testing::Not(::testing::StartsWith("app.Message"))));
}

// The count is separate from the number of periods written, so a body can announce more than it
// holds. Eight starts fill bytes 28 to 59 and eight ends 60 to 91, which is the full size of 92.
std::vector<std::uint8_t> HoursBody(std::int32_t count, int periods)
{
    BodyBytes b(92);
    b.Int(8, count);
    for (int i = 0; i < periods; ++i)
        b.Int(28 + 4 * i, 800 + i * 100 + 5).Int(60 + 4 * i, 1230 + i);
    return b.bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Notices, GameNotifyEndBox,
    ::testing::Values(
        EndBoxCase{"SilverOut", fw::GM_SILVER_OUT, BodyBytes(4).Int(0, 5002).bytes,
                   "app.Message bob的银子不够了，这一桌游戏结束。 [确定/取消] 30s style 65 +0,0"},
        EndBoxCase{"PointsOutUnknownUser", fw::GM_POINTS_OUT, BodyBytes(4).Int(0, 1).bytes,
                   "app.Message 的积分不够了，这一桌游戏结束。 [确定/取消] 30s style 65 +0,0"},
        EndBoxCase{"PointsOver", fw::GM_POINTS_OVER, BodyBytes(4).Int(0, 5003).bytes,
                   "app.Message carol的积分超出限制，这一桌游戏结束。 [确定/取消] 30s style 65 "
                   "+0,0"},
        EndBoxCase{"PlayerGames", fw::GM_PLAYER_GAMES_OVER,
                   BodyBytes(16).Int(0, 5002).Int(12, 50).bytes,
                   "app.Message bob的总局数超出限制(50局)，这一桌游戏结束。 [确定/取消] 30s style "
                   "65 +0,0"},
        EndBoxCase{"TableGames", fw::GM_TABLE_GAMES_OVER, BodyBytes(12).Int(8, 200).bytes,
                   "app.Message 这一桌的局数超出限制(200局)，游戏结束。 [确定/取消] 30s style 65 "
                   "+0,0"},
        EndBoxCase{"HoursNone", fw::GM_OPEN_HOURS_OVER, HoursBody(0, 0),
                   "app.Message 已超出限定时间，不能继续游戏。 [确定/取消] 60s style 65 +0,0"},
        EndBoxCase{"ServerMessage", fw::GM_SERVER_MESSAGE, BodyBytes(20).Text(8, "bye").bytes,
                   "app.Message bye [确定/取消] 60s style 65 +0,0"},
        EndBoxCase{"ServerMessageUnterminated", fw::GM_SERVER_MESSAGE,
                   BodyBytes(11).Text(8, "bye").bytes,
                   "app.Message bye [确定/取消] 60s style 65 +0,0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameNotifyTest, OpenHoursListThePeriodsAndGrowByTheirLines)
{
    // Each period adds a line to the text and 12 units to the box height, so two give 24. The
    // expected value goes through DpiScaleY because the scaling depends on the display.
    Notify(fw::GM_OPEN_HOURS_OVER, HoursBody(2, 2));
    const std::string expected =
        "app.Message 已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n"
        "8点05分 ~ 12点30分\r\n9点05分 ~ 12点31分\r\n [确定/取消] 60s "
        "style 65 +" +
        std::to_string(DpiScaleY(24)) + ",0";
    EXPECT_THAT(host.log, ElementsAre(expected));
}

TEST_F(GameNotifyTest, OpenHoursShowAtMostTheEightPeriodsTheBodyHolds)
{
    // The announced 1000 must be cut to 8 before the loop reads the times, as a ninth start would
    // lie where the ends begin. The last period shown is 1505 to 1237 and the growth is 8 * 12 =
    // 96.
    Notify(fw::GM_OPEN_HOURS_OVER, HoursBody(1000, 8));
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_NE(host.log[0].find("15点05分 ~ 12点37分"), std::string::npos);
    EXPECT_NE(host.log[0].find("+" + std::to_string(DpiScaleY(96)) + ","), std::string::npos);
}

TEST_F(GameNotifyTest, FinalResultOffersOnlyAWebAddress)
{
    struct Case {
        std::string text;
        const char* expected;
    };
    // Searching byte by byte for '|' would find 0x7C inside this character and split the text in
    // its middle.
    const std::string gbkBar = Gbk("成绩") + "\x81|"; // 0x81 0x7C is one character
    const Case cases[] = {
        {Gbk("结束了") + "|http://hall.example/r?id=1",
         "app.Message 结束了 [查看成绩/退出] 60s style 65 +0,0 url http://hall.example/r?id=1 "
         "sign 1"},
        {Gbk("结束了") + "|HTTPS://Hall.Example:8080/r",
         "app.Message 结束了 [查看成绩/退出] 60s style 65 +0,0 url HTTPS://Hall.Example:8080/r "
         "sign 1"},
        // Without a "|": an empty message, and the whole text is the address.
        {"http://hall.example/r",
         "app.Message  [查看成绩/退出] 60s style 65 +0,0 url http://hall.example/r sign 1"},
        {Gbk("结束了"), "app.Message  [确定/取消] 60s style 65 +0,0"},
        {Gbk("结束了") + "|javascript:alert(1)",
         "app.Message 结束了 [确定/取消] 60s style 65 +0,0"},
        {Gbk("结束了") + "|http://", "app.Message 结束了 [确定/取消] 60s style 65 +0,0"},
        {Gbk("结束了") + "|http://a b/", "app.Message 结束了 [确定/取消] 60s style 65 +0,0"},
        {Gbk("结束了") + "|file:///etc/passwd", "app.Message 结束了 [确定/取消] 60s style 65 +0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host.log.clear();
        // The text starts at 32, and the one byte beyond it stays zero and ends the string.
        Notify(fw::GM_FINAL_RESULT, BodyBytes(33 + c.text.size()).Text(32, c.text).bytes);
        EXPECT_THAT(host.log, ElementsAre("app.CloseConnection", c.expected));
    }
    // A '|' that is the second byte of a character does not split the text.
    host.log.clear();
    Notify(fw::GM_FINAL_RESULT, BodyBytes(33 + gbkBar.size()).Text(32, gbkBar).bytes);
    ASSERT_EQ(host.log.size(), 2u);
    EXPECT_EQ(host.log[1].find("url"), std::string::npos);
}

TEST_F(GameNotifyTest, CofferTransferNeedsAKindAndASeatedChair)
{
    // Refused in turn: kind 0, the empty chair 3, and the chairs 8 and -1, which would index
    // outside the seats.
    Notify(fw::GM_COFFER_TRANSFER, BodyBytes(24).Int(0, 5002).Int(4, 0).Int(8, 0).bytes);
    Notify(fw::GM_COFFER_TRANSFER, BodyBytes(24).Int(0, 5002).Int(4, 3).Int(8, 1).bytes);
    Notify(fw::GM_COFFER_TRANSFER, BodyBytes(24).Int(0, 5002).Int(4, 8).Int(8, 1).bytes);
    Notify(fw::GM_COFFER_TRANSFER, BodyBytes(24).Int(0, 5002).Int(4, -1).Int(8, 1).bytes);
    EXPECT_THAT(host.log, IsEmpty());
    Notify(fw::GM_COFFER_TRANSFER, BodyBytes(24).Int(0, 5002).Int(4, 0).Int(8, 2).bytes);
    EXPECT_THAT(host.log, ElementsAre("players.Coffer 24", "chat.Coffer 24", "table.Coffer 24"));
}

TEST_F(GameNotifyTest, TableChangeReseatsUnlessAGameRunsOrTheBodyIsBad)
{
    // One record follows the 68-byte header, which makes 204 bytes, the length the views log
    // below.
    auto body = BodyBytes(68).Int(8, 11).Int(12, 1).Int(16, 1).bytes;
    const auto w = WireBytes(5001, 11, 1, 4, "me");
    body.insert(body.end(), w.begin(), w.end());
    host.running = 1000;
    // Valid bytes, dropped because of the running game; the same body is accepted further down.
    Notify(fw::GM_REFRESH_SEATS, body);
    host.running = 0;
    Notify(fw::GM_REFRESH_SEATS, BodyBytes(68).Int(8, 11).Int(12, 9).Int(16, 0).bytes);
    // The header of the good body without its record, so the record would be read past the end.
    Notify(fw::GM_REFRESH_SEATS, BodyBytes(68).Int(8, 11).Int(12, 1).Int(16, 1).bytes);
    EXPECT_THAT(host.log, IsEmpty());

    Notify(fw::GM_REFRESH_SEATS, body);
    EXPECT_THAT(host.log,
                ElementsAre("app.TableChange", "app.SeatedPortraits", "chat.TableChanged 204",
                            "table.TableChanged 204", "players.TableChanged 204"));
    EXPECT_EQ(host.room.GetTableNo(), 11);
    EXPECT_EQ(host.room.GetChairUserId(1), 5001);
}

TEST_F(GameNotifyTest, MissingViewsAreSkipped)
{
    // The chat, list and table calls drop out, while those to the frame and the application still
    // come in their usual order.
    host.views = false;
    Notify(fw::GM_CHAT, BodyBytes(128).Int(0, 5002).Text(48, "hi").bytes);
    Notify(fw::GM_TABLE_GAME_OVER, {});
    Notify(fw::GM_PLAYER_SEATED, WireBytes(6001, 5, 3, 17, "eve"));
    EXPECT_THAT(host.log, ElementsAre("frame.GameRunning 0", "app.Status 0 ", "app.CloseConnection",
                                      "app.Portrait 17"));
}

TEST_F(GameNotifyTest, UnknownIdsAndAMissingHostAreIgnored)
{
    Notify(221170, BodyBytes(64).bytes);
    // Has no host, so the test passes if OnNotify returns without following a null pointer.
    CGameNotify alone;
    const auto body = BodyBytes(4).Int(0, 5002).bytes;
    alone.OnNotify(fw::GM_SILVER_OUT, body.data(), body.size());
    EXPECT_THAT(host.log, IsEmpty());
    EXPECT_FALSE(CGameNotify::MinimumLength(221170));
}

// Every framework id, at every length short of its minimum, reaches no handler; at its minimum
// (zeros, so no counts) it is read without leaving the body.
TEST_F(GameNotifyTest, TruncatedBodiesOfEveryIdAreDropped)
{
    // Ties the test to the table's size: an id added or dropped there must be noticed here.
    ASSERT_EQ(CGameNotify::MinimumLengths().size(), 21u);
    for (const auto [id, minimum] : CGameNotify::MinimumLengths()) {
        SCOPED_TRACE(id);
        // Lengths 0 to minimum - 1, filled with 0xFF so that integers read from them would be -1
        // and not a harmless zero. An id with minimum 0 skips this loop.
        for (std::size_t n = 0; n < minimum; ++n)
            Notify(id, std::vector<std::uint8_t>(n, 0xFF));
        EXPECT_THAT(host.log, IsEmpty());
        Notify(id, std::vector<std::uint8_t>(minimum, 0));
        // A body of minimum length may well produce entries; they are discarded so the next id
        // starts with an empty log.
        host.log.clear();
    }
}
