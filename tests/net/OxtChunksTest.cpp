/*
 * Exercises splitting a byte run into length-prefixed chunks and joining such chunks back, down to
 * the return values and log text of failures. The plain cases split a patterned input, read the
 * length words back and compare the joined bytes with the source. The failing joins get hand-made
 * chunks whose claimed length may differ from what follows. They run in a fixture that sends the
 * log to a temporary folder and fixes the clock, so whole lines can be compared.
 */
#include "net/OxtChunks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/ByteBuffer.h"
#include "net/OxtLog.h"
#include "platform/core/ByteIo.h"
#include "platform/core/Paths.h"
#include "tests/platform/core/TempDir.h"

namespace
{

// i * 31 alone would repeat after 256 bytes; adding i / 256 shifts the pattern by one per block,
// so data[0] is 0 and data[256] is 1.
std::vector<std::uint8_t> Counting(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
    return data;
}

// The chunk lengths of a [u32 n][n bytes] sequence.
std::vector<std::uint32_t> Lengths(const CByteBuffer& chunks)
{
    std::vector<std::uint32_t> out;
    // Stops once fewer than four bytes are left for a length word. For chunks of 4000 and 1 the
    // position goes 0, 4004, 4009.
    for (std::size_t at = 0; at + 4 <= chunks.GetSize();) {
        out.push_back(plat::GetU32LE(chunks.GetData(at)));
        at += 4 + out.back();
    }
    return out;
}

// The length word and the real payload size are set apart, so a chunk can lie: Chunk(300, 299) is
// 303 bytes long and claims 300 after its prefix.
std::vector<std::uint8_t> Chunk(std::uint32_t claimed, std::size_t actual)
{
    std::vector<std::uint8_t> out(4 + actual, 0x5a);
    plat::PutU32LE(out.data(), claimed);
    return out;
}

// The log goes to a folder of its own so a test can read what was written.
class OxtChunksLogTest : public testing::Test
{
protected:
    OxtChunksLogTest()
    {
        plat::SetProgramDir(m_dir.Path());
        net::SetLogClock([] {
            std::tm t{};
            // tm_year counts from 1900 and tm_mon from 0, so 124, 2, 5 is 5 March 2024, the date
            // in the file name that Log reads.
            t.tm_year = 124;
            t.tm_mon = 2;
            t.tm_mday = 5;
            return t;
        });
        OxtLogInit("Game", 0);
    }
    ~OxtChunksLogTest() override
    {
        OxtLogClose();
        net::SetLogClock({});
        plat::SetProgramDir("");
    }
    std::string Log() const { return m_dir.Read("Game20240305.log"); }

    TempDir m_dir;
};

} // namespace

TEST(OxtChunks, SplitsAtTheMaximumPartSizeAndJoinsBack)
{
    struct Case {
        std::size_t size;
        std::vector<std::uint32_t> lengths;
    };
    // An exact multiple of the part size leaves no empty chunk behind: 8000 gives two chunks, 8001
    // a third of one byte.
    const Case cases[] = {
        {0, {}},
        {1, {1}},
        {4000, {4000}},
        {4001, {4000, 1}},
        {8000, {4000, 4000}},
        {8001, {4000, 4000, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const auto data = Counting(c.size);
        CByteBuffer chunks;
        EXPECT_EQ(OxtSplitChunks(data, chunks, 4000), static_cast<int>(c.lengths.size()));
        EXPECT_EQ(Lengths(chunks), c.lengths);

        CByteBuffer joined;
        EXPECT_EQ(OxtJoinChunks(chunks.Bytes(), joined, 4000), static_cast<int>(c.lengths.size()));
        EXPECT_EQ(std::vector<std::uint8_t>(joined.Bytes().begin(), joined.Bytes().end()), data);
    }
}

TEST(OxtChunks, SmallerPartSizesAndImpossibleOnes)
{
    const auto data = Counting(250);
    CByteBuffer chunks;
    EXPECT_EQ(OxtSplitChunks(data, chunks, 100), 3);
    EXPECT_EQ(Lengths(chunks), (std::vector<std::uint32_t>{100, 100, 50}));
    // The refused sizes must also empty the output, which still held 262 bytes (250 and three
    // length words) from the split before.
    EXPECT_EQ(OxtSplitChunks(data, chunks, 0), 0);
    EXPECT_EQ(OxtSplitChunks(data, chunks, 4001), 0);
    EXPECT_EQ(chunks.GetSize(), 0u);
}

TEST_F(OxtChunksLogTest, AChunkClaimingMoreThanThePartSizeFailsAndIsLogged)
{
    // The first chunk is valid at exactly the limit, so the test also shows that its bytes are not
    // left in the output when the second one fails.
    std::vector<std::uint8_t> in = Chunk(4000, 4000);
    const auto second = Chunk(4001, 4001);
    in.insert(in.end(), second.begin(), second.end());
    CByteBuffer joined;
    EXPECT_EQ(OxtJoinChunks(in, joined, 4000), 0);
    EXPECT_EQ(joined.GetSize(), 0u);
    EXPECT_EQ(Log(), "2024/03/05  00:00:00  packet length error! len = 4001\r\n");
}

TEST_F(OxtChunksLogTest, AChunkCutShortFailsAndIsLogged)
{
    CByteBuffer joined;
    EXPECT_EQ(OxtJoinChunks(Chunk(300, 299), joined, 4000), 0);
    EXPECT_EQ(Log(), "2024/03/05  00:00:00  packet decompose error! len = 300\r\n");
}

TEST_F(OxtChunksLogTest, NoChunkAtAllCountsAsFailureWithoutALine)
{
    CByteBuffer joined;
    EXPECT_EQ(OxtJoinChunks({}, joined, 4000), 0);
    // A single chunk of length 0 joins to nothing and returns the same 0 as a failure.
    EXPECT_EQ(OxtJoinChunks(Chunk(0, 0), joined, 4000), 0);
    EXPECT_EQ(Log(), "");
}
