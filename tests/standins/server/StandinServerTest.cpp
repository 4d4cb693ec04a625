#include "standins/server/StandinServer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "framework/GameConnection.h"
#include "platform/core/MessageQueue.h"
#include "tests/framework/TestGameHost.h"
#include "tests/net/OxtTestPeer.h"
#include "tests/standins/server/ServerFixture.h"

using srvtest::IntAt;

namespace
{

plat::Key128 TestKey()
{
    plat::Key128 key{};
    std::copy(oxttest::kKey.begin(), oxttest::kKey.end(), key.begin());
    return key;
}

struct Received {
    std::uint32_t connection;
    int id;
    std::vector<std::uint8_t> body;
    bool taken = false; // returned by WaitFor
};

// The stand-in server on a free loopback port, and the client of TestGameHost (user 5001 at
// chair 2 of table 5, a random-seat room, so the enter carries his record, with both start-check
// bits) connected to it, receiving on the test thread.
class StandinServerTest : public testing::Test
{
protected:
    explicit StandinServerTest(srv::ServerOptions options = {})
        : server(std::move(options), TestKey())
    {
        plat::EnsureMessageQueue();
        EXPECT_TRUE(server.Start(0));
        client.SetApp(&host);
        EXPECT_TRUE(client.Init(TestKey()));
        client.SetNotifyThread(GetCurrentThreadId());
        int why = 0;
        EXPECT_TRUE(client.Connect("", "127.0.0.1", server.Port(), why));
    }
    ~StandinServerTest() override
    {
        client.Close();
        if (other)
            other->Close();
        server.Stop();
    }

    // A second player, 6001 at chair 0 of table 5, on a bare connection.
    void SeatOther()
    {
        other = oxttest::GameSocket();
        ASSERT_TRUE(other->Connect("127.0.0.1", server.Port(), 5, 0, GetCurrentThreadId(),
                                   OXT_MODE_HELLO, {}, 0));
        OxtDeliveryInfo send;
        send.replyExpected = 1;
        OxtMessage reply;
        int timedOut = 0;
        ASSERT_TRUE(other->Request(send,
                                   oxttest::MakeMessage(200110, srvtest::EnterBody(6001, 5, 0)),
                                   &reply, &timedOut, 5000));
        ASSERT_EQ(reply.head.Number(), 200500u);
    }

    // The next notification of `id` for a connection; what comes before it is kept in `log`.
    // Two connections' notifications arrive in either order, so one already logged while
    // waiting for another connection counts.
    std::optional<Received> WaitFor(std::uint32_t connection, int id)
    {
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i].connection == connection && log[i].id == id && !log[i].taken) {
                log[i].taken = true;
                return log[i];
            }
        }
        for (;;) {
            auto n = oxttest::NextNotify();
            if (!n)
                return std::nullopt;
            Received r{n->info.connectionId, static_cast<int>(n->message.head.Number()),
                       oxttest::BodyOf(n->message)};
            log.push_back(r);
            if (r.connection == connection && r.id == id) {
                log.back().taken = true;
                return r;
            }
        }
    }
    std::vector<Received> LogOf(std::uint32_t connection, int id) const
    {
        std::vector<Received> out;
        for (const Received& r : log) {
            if (r.connection == connection && r.id == id)
                out.push_back(r);
        }
        return out;
    }

    srv::StandinServer server;
    TestGameHost host{0xC2};
    CGameConnection client;
    std::unique_ptr<COxtSocket> other;
    std::vector<Received> log;
};

std::string TextAt(const std::vector<std::uint8_t>& body, std::size_t at)
{
    return reinterpret_cast<const char*>(body.data() + at);
}

