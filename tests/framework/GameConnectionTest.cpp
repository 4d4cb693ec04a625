/*
 * Checks the edges of CGameConnection, for the larger part without a server: the texts for result
 * codes, the time allowed per request type, the proxy settings read from an ini file, and the ways
 * in which a connect or a request fails. The table tests need only a default-constructed object.
 * Tests that connect go in the order Init with a key, Connect, Request, with any proxy settings
 * read before that.
 */
#include "framework/GameConnection.h"

#include <string>

#include <gtest/gtest.h>

#include "framework/GameRequests.h"
#include "platform/core/MessageQueue.h"
#include "tests/net/OxtTestPeer.h"
#include "tests/platform/core/TempDir.h"

namespace
{

plat::Key128 TestKey()
{
    // Value-initialised, so bytes the copy does not reach would be zero.
    plat::Key128 key{};
    std::copy(oxttest::kKey.begin(), oxttest::kKey.end(), key.begin());
    return key;
}

TEST(CGameConnection, RequestTimeoutTable)
{
    const CGameConnection connection;
    // Type 0 gives ten seconds like three of the others, which makes ten the fallback.
    const std::pair<int, int> cases[] = {{200110, 30}, {201001, 15}, {201125, 5},  {201130, 5},
                                         {201140, 10}, {201210, 10}, {221080, 10}, {0, 10}};
    for (const auto& [type, seconds] : cases) {
        SCOPED_TRACE(type);
        EXPECT_EQ(connection.RequestTimeout(type), seconds);
    }
}

TEST(CGameConnection, ResultTextSetsKnownCodesOnly)
{
    const CGameConnection connection;
    const std::pair<int, const char*> cases[] = {
        {1000, "对象不存在。"},
        {1001, "对象已存在。"},
        {1010, "请求处理失败。"},
        {10000, "不支持的请求。"},
        {210008, "用户认证失败。"},
        {210010, "游戏还没有准备好,请稍候再旁观。"},
        {210020, "没有空余的旁观位置。"},
        {210060, "进入游戏失败，请重新开始。"},
        {210070, "进入游戏失败，请重新开始。"},
        {210078, "进入游戏失败，请重新开始。"},
        {10, "unchanged"},
        {60019, "unchanged"},
    };
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        // Starts with a marker because ResultText leaves its argument alone for a code it does not
        // know, as with 10 and 60019.
        std::string out = "unchanged";
        connection.ResultText(out, code);
        EXPECT_EQ(out, text);
    }
}

TEST(CGameConnection, CommonResultTextAlwaysSetsOne)
{
    const CGameConnection connection;
    const std::pair<int, const char*> cases[] = {
        {50998, "服务器繁忙！"},
        {60017, "该功能暂不支持。"},
        {60019, "非常抱歉，系统正在维护中，请稍候再操作。"},
        {60023, "与服务器连接已经断开。"},
        {60027, "请求失败，请您重新登录大厅进行身份验证。"},
        {60038, "用户名位数不正确。"},
        {60039, "请先登录游戏大厅。"},
        {60040, "对不起，此房间已关闭，请到别的房间。"},
        {60050, "该房间暂时关闭，请换一个房间。"},
        {60078, "房间未开放。"},
        {60101, "帐户已被禁用，请与管理员联系。"},
        {7, "操作失败！"},
        {10, "操作失败！"},
    };
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        // Can start empty, since CommonResultText writes a text for every code: 7 and 10 get the
        // general failure text, and 60019, which ResultText skips, has its own here.
        std::string out;
        connection.CommonResultText(out, code);
        EXPECT_EQ(out, text);
    }
}

