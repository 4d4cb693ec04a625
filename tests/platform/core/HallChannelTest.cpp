/*
 * Checks the packet encoding and the channel that carries it between two connected sockets.
 * Packets are encoded by Send and decoded by ReceivePacket, whose result tells a packet from a
 * time-out, a dropped packet, an interrupt and a closed peer. Some tests write raw bytes to the
 * descriptor to get past the encoder, and the last one hands a descriptor over through the
 * environment.
 */
#include "platform/core/HallChannel.h"

#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

using plat::HallChannel;
using plat::HallPacket;

// Builds a packet with fixed target and wParam values that differ from zero, so a field lost in
// the round trip shows up.
HallPacket CopyData(std::uint32_t kind, std::vector<std::uint8_t> record)
{
    HallPacket p;
    p.type = HallPacket::Type::CopyData;
    p.target = 9;
    p.message = kind;
    p.wParam = 77;
    p.record = std::move(record);
    return p;
}

TEST(HallChannel, PacketsRoundTripAndBadOnesAreRefused)
{
    HallPacket message;
    message.message = 37132;
    message.wParam = 5;
    message.lParam = -3;
    for (const HallPacket& p : {message, CopyData(14, {1, 2, 3}), CopyData(1, {})}) {
        HallPacket back;
        ASSERT_TRUE(plat::DecodeHallPacket(plat::EncodeHallPacket(p), back));
        EXPECT_EQ(back.type, p.type);
        EXPECT_EQ(back.target, p.target);
        EXPECT_EQ(back.message, p.message);
        EXPECT_EQ(back.wParam, p.wParam);
        EXPECT_EQ(back.lParam, p.lParam);
        EXPECT_EQ(back.record, p.record);
    }
    // One byte after a valid record is enough for a refusal: the size must match exactly, not just
    // be large enough.
    auto longer = plat::EncodeHallPacket(CopyData(1, {1, 2}));
    longer.push_back(0);
    auto badType = plat::EncodeHallPacket(message);
    badType[0] = 3;
    // A plain message carries no record, so even a single byte after it is refused.
    auto messageWithTail = plat::EncodeHallPacket(message);
    messageWithTail.push_back(0);
    const std::vector<std::uint8_t> header(19, 0);
    for (const auto& bytes : {longer, badType, messageWithTail, header}) {
        HallPacket p;
        EXPECT_FALSE(plat::DecodeHallPacket(bytes, p));
    }
}

TEST(HallChannel, CarriesPacketsUntilThePeerCloses)
{
    int peerFd = -1;
    auto hall = HallChannel::CreatePair(peerFd);
    ASSERT_TRUE(hall);
    HallChannel client(peerFd);
    ASSERT_TRUE(hall->Send(CopyData(1, std::vector<std::uint8_t>(30000, 7)), 1000));

    HallPacket got;
    ASSERT_EQ(client.ReceivePacket(got, 1000), HallChannel::Receive::Packet);
    EXPECT_EQ(got.record.size(), 30000u);
    // The only packet was taken above. A zero time-out then reports Timeout, which is kept apart
    // from Closed while the peer is there.
    EXPECT_EQ(client.ReceivePacket(got, 0), HallChannel::Receive::Timeout);
    EXPECT_TRUE(client.IsOpen());

    hall->Close();
    EXPECT_FALSE(hall->IsOpen());
    // The client notices the close without a receive call in between.
    EXPECT_FALSE(client.IsOpen());
    EXPECT_EQ(client.ReceivePacket(got, 1000), HallChannel::Receive::Closed);
    EXPECT_FALSE(client.Send(CopyData(2, {}), 100));
}

TEST(HallChannel, DropsMalformedAndOversizedPackets)
{
    int peerFd = -1;
    auto hall = HallChannel::CreatePair(peerFd);
    HallChannel client(peerFd);
    const std::vector<std::uint8_t> junk(7, 1);
    ASSERT_EQ(::send(hall->Fd(), junk.data(), junk.size(), 0), 7);
    // An empty packet reads like the end of the stream, yet the peer is still there.
    ASSERT_EQ(::send(hall->Fd(), junk.data(), 0, 0), 0);
    // One byte over the record limit. It is sent raw so that the receiver's own limit is tested.
    std::vector<std::uint8_t> huge =
        plat::EncodeHallPacket(CopyData(1, std::vector<std::uint8_t>(HallPacket::kMaxRecord + 1)));
    ASSERT_EQ(::send(hall->Fd(), huge.data(), huge.size(), 0), static_cast<ssize_t>(huge.size()));
    ASSERT_TRUE(hall->Send(CopyData(4, {9}), 1000));

    HallPacket got;
    // Each bad packet costs one receive call: first the 7 bytes, then the empty packet, then the
    // oversized one. The good packet behind them must still arrive whole.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.ReceivePacket(got, 1000), HallChannel::Receive::Dropped) << i;
    ASSERT_EQ(client.ReceivePacket(got, 1000), HallChannel::Receive::Packet);
    EXPECT_EQ(got.message, 4u);
    EXPECT_TRUE(client.IsOpen());
}

TEST(HallChannel, InterruptWakesTheReceiver)
{
    int peerFd = -1;
    auto hall = HallChannel::CreatePair(peerFd);
    HallChannel client(peerFd);
    // The interrupt may come before the receiver starts to wait, so it has to be remembered. If it
    // were lost, the receive below would never return.
    std::thread waker([&] { client.Interrupt(); });
    HallPacket got;
    EXPECT_EQ(client.ReceivePacket(got, -1), HallChannel::Receive::Interrupted);
    waker.join();
}

TEST(HallChannel, AcceptsOnlyAnInheritedSeqPacketSocket)
{
    int peerFd = -1;
    auto hall = HallChannel::CreatePair(peerFd);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    int streamFds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, streamFds), 0);
    // A pipe is no socket, a stream socket keeps no packet borders, and "12x" is not wholly a
    // number. Each must be refused before a channel is built on it.
    for (const std::string& value : {std::to_string(pipeFds[0]), std::to_string(streamFds[0]),
                                     std::string("12x"), std::string(""), std::string("999")}) {
        SCOPED_TRACE(value);
        ::setenv(plat::kHallFdVariable, value.c_str(), 1);
        EXPECT_FALSE(HallChannel::FromEnvironment());
    }
    ::unsetenv(plat::kHallFdVariable);
    EXPECT_FALSE(HallChannel::FromEnvironment());
    for (int fd : {pipeFds[0], pipeFds[1], streamFds[0], streamFds[1]})
        ::close(fd);

    ::setenv(plat::kHallFdVariable, std::to_string(peerFd).c_str(), 1);
    auto client = HallChannel::FromEnvironment();
    ASSERT_TRUE(client);
    // The variable is gone once the channel is taken over, so a later child does not inherit a
    // number that means nothing to it.
    EXPECT_EQ(std::getenv(plat::kHallFdVariable), nullptr);
    EXPECT_NE(::fcntl(client->Fd(), F_GETFD) & FD_CLOEXEC, 0);
    // The channel's own descriptor closes on exec, and the duplicate does not, so only a child
    // that is meant to have the channel keeps it.
    const int forChild = client->DupForChild();
    ASSERT_GE(forChild, 0);
    EXPECT_EQ(::fcntl(forChild, F_GETFD) & FD_CLOEXEC, 0);
    ::close(forChild);
    ASSERT_TRUE(client->Send(CopyData(2, {1}), 1000));
    HallPacket got;
    EXPECT_EQ(hall->ReceivePacket(got, 1000), HallChannel::Receive::Packet);
}

} // namespace
