/*
 * Checks the game connection's requests from both ends: the type, wait flag and exact body that go
 * out, and how the reply's code and data become a result, a text and changes in the host.
 * CaptureConnection overrides Request, the one call these methods send through, so it can record
 * the request and return a reply picked by the test. TestGameHost supplies the ids and options
 * that go into the bodies and keeps what the methods report back. SetApp must come before the
 * first request, and the canned reply must be set before the call it answers. The texts for saving
 * and taking silver are also checked directly, without a connection.
 */
#include "framework/GameRequests.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/GameConnection.h"
#include "tests/framework/LayoutBytes.h"
#include "tests/framework/TestGameHost.h"

namespace
{

using Bytes = LayoutBytes;

// Its place differs between bodies: offset 12, 16, 24, 32 or 48 depending on the request.
constexpr std::string_view kMid = TestGameHost::kMachineId;

// Records what the requests send and answers with a canned reply.
class CaptureConnection : public CGameConnection
{
public:
    BOOL Request(std::string& errorText, int type, std::span<const std::uint8_t> body,
                 GameReply& reply, int wait) override
    {
        // The span only borrows the caller's buffer, so the bytes are copied here for the test to
        // compare after the call has returned.
        sent.push_back({type, wait, {body.begin(), body.end()}});
        // Filled in even when answer is FALSE, which lets a test check that a failed request
        // outweighs a good reply code.
        reply = canned;
        if (!answer)
            errorText = "请求处理超时。";
        return answer;
    }
    using CGameConnection::AddRoundTrip;