TEST(CGameConnection, ProxySettingsDefaultsAndCuts)
{
    TempDir dir;
    CGameConnection connection;
    // The file has not been written yet, so these values are the defaults.
    connection.ReadProxySettings(dir.File("DedeVere.ini"));
    EXPECT_EQ(connection.ProxySettings().need, 0);
    EXPECT_EQ(connection.ProxySettings().port, 1080);
    EXPECT_EQ(connection.ProxySettings().sock, 3);
    EXPECT_EQ(connection.GetProxyHost(), "");

    // The host is 40 single-byte letters, of which 31 are kept. The user is 30 letters and one
    // two-byte character, 32 bytes in all, so a plain cut at 31 would split that character.
    dir.Write("DedeVere.ini", "[PROXY]\nNeed=1\nPort=3128\nSock=4\nHost=" + std::string(40, 'h') +
                                  "\nUser=" + std::string(30, 'u') + "\xB0\xA1\npwd=secret\n");
    connection.ReadProxySettings(dir.File("DedeVere.ini"));
    const GameProxySettings& p = connection.ProxySettings();
    EXPECT_EQ(p.need, 1);
    EXPECT_EQ(p.port, 3128);
    EXPECT_EQ(p.sock, 4);
    EXPECT_EQ(connection.GetProxyHost(), std::string(31, 'h'));
    // A two-byte character that would end past 31 bytes is left out whole.
    EXPECT_EQ(std::string(p.user), std::string(30, 'u'));
    EXPECT_STREQ(p.pwd, "secret");
}

TEST(CGameConnection, UnreachableProxySaysWhy)
{
    TempDir dir;
    int closedPort = 0;
    {
        // The listener obtains a free port and gives it up at the end of the block, so nothing
        // should be listening there when Connect tries it.
        oxttest::Listener gone;
        closedPort = gone.Port();
    }
    dir.Write("DedeVere.ini",
              "[PROXY]\nNeed=1\nSock=3\nHost=127.0.0.1\nPort=" + std::to_string(closedPort) + "\n");
    CGameConnection connection;
    connection.ReadProxySettings(dir.File("DedeVere.ini"));
    ASSERT_TRUE(connection.Init(TestKey()));
    int why = 0;
    // Need=1 sends the call through the closed proxy port, so the failure comes before the game
    // address matters; `why` has to change from 0 to 1 to say so.
    EXPECT_FALSE(connection.Connect("", "127.0.0.1", 21211, why));
    EXPECT_EQ(why, 1);
}

TEST(CGameConnection, NotConnectedFailsAtOnceWith1031)
{
    CGameConnection connection;
    std::string text;
    GameReply reply;
    // Neither Init nor Connect came first. Although the last argument asks to wait for a reply,
    // the call fills in code and text and returns.
    EXPECT_FALSE(connection.Request(text, 201130, {}, reply, 1));
    EXPECT_EQ(reply.code, RC_NOT_CONNECTED);
    EXPECT_EQ(text, "与服务器连接断开。");
}

// A server that never answers; requests of type 201130 wait one second only.
class ShortWait : public CGameConnection
{
public:
    int RequestTimeout(int type) const override
    {
        // One second in place of the usual five keeps the test short; other types keep the base
        // time.
        return type == 201130 ? 1 : CGameConnection::RequestTimeout(type);
    }
};

TEST(CGameConnection, SilentServerTimesOutWith1030AndWaitZeroReturnsAtOnce)
{
    // Gives this thread a message queue before its id is handed to SetNotifyThread, so that thread
    // messages have somewhere to go.
    plat::EnsureMessageQueue();
    oxttest::Listener listener;
    oxttest::ServingPeer peer(listener, nullptr);
    ShortWait connection;
    ASSERT_TRUE(connection.Init(TestKey()));
    connection.SetNotifyThread(GetCurrentThreadId());
    int why = 0;
    ASSERT_TRUE(connection.Connect("", "127.0.0.1", listener.Port(), why));
    ASSERT_TRUE(peer.Attached());
    EXPECT_EQ(connection.GetServerPort(), listener.Port());
    EXPECT_EQ(connection.GetServerHost(), "127.0.0.1");

    std::string text;
    GameReply reply;
    EXPECT_FALSE(connection.Request(text, 201130, {}, reply, 1));
    EXPECT_EQ(reply.code, RC_REQUEST_TIMEOUT);
    EXPECT_EQ(text, "请求处理超时。");
    // A request that timed out does not count as a round trip.
    EXPECT_EQ(connection.RoundTripCount(), 0u);

    text = "kept";
    // With 0 as the last argument the call does not wait for the server. `reply` still holds the
    // timeout from the request before, so code 0 shows that it is reset, and "kept" shows that the
    // text is left alone.
    EXPECT_TRUE(connection.Request(text, 201160, std::vector<std::uint8_t>(32, 0), reply, 0));
    EXPECT_EQ(reply.code, 0);
    EXPECT_TRUE(reply.data.empty());
    EXPECT_EQ(text, "kept");
    connection.Close();
}

} // namespace
