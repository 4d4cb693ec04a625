// Bodies as they travel: the client's real connection to a listening socket of the test, the
// bytes read raw and taken apart by the wire layout with OpenSSL's AES and zlib's CRC-32, and a
// notification framed and enciphered the same way and handed to the client's connection.
#include <chrono>

#include <gtest/gtest.h>
#include <zlib.h>

#include "client/GameSender.h"
#include "tests/OpenSslEcb.h"
#include "tests/framework/TestGameHost.h"
#include "tests/net/OxtTestPeer.h"
#include "tests/protocol/Layout.h"

using proto::Fixture;
using proto::IntIn;
using Bytes = std::vector<std::uint8_t>;

namespace
{

// AES-128 ECB without padding, one way or the other.
Bytes Aes(const Bytes& in, bool encrypt)
{
    return testoracle::OpenSslEcb(oxttest::kKey, in, encrypt);
}

void Put(Bytes& b, std::int32_t v)
{
    for (int k = 0; k < 4; ++k)
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
}

// Exactly n bytes from the socket, or fewer when none come for five seconds.
Bytes Read(int fd, std::size_t n)
{
    Bytes out(n);
    std::size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1)
            break;
        const ssize_t r = ::read(fd, out.data() + got, n - got);
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    out.resize(got);
    return out;
}

std::uint32_t Crc(const Bytes& frame)
{
    return static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), frame.data(), static_cast<uInt>(frame.size())));
}

struct Wire : testing::Test {
    Wire()
    {
        plat::EnsureMessageQueue();
        plat::Key128 key{};
        std::copy(oxttest::kKey.begin(), oxttest::kKey.end(), key.begin());
        sender.SetApp(&host);
        connected = sender.Init(key);
        sender.SetNotifyThread(GetCurrentThreadId());
        int why = 0;
        connected = connected && sender.Connect("", "127.0.0.1", listener.Port(), why);
        fd = listener.Accept();
    }
    ~Wire() override
    {
        sender.Close();
        if (fd >= 0)
            ::close(fd);
    }
    oxttest::Listener listener;
    TestGameHost host;
    CGameSender sender;
    bool connected = false;
    int fd = -1;
};

} // namespace

TEST_F(Wire, ChatRequestLeavesAsTheLayersSay)
{
    ASSERT_TRUE(connected);
    ASSERT_GE(fd, 0);
    // The greeting: its length 21, the 20 characters and a NUL.
    const Bytes hello = Read(fd, 25);
    ASSERT_EQ(hello.size(), 25u);
    EXPECT_EQ(IntIn(hello, 0), 21);
    EXPECT_EQ(std::string(hello.begin() + 4, hello.end()), std::string("Hello! Diva Roreror.", 21));

    ASSERT_TRUE(sender.SendChat(plat::Utf8ToGbk("大家好")));
    Bytes frame = Read(fd, 4);
    ASSERT_EQ(frame.size(), 4u);
    const std::int32_t length = IntIn(frame, 0);
    ASSERT_GT(length, 56);
    const Bytes rest = Read(fd, static_cast<std::size_t>(length));
    ASSERT_EQ(rest.size(), static_cast<std::size_t>(length));
    frame.insert(frame.end(), rest.begin(), rest.end());

    // The frame header: type 1, serial 1, CRC flag 1, the CRC, message 1, part 1 of 1, no reply
    // wanted; then the chunk length.
    const std::uint32_t crc = static_cast<std::uint32_t>(IntIn(frame, 4 + 12));
    Fixture head{60};
    head.I(0, length).Is(4, {1, 1, 1, static_cast<std::int32_t>(crc), 0, 0, 1, 1, 1, 0, 0, 0, 0});
    head.I(56, length - 56);
    proto::ExpectLayout(Bytes(frame.begin(), frame.begin() + 60), head);
    Bytes zeroed = frame;
    std::fill(zeroed.begin() + 12, zeroed.begin() + 20, 0);
    EXPECT_EQ(Crc(zeroed), crc);

    // The cipher layer: {0x100, 48 + b}, then c, c the next multiple of 16 above 48 + b.
    const Bytes chunk(frame.begin() + 60, frame.end());
    constexpr int b = 128;
    constexpr int c = (48 + b) / 16 * 16 + 16;
    ASSERT_EQ(chunk.size(), 20u + c);
    proto::ExpectLayout(Bytes(chunk.begin(), chunk.begin() + 20),
                        Fixture{20}.Is(0, {0x100, 48 + b, 0, 0, c}));
    const Bytes plain = Aes(Bytes(chunk.begin() + 20, chunk.end()), false);
    ASSERT_EQ(plain.size(), static_cast<std::size_t>(c));

    // The compression layer, off: {0, 28 + b}, 28 + b; the message head, word 1 the request id;
    // the body length and the body; zeros to the end.
    Fixture message{static_cast<std::size_t>(c)};
    message.Is(0, {0, 28 + b, 0, 0, 28 + b}).Is(20, {0, 201210, 0, 0, 0, 0, b});
    message.Is(48, {5001, 3001, 5, 2}).T(48 + 16, 32, TestGameHost::kMachineId);
    message.T(48 + 48, 80, "大家好");
    proto::ExpectLayout(plain, message);
}

TEST_F(Wire, NotificationFramedByTheLayersReachesTheClient)
{
    ASSERT_TRUE(connected);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(Read(fd, 25).size(), 25u);

    const Bytes body = Fixture{100}.I(0, 5002).I(8, 2).T(36, 64, "公告").Bytes();
    const std::int32_t b = static_cast<std::int32_t>(body.size());
    Bytes plain;
    for (const std::int32_t v : {0, 28 + b, 0, 0, 28 + b, 0, 211200, 0, 0, 0, 0, b})
        Put(plain, v);
    plain.insert(plain.end(), body.begin(), body.end());
    plain.resize(static_cast<std::size_t>((48 + b) / 16 * 16 + 16), 0);
    const Bytes cipher = Aes(plain, true);
    Bytes chunk;
    for (const std::int32_t v : {0x100, 48 + b, 0, 0, static_cast<std::int32_t>(cipher.size())})
        Put(chunk, v);
    chunk.insert(chunk.end(), cipher.begin(), cipher.end());

    const std::int32_t n = static_cast<std::int32_t>(chunk.size());
    Bytes frame;
    for (const std::int32_t v : {56 + n, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, n})
        Put(frame, v);
    frame.insert(frame.end(), chunk.begin(), chunk.end());
    const std::uint32_t crc = Crc(frame);
    for (int k = 0; k < 4; ++k) {
        frame[8 + k] = k == 0 ? 1 : 0;
        frame[16 + k] = static_cast<std::uint8_t>(crc >> (8 * k));
    }
    ASSERT_EQ(::write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));

    const auto got = oxttest::NextNotify();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->message.head.Number(), 211200u);
    EXPECT_EQ(oxttest::BodyOf(got->message), body);
    EXPECT_EQ(got->info.messageId, 1u);
    EXPECT_EQ(got->info.replyExpected, 0u);
}
