// The serving side's bounds: messages waiting for the owner, and bytes waiting for a slow peer.
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "net/OxtSocket.h"
#include "tests/HangGuard.h"
#include "tests/net/OxtTestPeer.h"

using oxttest::BodyOf;
using oxttest::MakeMessage;
using oxttest::NextNotify;

namespace
{

using Clock = std::chrono::steady_clock;

// A serving connection owned by the test thread, and a bare client socket on the other end.
class ServingLimits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plat::EnsureMessageQueue();
        while (NextNotify(0)) {
        }
    }
    void TearDown() override
    {
        m_serving->Close();
        m_client->Close();
        while (NextNotify(0)) {
        } // reports of the ends' closing, for no later case to find
    }
    void Attach(int deliveryLimit, std::size_t sendQueueLimit)
    {
        ASSERT_TRUE(
            m_client->Connect("127.0.0.1", m_listener.Port(), 5, 0, 0, OXT_MODE_HELLO, {}, 0));
        const int fd = m_listener.Accept();
        ASSERT_GE(fd, 0);
        m_serving->SetDeliveryLimit(deliveryLimit);
        m_serving->SetSendQueueLimit(sendQueueLimit);
        ASSERT_TRUE(
            m_serving->Attach(fd, 0, GetCurrentThreadId(), OXT_MODE_ACCEPT, {}, 0, nullptr, 0));
    }

    oxttest::Listener m_listener;
    std::unique_ptr<COxtSocket> m_serving = oxttest::GameSocket();
    std::unique_ptr<COxtSocket> m_client = oxttest::GameSocket();
};

} // namespace

// With two messages waiting for the owner nothing more is delivered; each one handled lets the
// next in, and none is lost or reordered.
TEST_F(ServingLimits, DeliveryWaitsWhileTheOwnerHasTheLimit)
{
    test_guard::HangGuard guard;
    Attach(2, 0);
    constexpr int kCount = 12;
    OxtDeliveryInfo noReply;
    for (int i = 1; i <= kCount; ++i)
        ASSERT_TRUE(m_client->Request(noReply, MakeMessage(100 + i, {}), nullptr, nullptr, 0));

    std::vector<oxttest::Notify> waiting;
    for (int i = 0; i < 2; ++i) {
        auto n = NextNotify();
        ASSERT_TRUE(n);
        waiting.push_back(std::move(*n));
    }
    // Nothing arrives past the limit, however long one waits for it.
    EXPECT_FALSE(NextNotify(100));

    int next = 1;
    while (!waiting.empty()) {
        EXPECT_EQ(waiting.front().message.head.Number(), static_cast<std::uint32_t>(100 + next));
        ++next;
        m_serving->MessageHandled(waiting.front().info);
        waiting.erase(waiting.begin());
        if (next + static_cast<int>(waiting.size()) <= kCount) {
            auto n = NextNotify();
            ASSERT_TRUE(n);
            waiting.push_back(std::move(*n));
        }
    }
    EXPECT_EQ(next, kCount + 1);
    // A report of the library, or a message of another connection, frees no place.
    OxtDeliveryInfo report;
    report.connectionId = m_serving->GetConnectionId();
    m_serving->MessageHandled(report);
}

// What the owner sends beyond what the socket takes waits in the queue, and the worker writes it
// out in order as the peer reads.
TEST_F(ServingLimits, QueuedSendsReachAPeerThatReadsInOrder)
{
    m_client->Close();
    ASSERT_TRUE(m_client->Connect("127.0.0.1", m_listener.Port(), 5, 0, GetCurrentThreadId(),
                                  OXT_MODE_HELLO, {}, 0));
    const int fd = m_listener.Accept();
    ASSERT_GE(fd, 0);
    m_serving->SetSendQueueLimit(4 << 20);
    ASSERT_TRUE(m_serving->Attach(fd, 0, 0, OXT_MODE_ACCEPT, {}, 0, nullptr, 0));
    const int small = 4096;
    ::setsockopt(m_serving->GetSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    constexpr int kCount = 40;
    OxtDeliveryInfo noReply;
    for (int i = 0; i < kCount; ++i) {
        const std::vector<std::uint8_t> body(32 << 10, static_cast<std::uint8_t>(i));
        ASSERT_TRUE(m_serving->Request(noReply, MakeMessage(211040, body), nullptr, nullptr, 0));
    }
    for (int i = 0; i < kCount; ++i) {
        const auto n = NextNotify();
        ASSERT_TRUE(n) << i;
        EXPECT_EQ(BodyOf(n->message),
                  std::vector<std::uint8_t>(32 << 10, static_cast<std::uint8_t>(i)));
    }
}

// The owner's sends never wait for a peer that does not read: they are queued up to the bound,
// and the peer that overflows it is dropped with one report.
TEST_F(ServingLimits, APeerThatNeverReadsIsDroppedWithoutBlockingTheSender)
{
    test_guard::HangGuard guard; // without the bound a send would wait for the peer for ever
    const int small = 4096;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(m_listener.Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const int accepted = m_listener.Accept();
    ASSERT_GE(accepted, 0);
    m_serving->SetSendQueueLimit(256 << 10);
    ASSERT_TRUE(
        m_serving->Attach(accepted, 0, GetCurrentThreadId(), OXT_MODE_ACCEPT, {}, 0, nullptr, 0));
    ::setsockopt(m_serving->GetSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    const std::vector<std::uint8_t> body(32 << 10, 0x6B);
    OxtDeliveryInfo noReply;
    Clock::duration slowest{};
    int sent = 0;
    for (; sent < 1000; ++sent) {
        const auto start = Clock::now();
        const BOOL ok = m_serving->Request(noReply, MakeMessage(211040, body), nullptr, nullptr, 0);
        slowest = std::max(slowest, Clock::now() - start);
        if (!ok)
            break;
    }
    EXPECT_GT(sent, 2);    // the queue took what the socket did not
    EXPECT_LT(sent, 1000); // and had a bound
    EXPECT_LT(slowest, std::chrono::milliseconds(250));
    const auto n = NextNotify();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->message.head.Number(), OXT_MSG_ERROR);
    EXPECT_FALSE(NextNotify(0));
    EXPECT_FALSE(m_serving->Request(noReply, MakeMessage(5, {1}), nullptr, nullptr, 0));
    ::close(fd);
}
