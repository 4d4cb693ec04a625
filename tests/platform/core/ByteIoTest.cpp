/*
 * Checks the byte reader and writer on small buffers: the exact little-endian layout, the way a
 * reader behaves after running out of data, and text fields that end in NUL.
 */
#include "platform/core/ByteIo.h"

#include <gtest/gtest.h>

namespace
{

TEST(ByteIo, RoundTripsLittleEndianFields)
{
    std::vector<std::uint8_t> bytes;
    plat::ByteWriter w(bytes);
    w.WriteU32(0x11223344);
    w.WriteI32(-2);
    w.WriteU16(0xABCD);
    // The width of 4 includes the NUL, so only "abc" is kept. The four fields take 4 + 4 + 2 + 4 =
    // 14 bytes.
    w.WriteText("abcdef", 4);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0xFF, 0xFF,
                                                0xCD, 0xAB, 'a', 'b', 'c', 0}));

    plat::ByteReader r(bytes);
    std::uint32_t u = 0;
    std::int32_t i = 0;
    std::uint16_t h = 0;
    char text[4];
    EXPECT_TRUE(r.ReadU32(u) && r.ReadI32(i) && r.ReadU16(h) && r.ReadText(text));
    EXPECT_EQ(u, 0x11223344u);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(h, 0xABCD);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteIo, ShortReadFailsAndStaysFailed)
{
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    plat::ByteReader r(bytes);
    std::uint32_t u = 0;
    EXPECT_TRUE(r.ReadU32(u));
    // Only one byte is left for a field of four; the failed read consumes nothing, so the offset
    // stays at 4.
    EXPECT_FALSE(r.ReadU32(u));
    std::uint8_t b = 0;
    EXPECT_FALSE(r.ReadU8(b)); // one byte is there, but the reader has failed
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Offset(), 4u);
}

TEST(ByteIo, TextFieldAlwaysEndsInNul)
{
    // The field has no NUL of its own, so its last byte gives way to one.
    const std::uint8_t bytes[] = {'x', 'y', 'z'};
    plat::ByteReader r(bytes);
    char text[3];
    ASSERT_TRUE(r.ReadText(text));
    EXPECT_STREQ(text, "xy");
}

} // namespace