    struct Sent {
        int type;
        int wait;
        std::vector<std::uint8_t> body;
    };
    std::vector<Sent> sent;
    // Success without data unless the test sets something else; it is reused for every later
    // request until replaced.
    GameReply canned{RC_SUCCESS, {}};
    BOOL answer = TRUE;
};

// One row of the table below: a call to make and the single request it must produce.
struct GoldenCase {
    const char* name;
    std::function<void(CGameConnection&)> call;
    int type;
    int wait;
    std::vector<std::uint8_t> body;
    // Goes to the host's constructor. It comes last and has a default so that a row can leave it
    // out.
    std::int32_t options2 = 0;
};

class GoldenBodies : public testing::TestWithParam<GoldenCase>
{
};

TEST_P(GoldenBodies, MatchTheLayout)
{
    const GoldenCase& c = GetParam();
    TestGameHost host(c.options2);
    CaptureConnection connection;
    connection.SetApp(&host);
    // One reply serves all rows, because the lambdas drop the results and only the request is
    // compared.
    connection.canned = {RC_ENTER_OK, {}};
    c.call(connection);
    // Must hold before sent[0] is read; it also catches a method that sends nothing or sends
    // twice.
    ASSERT_EQ(connection.sent.size(), 1u);
    EXPECT_EQ(connection.sent[0].type, c.type);
    EXPECT_EQ(connection.sent[0].wait, c.wait);
    EXPECT_EQ(connection.sent[0].body, c.body);
}

// Makes the overlong chat line: 100 characters go in and the body keeps 61. With two-byte
// characters the same limit keeps 60 bytes, because byte 61 would be half of a character.
std::string Text(int n, char ch)
{
    return std::string(static_cast<std::size_t>(n), ch);
}

// The 108 bytes common to both enter requests; the random-seat one adds a record behind them.
const Bytes kEnterPart =
    Bytes(108).I(0, 5001).I(4, 1).I(8, 77).I(12, 3001).I(16, 5).I(20, 2).T(24, kMid).I(88, 909);

// The total of 244 bytes is the 108 of the enter part plus a record of 136. Offsets are written as
// 108 + n, so that n is the place inside the record.
std::vector<std::uint8_t> EnterWithRecord()
{
    Bytes b(244);
    std::copy(kEnterPart.b.begin(), kEnterPart.b.end(), b.b.begin());
    b.I(108 + 0, 5001).I(108 + 4, 1).I(108 + 16, 2).T(108 + 36, "alice").T(108 + 68, "al");
    b.I(108 + 84, 4321).I(108 + 92, 12);
    return b.b;
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores. The expected bodies are spelled out by offset, so a moved field fails its row even
// if the method still succeeds. A call to an unknown player is still sent, with -1 at offset 20
// where a known one has 0.
INSTANTIATE_TEST_SUITE_P(
    CGameConnection, GoldenBodies,
    testing::Values(
        GoldenCase{"EnterNormalRoom",
                   [](CGameConnection& c) {
                       std::string t;
                       c.EnterGame(t);
                   },
                   200110, 1, kEnterPart.b},
        GoldenCase{"EnterRandomSeatRoom",
                   [](CGameConnection& c) {
                       // The same call as in the row above; only option 0x40 makes it append the
                       // player's record.
                       std::string t;
                       c.EnterGame(t);
                   },
                   200110, 1, EnterWithRecord(), 0x40},
        GoldenCase{"LeaveOther", [](CGameConnection& c) { c.SendLeave(5002, 0); }, 201120, 0,
                   Bytes(96)
                       .I(0, 5002)
                       .I(4, 3001)
                       .I(8, 5)
                       .I(12, 0)
                       .I(16, 1)
                       .I(20, 5)
                       .I(24, 2)
                       .I(28, 5001)
                       .T(32, kMid)
                       .b},
        GoldenCase{"AskLeaveSelf",
                   [](CGameConnection& c) {
                       // Shares the 96-byte layout of the plain leave, but waits for the reply,
                       // since that decides whether leaving is refused.
                       std::string t;
                       c.AskLeave(t, 5001, 2);
                   },
                   201125, 1,
                   Bytes(96)
                       .I(0, 5001)
                       .I(4, 3001)
                       .I(8, 5)
                       .I(12, 2)
                       .I(20, 5)
                       .I(24, 2)
                       .I(28, 5001)
                       .T(32, kMid)
                       .b},
        GoldenCase{"Chat", [](CGameConnection& c) { c.SendChat("hello"); }, 201210, 0,
                   Bytes(128).Own().T(16, kMid).T(48, "hello").b},
        GoldenCase{"ChatNoEchoCutTo61", [](CGameConnection& c) { c.SendChat2(Text(100, 'x')); },
                   201211, 0, Bytes(128).Own().T(16, kMid).T(48, Text(61, 'x')).b},
        // A GBK character is never split: 31 two-byte characters keep 30.
        GoldenCase{"ChatCutOnCharacter",
                   [](CGameConnection& c) { c.SendChat(std::string(62, '\xB0')); }, 201210, 0,
                   Bytes(128).Own().T(16, kMid).T(48, std::string(60, '\xB0')).b},
        GoldenCase{"CallKnownPlayer", [](CGameConnection& c) { c.CallPlayer(5002); }, 201200, 0,
                   Bytes(40).Own().I(16, 5002).I(20, 0).b},
        GoldenCase{"CallUnknownPlayer", [](CGameConnection& c) { c.CallPlayer(9999); }, 201200,
                   0, Bytes(40).Own().I(16, 9999).I(20, -1).b},
        GoldenCase{"Value201180", [](CGameConnection& c) { c.Send201180(7); }, 201180, 0,
                   Bytes(36).Own().I(16, 7).b},
        GoldenCase{"Ready",
                   [](CGameConnection& c) {
                       std::string t;
                       c.SendReady(t);
                   },
                   201160, 0, Bytes(32).Own().b},
        GoldenCase{"QueryRunning", [](CGameConnection& c) { c.QueryRunning(); }, 201130, 1,
                   Bytes(32).Own().b},
        GoldenCase{"Snapshot", [](CGameConnection& c) { c.FetchGameData(); }, 201140, 1,
                   Bytes(32).Own().b},
        GoldenCase{"StartCheck",
                   [](CGameConnection& c) {
                       std::string t;
                       c.Send201161(t);
                   },
                   201161, 1, Bytes(32).Own().b},
        GoldenCase{"StartCheckAlt",
                   [](CGameConnection& c) {
                       // Uses the same options 0x82 as the looking-on test, so what makes the call
                       // refuse there is looking on and not the options.
                       std::string t;
                       c.Send201302(t);
                   },
                   201302, 1, Bytes(32).Own().b, 0x82},
        GoldenCase{"ChangeTable",
                   [](CGameConnection& c) {
                       std::string t;
                       c.ChangeTable(t);
                   },
                   201300, 1, Bytes(32).Own().b},
        GoldenCase{"CofferQuery",
                   [](CGameConnection& c) {
                       std::string t;
                       // The buffer is only there for the signature: the canned reply carries no
                       // data, and this row compares just the request.
                       std::array<std::uint8_t, 32> out{};
                       c.QueryCoffer(t, out);
                   },
                   200040, 1, Bytes(76).I(0, 5001).I(4, 77).T(12, kMid).b},
        GoldenCase{"ProtectionQuery",
                   [](CGameConnection& c) {
                       std::string t;
                       std::array<std::uint8_t, 24> out{};
                       int code = 0;
                       c.QueryProtection(t, out, code);
                   },
                   200043, 1, Bytes(76).I(0, 5001).I(4, 77).T(12, kMid).b},
        GoldenCase{"Save",
                   [](CGameConnection& c) {
                       std::string t;
                       c.SaveSilver(t, 1000);
                   },
                   200042, 1,
                   Bytes(112)
                       .I(0, 5001)
                       .I(4, 77)
                       .I(8, 3001)
                       .I(12, 5)
                       .I(16, 2)
                       .I(20, 1000)
                       .T(48, kMid)
                       .I(80, 4321)
                       .b},
        GoldenCase{"Take",
                   [](CGameConnection& c) {
                       std::string t;
                       // The layout is that of the save row with the amount again at offset 20;
                       // taking also sends its third argument, here 1234, at offset 24.
                       c.TakeSilver(t, 500, 1234);
                   },
                   200041, 1,
                   Bytes(112)
                       .I(0, 5001)
                       .I(4, 77)
                       .I(8, 3001)
                       .I(12, 5)
                       .I(16, 2)
                       .I(20, 500)
                       .I(24, 1234)
                       .T(48, kMid)
                       .I(80, 4321)
                       .b}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

TEST(CGameConnection, StatisticsReportAverageAndMaximumCappedThenReset)
{
    struct Case {
        std::vector<std::uint32_t> trips;
        std::int32_t average;
        std::int32_t maximum;
    };
    // No trips must give 0 and not divide by zero. 70000 is cut to 60000 in both figures. 100 and
    // 300 give an average of 400 / 2 = 200 and a maximum of 300.
    const Case cases[] = {{{}, 0, 0}, {{70000}, 60000, 60000}, {{100, 300}, 200, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trips.size());
        TestGameHost host;
        CaptureConnection connection;
        connection.SetApp(&host);
        for (const std::uint32_t ms : c.trips)
            connection.AddRoundTrip(ms);
        connection.SendStatistics();
        ASSERT_EQ(connection.sent.size(), 1u);
        EXPECT_EQ(connection.sent[0].type, 201020);
        EXPECT_EQ(connection.sent[0].wait, 0);
        EXPECT_EQ(connection.sent[0].body, Bytes(16).I(0, 5001).I(4, c.average).I(8, c.maximum).b);
        // Sending clears all three counters, so the next report covers only the trips made after
        // this one.
        EXPECT_EQ(connection.RoundTripCount(), 0u);
        EXPECT_EQ(connection.RoundTripTotal(), 0u);
        EXPECT_EQ(connection.RoundTripMax(), 0u);
    }
}

TEST(CGameConnection, EnterWithoutOwnRecordSendsNothing)
{
    TestGameHost host;
    // User id 0 marks an empty record, so the player's own one can no longer be found and entering
    // has to stop before it sends.
    host.Room().MutablePlayer(TestGameHost::kChair)->userId = 0;
    CaptureConnection connection;
    connection.SetApp(&host);
    std::string text;
    EXPECT_FALSE(connection.EnterGame(text));
    EXPECT_EQ(text, "对象不存在。");
    EXPECT_TRUE(connection.sent.empty());
}

TEST(CGameConnection, EnterStoresARunningGameBoundedByTheBlock)
{
    TestGameHost host;
    CaptureConnection connection;
    connection.SetApp(&host);
    // Data behind the enter code is a running game to resume. The last byte of the host's block
    // must be filled, and the copy has to end there however long the reply is.
    connection.canned = {RC_ENTER_OK, std::vector<std::uint8_t>(800, 0xAB)};
    std::string text;
    ASSERT_TRUE(connection.EnterGame(text));
    EXPECT_EQ(host.resuming, 1);
    EXPECT_EQ(host.noStartStarted, 1);
    EXPECT_EQ(host.gameData.back(), 0xAB);

    // Without data there is no game to resume, and the flag left from the first entry must go back
    // to 0.
    connection.canned = {RC_ENTER_OK, {}};
    ASSERT_TRUE(connection.EnterGame(text));
    EXPECT_EQ(host.resuming, 0);

    // The request itself is answered here; the code alone makes entering fail.
    connection.canned = {210060, {}};
    EXPECT_FALSE(connection.EnterGame(text));
}

TEST(CGameConnection, LookingOnRefusesTableChangeAndCofferWithoutSending)
{
    // The second argument makes the host a looker-on. These calls must be turned down locally,
    // which the single check of sent at the end proves for all five.
    TestGameHost host(0x82, 1);
    CaptureConnection connection;
    connection.SetApp(&host);
    std::string text;
    std::array<std::uint8_t, 32> coffer{};
    EXPECT_FALSE(connection.ChangeTable(text));
    EXPECT_FALSE(connection.QueryCoffer(text, coffer));
    EXPECT_FALSE(connection.Send201302(text));
    // From here the host has no coffer either, and both transfers must stop before sending.
    host.coffer = false;
    EXPECT_FALSE(connection.SaveSilver(text, 10));
    EXPECT_FALSE(connection.TakeSilver(text, 10, 0));
    EXPECT_TRUE(connection.sent.empty());
}

TEST(CGameConnection, ChangeTooOftenWritesTheChatLine)
{
    TestGameHost host;
    CaptureConnection connection;
    connection.SetApp(&host);
    // ChangeTable handles this code itself: the same marked-up line goes into the caller's text
    // and, once, into the host's chat.
    connection.canned = {210092, {}};
    std::string text;
    EXPECT_FALSE(connection.ChangeTable(text));
    EXPECT_EQ(text, " <z=vk系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n");
    ASSERT_EQ(host.chat.size(), 1u);
    EXPECT_EQ(host.chat[0], text);
}

TEST(CGameConnection, StartCheckAsksOnlyWithTheWholeRecord)
{
    TestGameHost host;
    CaptureConnection connection;
    connection.SetApp(&host);
    std::string text;
    // The 16 bytes are passed on whole, so the host can show the limits they hold.
    connection.canned = {210090, Bytes(16).I(8, 50).I(12, 100).b};
    EXPECT_FALSE(connection.Send201161(text));
    EXPECT_EQ(host.tooLittle.size(), 16u);
    connection.canned = {210091, Bytes(12).b}; // short: no limit to show
    EXPECT_FALSE(connection.Send201161(text));
    EXPECT_TRUE(host.tooMuch.empty());
    // Only success stops the host's no-start wait: the count is 1 after three calls, so neither
    // refusal touched it.
    connection.canned = {RC_SUCCESS, {}};
    EXPECT_TRUE(connection.Send201161(text));
    EXPECT_EQ(host.noStartStopped, 1);
}

TEST(CGameConnection, RunningReplyReplacesRoomOptions)
{
    TestGameHost host;
    CaptureConnection connection;
    connection.SetApp(&host);
    // The reply's four bytes become the room options as they are, so the caller sees 0x4004 in the
    // host afterwards.
    connection.canned = {RC_GAME_RUNNING, Bytes(4).I(0, 0x4004).b};
    EXPECT_TRUE(connection.QueryRunning());
    EXPECT_EQ(host.roomOptions, 0x4004);
    // The canned reply still says the game is running, but a request that failed must not be read
    // as an answer.
    connection.answer = FALSE;
    EXPECT_FALSE(connection.QueryRunning());
}

TEST(CGameConnection, CofferRepliesShorterThanTheirRecordFail)
{
    TestGameHost host;
    CaptureConnection connection;
    connection.SetApp(&host);
    std::string text;
    std::array<std::uint8_t, 32> coffer{};
    std::array<std::uint8_t, 24> challenge{};
    // Starts at a value no reply here uses, so the last check can only pass if the query wrote the
    // code.
    int code = -1;
    // One byte short of the 32-byte record. A success code does not help: a partial record counts
    // as a failure, and so do 23 of 24 bytes below.
    connection.canned = {RC_SUCCESS, std::vector<std::uint8_t>(31, 1)};
    EXPECT_FALSE(connection.QueryCoffer(text, coffer));
    EXPECT_EQ(text, "操作失败！");
    connection.canned = {RC_SUCCESS, std::vector<std::uint8_t>(23, 1)};
    EXPECT_FALSE(connection.QueryProtection(text, challenge, code));
    connection.canned = {RC_SUCCESS, Bytes(24).I(0, 5001).I(4, 12345678).b};
    EXPECT_TRUE(connection.QueryProtection(text, challenge, code));
    EXPECT_EQ(plat::GetU32LE(challenge.data() + 4), 12345678u);
    // The code is handed out along with the failure, so a caller can tell a missing protection
    // password from any other refusal.
    connection.canned = {RC_NO_PROTECT_PWD, {}};
    EXPECT_FALSE(connection.QueryProtection(text, challenge, code));
    EXPECT_EQ(code, RC_NO_PROTECT_PWD);
}

TEST(CGameConnection, VersionCheckTable)
{
    struct Case {
        int major;
        int minor;
        bool ok;
        const char* text;
        // -1 means that the call must leave the caller's value alone.
        int outMajor;
        int outMinor;
    };
    // Replies are measured against the host's version 4.1, major number first. So 3.9 counts as
    // older despite its minor 9, and gives the same text as 4.0. Only the part that is newer is
    // handed out: 5 as the major for 5.0, 2 as the minor for 4.2.
    const Case cases[] = {
        {4, 1, true, "", -1, -1},
        {5, 0, false, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 5, -1},
        {4, 2, false, "您的游戏程序需要更新。", -1, 2},
        {3, 9, false, "服务正在更新中，请稍候再试。", -1, -1},
        {4, 0, false, "服务正在更新中，请稍候再试。", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.major * 10 + c.minor);
        TestGameHost host;
        CaptureConnection connection;
        connection.SetApp(&host);
        connection.canned = {RC_SUCCESS, Bytes(28).I(0, c.major).I(4, c.minor).b};
        std::string text;
        int major = -1;
        int minor = -1;
        EXPECT_EQ(connection.CheckVersion(text, major, minor), c.ok ? TRUE : FALSE);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(major, c.outMajor);
        EXPECT_EQ(minor, c.outMinor);
        ASSERT_EQ(connection.sent.size(), 1u);
        EXPECT_EQ(connection.sent[0].type, 201001);
        // The version request has no body at all; it does not even carry the user id.
        EXPECT_TRUE(connection.sent[0].body.empty());
    }
}

TEST(CGameConnection, VersionCheckWithoutAWholeReplyIsBusy)
{
    // A whole reply is 28 bytes, so 27 is the longest one that must still be turned away, even
    // with a success code.
    for (const std::size_t size : {0u, 27u}) {
        TestGameHost host;
        CaptureConnection connection;
        connection.SetApp(&host);
        connection.canned = {RC_SUCCESS, std::vector<std::uint8_t>(size, 4)};
        std::string text;
        int major = 0;
        int minor = 0;
        EXPECT_FALSE(connection.CheckVersion(text, major, minor));
        EXPECT_EQ(text, "服务器繁忙，请稍候再试。");
    }
}

// The data is what follows the code in the reply. Some texts need a number from it, and when that
// is missing the result is no text, just as for an unlisted code.
struct ReplyTextCase {
    int code;
    std::vector<std::uint8_t> data;
    const char* text; // nullptr: left to the common texts
};

// Caption "牌桌" in GBK.
constexpr std::string_view kCaption = "\xC5\xC6\xD7\xC0";

// Taking the array by reference lets N be deduced, and passing the function in lets the save and
// take tables share one loop.
template <class TextOf, std::size_t N>
void ExpectReplyTexts(const ReplyTextCase (&cases)[N], TextOf textOf)
{
    for (const ReplyTextCase& c : cases) {
        SCOPED_TRACE(c.code);
        const auto text = textOf(c.code, c.data, kCaption);
        // Guards the dereference below. ASSERT leaves only this helper, so the rows after a
        // mismatch are not checked.
        ASSERT_EQ(text.has_value(), c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(*text, c.text);
        }
    }
}

TEST(SaveReplyText, Table)
{
    // Codes 60070, 60071 and 211424 put the number from the first four data bytes into the text.
    // Three bytes or none give no text, so a half-read number is never shown.
    const ReplyTextCase cases[] = {
        {60005, {}, "您的划帐数额超过现在拥有的金额。"},
        {60042, {}, "系统禁止在【牌桌】里存放银子。"},
        {60070, Bytes(4).I(0, 3).b,
         "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 3 局才能转出。"},
        {60071, Bytes(4).I(0, 20).b,
         "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 20 分钟才能转出。"},
        {211421, {}, "已经准备的游戏不能划帐。"},
        {211422, {}, "正在玩的游戏不能划帐。"},
        {211424, Bytes(4).I(0, 500).b, "低于房间最低银子限制【500两】。"},
        {60070, Bytes(3).b, nullptr},
        {211424, {}, nullptr},
        {60019, {}, nullptr},
    };
    ExpectReplyTexts(cases, fw::SaveReplyText);
}

TEST(TakeReplyText, Table)
{
    // For 60086 the data holds the amount already moved today and then the daily limit: 900 of
    // 1000 leaves 100, while 1000 of 1000 leaves nothing and picks the other wording. Both numbers
    // are needed, so four bytes give no text.
    const ReplyTextCase cases[] = {
        {10, {}, "银子已经成功划入您指定的游戏。"},
        {1011, {}, "保护密码计算结果错误。"},
        {60005, {}, "您的保险箱里的银子不够。"},
        {60029, {}, "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"},
        {60042, {}, "系统禁止在【牌桌】里存放银子。"},
        {60086, Bytes(8).I(0, 900).I(4, 1000).b,
         "系统限定每日划入【牌桌】不能超过1000两，\r\n今天您最多还可以划入100两。"},
        {60086, Bytes(8).I(0, 1000).I(4, 1000).b,
         "系统限定每日划入【牌桌】不能超过1000两，\r\n今天您已经超限，到明天才能划银。"},
        {211421, {}, "已经准备的游戏不能划帐。"},
        {211422, {}, "正在玩的游戏不能划帐。"},
        {211425, Bytes(4).I(0, 90000).b, "高于房间最高银子限制【90000两】。"},
        {60086, Bytes(4).I(0, 900).b, nullptr},
        {211425, {}, nullptr},
        {60101, {}, nullptr},
    };
    ExpectReplyTexts(cases, fw::TakeReplyText);
}

TEST(CGameConnection, TransfersFallBackToCommonTexts)
{
    TestGameHost host;
    CaptureConnection connection;
    connection.SetApp(&host);
    std::string text;
    // This code has no text of its own in the save table, so the text comes from the common ones.
    connection.canned = {60019, {}};
    EXPECT_FALSE(connection.SaveSilver(text, 10));
    EXPECT_EQ(text, "非常抱歉，系统正在维护中，请稍候再操作。");
    // The code is listed for taking, but without its number it ends in the general failure text.
    connection.canned = {211425, {}}; // lacks the maximum
    EXPECT_FALSE(connection.TakeSilver(text, 10, 0));
    EXPECT_EQ(text, "操作失败！");
    // The text still holds the last failure. A successful save must clear it, while a successful
    // take writes a message, so a text that isn't empty does not mean failure.
    connection.canned = {RC_SUCCESS, {}};
    EXPECT_TRUE(connection.SaveSilver(text, 10));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(connection.TakeSilver(text, 10, 0));
    EXPECT_EQ(text, "银子已经成功划入您指定的游戏。");
}

TEST(CGameConnection, AskLeaveRefusals)
{
    struct Case {
        int code;
        std::vector<std::uint8_t> data;
        // The sense is turned round compared with the other requests: TRUE means that the player
        // has to stay.
        bool refused;
        const char* text;
    };
    // 210085 refuses only when its four bytes of seconds are there, as with 42. Without them
    // leaving goes ahead with an empty text, just as after code 10.
    const Case cases[] = {
        {210086,
         {},
         true,
         "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)"},
        {210085, Bytes(4).I(0, 42).b, true,
         "系统已经为您分配了随机桌位，\r\n\r\n必须再等 42 秒钟才能离开。"},
        {210085, {}, false, ""},
        {10, {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TestGameHost host;
        CaptureConnection connection;
        connection.SetApp(&host);
        connection.canned = {c.code, c.data};
        std::string text;
        EXPECT_EQ(connection.AskLeave(text, 5001, 2), c.refused ? TRUE : FALSE);
        EXPECT_EQ(text, c.text);
    }
}

} // namespace