TEST_F(StandinServerTest, ServesAClientThroughTheFrameworkRequests)
{
    std::string text;
    int major = 0;
    int minor = 0;
    ASSERT_TRUE(client.CheckVersion(text, major, minor)) << text;
    SeatOther();
    const std::uint32_t mine = client.GetConnectionId();
    const std::uint32_t theirs = other->GetConnectionId();

    // Enter: the other player learns of the new one.
    ASSERT_TRUE(client.EnterGame(text)) << text;
    auto seated = WaitFor(theirs, 211011);
    ASSERT_TRUE(seated);
    EXPECT_EQ(IntAt(seated->body, 0), 5001);
    EXPECT_EQ(IntAt(seated->body, 16), 2);
    EXPECT_EQ(TextAt(seated->body, 36), "alice");
    EXPECT_EQ(host.resuming, 0);

    // Chat: the echoed line reaches its sender once, the plain one does not come back.
    ASSERT_TRUE(client.SendChat("hi"));
    ASSERT_TRUE(client.SendChat2("yo"));
    auto line = WaitFor(theirs, 201210);
    ASSERT_TRUE(line);
    EXPECT_EQ(TextAt(line->body, 48), "hi");
    EXPECT_EQ(IntAt(line->body, 0), 5001);
    auto echo = WaitFor(mine, 201210);
    ASSERT_TRUE(echo);
    EXPECT_EQ(TextAt(echo->body, 48), "yo");
    EXPECT_EQ(LogOf(mine, 201210).size(), 1u);

    // The questions a closing client asks.
    EXPECT_FALSE(client.QueryRunning());
    EXPECT_FALSE(client.AskLeave(text, 5001, 2));
    EXPECT_TRUE(client.Send201161(text));

    // The coffer: balance, a save that the table hears of, no protection password.
    std::array<std::uint8_t, 32> coffer{};
    ASSERT_TRUE(client.QueryCoffer(text, coffer)) << text;
    EXPECT_EQ(plat::GetU32LE(coffer.data() + 4), 100000u);
    ASSERT_TRUE(client.SaveSilver(text, 300)) << text;
    auto moved = WaitFor(theirs, 211420);
    ASSERT_TRUE(moved);
    EXPECT_EQ(IntAt(moved->body, 12), 300);
    EXPECT_EQ(IntAt(moved->body, 16), 9700);
    std::array<std::uint8_t, 24> challenge{};
    int code = 0;
    EXPECT_FALSE(client.QueryProtection(text, challenge, code));
    EXPECT_EQ(code, 60000);
    ASSERT_TRUE(client.TakeSilver(text, 300, 0)) << text;

    // Calls and statistics go out without a reply.
    ASSERT_TRUE(client.CallPlayer(6001));
    auto call = WaitFor(theirs, 201200);
    ASSERT_TRUE(call);
    EXPECT_EQ(IntAt(call->body, 16), 6001);
    EXPECT_GT(client.RoundTripCount(), 0u);
    ASSERT_TRUE(client.SendStatistics());
    EXPECT_EQ(client.RoundTripCount(), 0u);

    // Without a game at the table there is no deal to fetch; ready and 201180 need no reply.
    EXPECT_FALSE(client.FetchGameData());
    EXPECT_TRUE(client.Send201302(text));
    EXPECT_TRUE(client.SendReady(text));
    EXPECT_TRUE(client.Send201180(1));
    EXPECT_FALSE(client.SaveSilver(text, 300));
    EXPECT_EQ(text, "已经准备的游戏不能划帐。");

    // Leave: the other player sees the chair go.
    ASSERT_TRUE(client.SendLeave(5001, 2));
    auto left = WaitFor(theirs, 211010);
    ASSERT_TRUE(left);
    EXPECT_EQ(IntAt(left->body, 0), 5001);
    EXPECT_EQ(IntAt(left->body, 4), 2);
    EXPECT_EQ(IntAt(left->body, 28), 5);
}

TEST_F(StandinServerTest, ChangeTableMovesTheClient)
{
    std::string text;
    ASSERT_TRUE(client.EnterGame(text)) << text;
    ASSERT_TRUE(client.ChangeTable(text)) << text;
    auto moved = WaitFor(client.GetConnectionId(), 211700);
    ASSERT_TRUE(moved);
    EXPECT_EQ(IntAt(moved->body, 8), 6);
    EXPECT_FALSE(client.ChangeTable(text));
    EXPECT_EQ(host.chat.size(), 1u);
}

srv::ServerOptions NewerServer()
{
    srv::ServerOptions o;
    o.versionMinor = 2;
    return o;
}

class NewerServerTest : public StandinServerTest
{
protected:
    NewerServerTest()
        : StandinServerTest(NewerServer())
    {
    }
};

TEST_F(NewerServerTest, VersionCheckAsksForAnUpdate)
{
    std::string text;
    int major = 0;
    int minor = 0;
    EXPECT_FALSE(client.CheckVersion(text, major, minor));
    EXPECT_EQ(text, "您的游戏程序需要更新。");
    EXPECT_EQ(minor, 2);
}

TEST_F(StandinServerTest, ClosedConnectionFailsWith1031)
{
    client.Close();
    std::string text;
    EXPECT_FALSE(client.SendChat("hi"));
    GameReply reply;
    EXPECT_FALSE(client.Request(text, 201130, {}, reply, 1));
    EXPECT_EQ(reply.code, 1031);
}

