// Hostile peers against the stand-in server on loopback: one that floods requests, reading its
// replies or not, must not hold up another client's requests, and one that never reads is dropped.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <netinet/tcp.h>

#include "net/ByteBuffer.h"
#include "net/OxtChunks.h"
#include "net/OxtCodec.h"
#include "standins/server/ServerRecords.h"
#include "standins/server/StandinServer.h"
#include "tests/HangGuard.h"
#include "tests/net/OxtTestPeer.h"

namespace
{

using Clock = std::chrono::steady_clock;

plat::Key128 TestKey()
{
    plat::Key128 key{};
    std::copy(oxttest::kKey.begin(), oxttest::kKey.end(), key.begin());
    return key;
}

// `count` version checks as whole frames, enciphered with the run's key.
std::vector<std::uint8_t> VersionChecks(int count)
{
    std::vector<std::uint8_t> out;
    for (int i = 1; i <= count; ++i) {
        OxtMessageHead head;
        head.SetNumber(srv::kCheckVersion);
        CByteBuffer encoded;
        net::WritePlainMessage(head, {}, encoded);
        COxtCodec codec(oxttest::kKey, 128, OXT_FLAG_AES, 0);
        CByteBuffer chunks;
        EXPECT_TRUE(codec.Process(encoded, OXT_ENCODE));
        EXPECT_EQ(OxtSplitChunks(encoded.Bytes(), chunks, kOxtMaxPartSize), 1);
        OxtFrameHeader h;
        h.type = OXT_TYPE_MESSAGE;
        h.messageId = i;
        h.partNo = 1;
        h.lastPart = 1;
        h.replyExpected = 1;
        EXPECT_TRUE(net::BuildFrame(h, chunks.Bytes().subspan(4), true, out));
    }
    return out;
}

// A peer that sends version checks as fast as the server takes them, on a thread of its own, and
// reads the replies or leaves them. It stops at the end of the test or when the server drops it.
class Flooder
{
public:
    Flooder(int port, bool readsReplies)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (!readsReplies) {
            const int small = 4096; // before the connect, so the window stays small
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        m_sender = std::thread([this, frames = VersionChecks(512)] {
            if (!SendAll(net::BuildHello()))
                return;
            while (!m_stop && SendAll(frames)) {
            }
        });
        if (readsReplies) {
            m_reader = std::thread([this] {
                std::uint8_t buffer[16384];
                while (::recv(m_fd, buffer, sizeof buffer, 0) > 0) {
                }
            });
        }
    }
    ~Flooder()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        m_sender.join();
        if (m_reader.joinable())
            m_reader.join();
        ::close(m_fd);
    }
    bool Connected() const { return m_connected; }
    std::size_t Sent() const { return m_sent; }
    bool Dropped() const { return m_dropped; }

private:
    bool SendAll(const std::vector<std::uint8_t>& bytes)
    {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                m_dropped = !m_stop;
                return false;
            }
            at += static_cast<std::size_t>(n);
            m_sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    int m_fd = -1;
    bool m_connected = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_dropped{false};
    std::atomic<std::size_t> m_sent{0};
    std::thread m_sender;
    std::thread m_reader;
};

// Waits, without a fixed pause, until `done` holds or the ceiling has passed.
template <class Done> bool WaitUntil(Done done, std::chrono::seconds ceiling)
{
    const auto giveUp = Clock::now() + ceiling;
    while (!done()) {
        if (Clock::now() > giveUp)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The time one version check takes on a connection of its own.
Clock::duration VersionCheck(int port)
{
    plat::EnsureMessageQueue();
    auto client = oxttest::GameSocket();
    EXPECT_TRUE(
        client->Connect("127.0.0.1", port, 5, 0, GetCurrentThreadId(), OXT_MODE_HELLO, {}, 0));
    OxtDeliveryInfo send;
    send.replyExpected = 1;
    OxtMessage reply;
    int timedOut = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(client->Request(send, oxttest::MakeMessage(srv::kCheckVersion, {}), &reply,
                                &timedOut, 30000));
    const auto took = Clock::now() - start;
    client->Close();
    return took;
}

// The goal is 100 ms; the ceiling leaves room for a loaded machine and the sanitizers, and is far
// below what an unbounded queue costs (seconds).
constexpr auto kAnswerCeiling = std::chrono::milliseconds(1500);
// Enough flood for the server to be busy with it, far more than its bound lets in.
constexpr std::size_t kFloodUnderWay = 4 << 20;

} // namespace

TEST(StandinServerFlood, AFloodingPeerDoesNotHoldUpAnotherClient)
{
    // Without the server's bounds the waits below run into their ceilings: fail in seconds.
    test_guard::HangGuard guard(std::chrono::seconds(20));
    for (const bool readsReplies : {true, false}) {
        SCOPED_TRACE(readsReplies ? "flooder reads its replies" : "flooder never reads");
        srv::StandinServer server({}, TestKey());
        ASSERT_TRUE(server.Start(0));
        Flooder flood(server.Port(), readsReplies);
        ASSERT_TRUE(flood.Connected());
        ASSERT_TRUE(WaitUntil([&] { return flood.Sent() >= kFloodUnderWay || flood.Dropped(); },
                              std::chrono::seconds(30)));
        Clock::duration worst{};
        for (int i = 0; i < 5; ++i)
            worst = std::max(worst, VersionCheck(server.Port()));
        EXPECT_LT(worst, kAnswerCeiling)
            << std::chrono::duration_cast<std::chrono::milliseconds>(worst).count() << " ms";
        if (!readsReplies) {
            // Its replies can go nowhere: once they pass the bound the server lets it go.
            EXPECT_TRUE(WaitUntil([&] { return flood.Dropped(); }, std::chrono::seconds(30)));
        } else {
            EXPECT_FALSE(flood.Dropped());
        }
        server.Stop();
    }
}
