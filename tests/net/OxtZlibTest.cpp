#include "net/OxtZlib.h"

#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/core/Random.h"
#include "tests/net/PythonPeer.h"

namespace
{

// Half random, half repetitive, so the stream has both stored-like and matched data.
std::vector<std::uint8_t> Sample(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    plat::FillRandom(std::span(data).first(size / 2));
    for (std::size_t i = size / 2; i < size; ++i)
        data[i] = static_cast<std::uint8_t>("table of four "[i % 14]);
    return data;
}

// A finished stream of `size` zero bytes, as a hostile peer would send to blow up the receiver.
std::vector<std::uint8_t> ZeroBomb(std::size_t size)
{
    const std::vector<std::uint8_t> zeros(size, 0);
    uLongf length = compressBound(zeros.size());
    std::vector<std::uint8_t> out(length);
    compress(out.data(), &length, zeros.data(), zeros.size());
    out.resize(length);
    return out;
}

} // namespace

TEST(OxtZlib, PythonInflatesOurUnfinishedStream)
{
    plat::SeedRandom(11);
    for (std::size_t size : {1u, 3000u, 100000u}) {
        SCOPED_TRACE(size);
        const auto data = Sample(size);
        std::vector<std::uint8_t> packed;
        ASSERT_TRUE(OxtCompressBuffer(data, packed));
        // Sync-flushed and never finished: the stream ends in the empty stored block.
        ASSERT_GE(packed.size(), 4u);
        EXPECT_EQ(std::vector<std::uint8_t>(packed.end() - 4, packed.end()),
                  (std::vector<std::uint8_t>{0x00, 0x00, 0xff, 0xff}));

        PythonPeer peer;
        peer.Put("packed", packed);
        std::string printed;
        ASSERT_EQ(peer.Run({"inflate", peer.File("packed"), peer.File("plain")}, &printed), 0)
            << printed;
        EXPECT_EQ(peer.Get("plain"), data);
    }
}

TEST(OxtZlib, WeInflatePythonsSyncFlushedStream)
{
    plat::SeedRandom(12);
    for (std::size_t size : {1u, 5000u, 200000u}) {
        SCOPED_TRACE(size);
        const auto data = Sample(size);
        PythonPeer peer;
        peer.Put("plain", data);
        std::string printed;
        ASSERT_EQ(peer.Run({"deflate", peer.File("plain"), peer.File("packed")}, &printed), 0)
            << printed;
        std::vector<std::uint8_t> out;
        ASSERT_TRUE(OxtUncompressBuffer(peer.Get("packed"), out));
        EXPECT_EQ(out, data);
    }
}

TEST(OxtZlib, InflateIsBoundedByTheLimitAndTheMaximumMessageSize)
{
    const auto small = ZeroBomb(1000);
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(OxtUncompressBuffer(small, out, 1000));
    EXPECT_EQ(out.size(), 1000u);
    EXPECT_FALSE(OxtUncompressBuffer(small, out, 999));
    EXPECT_TRUE(out.empty());

    const auto bomb = ZeroBomb(kOxtMaxMessageSize + 1);
    EXPECT_FALSE(OxtUncompressBuffer(bomb, out, SIZE_MAX));
    EXPECT_TRUE(OxtUncompressBuffer(ZeroBomb(kOxtMaxMessageSize), out, SIZE_MAX));
}

TEST(OxtZlib, RefusesDamagedOrEmptyStreamsAndMissingFlags)
{
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(OxtUncompressBuffer({}, out));
    const std::vector<std::uint8_t> garbage = {0x12, 0x34, 0x56, 0x78, 0x9a};
    EXPECT_FALSE(OxtUncompressBuffer(garbage, out));
    EXPECT_FALSE(OxtCompressBuffer({}, out));

    const COxtZlib zlib;
    const std::vector<std::uint8_t> data(100, 'x');
    EXPECT_FALSE(zlib.Transform(data, out, OXT_ENCODE));
    EXPECT_FALSE(zlib.Transform(data, out, OXT_FLAG_ZLIB));
    ASSERT_TRUE(zlib.Transform(data, out, OXT_FLAG_ZLIB | OXT_ENCODE));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(zlib.Transform(out, back, OXT_FLAG_ZLIB | OXT_DECODE));
    EXPECT_EQ(back, data);
}