TEST_F(StandinServerTest, APeerWithoutTheKeyIsDropped)
{
    std::vector<std::uint8_t> wrongKey(16);
    plat::FillRandom(wrongKey);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> key;
        std::uint32_t encrypt;
        std::uint32_t compress;
    };
    const Case cases[] = {
        {"both layers off", oxttest::kKey, 0, 0},
        {"compressed, not enciphered", oxttest::kKey, 0, OXT_FLAG_ZLIB},
        {"another key", wrongKey, OXT_FLAG_AES, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COxtSocket peer(c.key, 128, c.encrypt, c.compress, true, 4000);
        ASSERT_TRUE(peer.Connect("127.0.0.1", server.Port(), 5, 0, GetCurrentThreadId(),
                                 OXT_MODE_HELLO, {}, 0));
        OxtDeliveryInfo send;
        int timedOut = 0;
        ASSERT_TRUE(peer.Request(send, oxttest::MakeMessage(200110, srvtest::EnterBody(7001, 5, 1)),
                                 nullptr, &timedOut, 0));
        // The server hangs up; nothing else comes. Earlier connections' messages are passed over.
        std::optional<oxttest::Notify> n;
        do
            n = oxttest::NextNotify();
        while (n && n->info.connectionId != peer.GetConnectionId());
        ASSERT_TRUE(n);
        EXPECT_EQ(n->message.head.Number(), static_cast<std::uint32_t>(OXT_MSG_CLOSED));
        peer.Close();
    }
    // Nobody entered, and a keyed client is served as before.
    std::string text;
    ASSERT_TRUE(client.EnterGame(text)) << text;
}

bool VersionAnswered(CGameConnection& client)
{
    std::string text;
    int major = 0;
    int minor = 0;
    return client.CheckVersion(text, major, minor);
}

// The acceptor attaches a connection before it hands it to the server thread, so a request that
// came with the connection can reach that thread first; it is answered all the same.
TEST(StandinServerAccept, ARequestThatComesWithTheConnectionIsAnswered)
{
    plat::EnsureMessageQueue();
    srv::StandinServer server({}, TestKey());
    server.SetAcceptCall([](int listenFd) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // Taken only once a whole frame (61 bytes at least) waits on it.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int waiting = 0;
             fd >= 0 && waiting < 61 && std::chrono::steady_clock::now() < give_up;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1 || ::ioctl(fd, FIONREAD, &waiting) != 0)
                break;
        }
        return fd;
    });
    ASSERT_TRUE(server.Start(0));
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        COxtSocket client(oxttest::kKey, 128, OXT_FLAG_AES, 0, true, kOxtMaxPartSize);
        ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), 10, 0, GetCurrentThreadId(),
                                   OXT_MODE_HELLO, {}, 0));
        OxtDeliveryInfo send;
        send.replyExpected = 1;
        OxtMessage reply;
        int timedOut = 0;
        ASSERT_TRUE(client.Request(send, oxttest::MakeMessage(srv::kCheckVersion, {}), &reply,
                                   &timedOut, 5000));
        EXPECT_EQ(reply.head.Number(), static_cast<std::uint32_t>(srv::kOk));
        client.Close();
    }
}

TEST(StandinServerAccept, OutOfDescriptorsItBacksOffAndServesTheConnectionsThere)
{
    plat::EnsureMessageQueue();
    std::mutex lock;
    std::condition_variable refused;
    bool exhausted = false;
    int refusals = 0;
    srv::StandinServer server({}, TestKey());
    server.SetAcceptCall([&](int fd) {
        std::lock_guard guard(lock);
        if (!exhausted)
            return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        ++refusals;
        refused.notify_all();
        errno = EMFILE;
        return -1;
    });
    ASSERT_TRUE(server.Start(0));
    const auto connect = [&](CGameConnection& client, TestGameHost& host) {
        client.SetApp(&host);
        client.SetNotifyThread(GetCurrentThreadId());
        int why = 0;
        return client.Init(TestKey()) && client.Connect("", "127.0.0.1", server.Port(), why);
    };
    TestGameHost host;
    CGameConnection there;
    ASSERT_TRUE(connect(there, host));
    ASSERT_TRUE(VersionAnswered(there));

    // A new connection waits in the backlog while no descriptor is left for it.
    {
        std::lock_guard guard(lock);
        exhausted = true;
    }
    TestGameHost freshHost;
    CGameConnection fresh;
    ASSERT_TRUE(connect(fresh, freshHost));
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(
            refused.wait_for(guard, std::chrono::seconds(10), [&] { return refusals > 0; }));
    }
    // How often the acceptor tries over a stretch of time is what is measured: a plain wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(VersionAnswered(there));
    {
        std::lock_guard guard(lock);
        EXPECT_LE(refusals, 12) << "the acceptor spins";
        exhausted = false;
    }
    EXPECT_TRUE(VersionAnswered(fresh));
    there.Close();
    fresh.Close();
    server.Stop();
}

} // namespace
