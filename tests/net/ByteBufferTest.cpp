/*
 * Checks a byte buffer that grows at both ends and gives up bytes from the front, following its
 * size, capacity and contents. The tests are running sequences on one object at a time, so most
 * expectations depend on the calls before them and a step cannot be moved alone.
 */
#include "net/ByteBuffer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

std::span<const std::uint8_t> Bytes(const std::string& text)
{
    // The view does not own its bytes. A string made from a literal lives until the end of the
    // full expression, long enough for the call it is passed to but not for keeping the span.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Text(const CByteBuffer& buffer)
{
    return {reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize()};
}

} // namespace

TEST(CByteBuffer, GrowsInSteps1024AndNeverShrinks)
{
    CByteBuffer buffer;
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    EXPECT_EQ(buffer.GetData(), nullptr);
    buffer.Append(Bytes("x"));
    EXPECT_EQ(buffer.GetCapacity(), 1024u);
    // 1 + 1024 bytes is one over the first step, so the capacity goes to 2048.
    buffer.Append(std::vector<std::uint8_t>(1024, 1));
    EXPECT_EQ(buffer.GetCapacity(), 2048u);
    EXPECT_EQ(buffer.GetSize(), 1025u);
    buffer.Reset();
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 2048u);
    buffer.Reserve(2049);
    EXPECT_EQ(buffer.GetCapacity(), 3072u);

    CByteBuffer fresh;
    // Reset on an unused buffer allocates the first step, unlike construction.
    fresh.Reset();
    EXPECT_EQ(fresh.GetCapacity(), 1024u);
    EXPECT_NE(fresh.GetData(), nullptr);
}

TEST(CByteBuffer, ReadAndDiscardTakeFromTheFrontWithinTheCapacity)
{
    CByteBuffer buffer;
    buffer.Append(Bytes("abcd"));
    std::vector<std::uint8_t> out(2000);
    // A request above the capacity of 1024 takes nothing, whereas the later one for 10 is within
    // it and yields the two bytes left.
    EXPECT_EQ(buffer.Read(std::span(out).first(2000)), 0u);
    EXPECT_EQ(Text(buffer), "abcd");
    EXPECT_EQ(buffer.Discard(1025), 0u);
    EXPECT_EQ(buffer.Read(std::span(out).first(2)), 2u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 2), "ab");
    EXPECT_EQ(buffer.Read(std::span(out).first(10)), 2u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 2), "cd");
    EXPECT_EQ(buffer.GetSize(), 0u);

    buffer.Append(Bytes("0123456789"));
    EXPECT_EQ(buffer.Discard(3), 3u);
    EXPECT_EQ(Text(buffer), "3456789");
    buffer.Truncate(4);
    EXPECT_EQ(Text(buffer), "3456");
}

TEST(CByteBuffer, PrependAndAppendKeepOrderAlsoFromTheirOwnBytes)
{
    CByteBuffer buffer;
    buffer.Append(Bytes("body"));
    buffer.Prepend(Bytes("head:"));
    buffer.Append(Bytes(":tail"));
    EXPECT_EQ(Text(buffer), "head:body:tail");

    // A source inside the buffer itself, across a growth of the storage.
    CByteBuffer self;
    self.Append(std::vector<std::uint8_t>(1000, 'a'));
    self.Append(std::span(self.GetData(), 1000));
    EXPECT_EQ(self.GetSize(), 2000u);
    EXPECT_EQ(Text(self), std::string(2000, 'a'));
    self.Reset();
    self.Append(Bytes("xyz"));
    // The source is "yz" inside the held bytes, which must be read correctly even if the prepend
    // shifts them.
    self.Prepend(std::span(self.GetData(1), 2));
    EXPECT_EQ(Text(self), "yzxyz");
}

TEST(CByteBuffer, RoomTakenFromTheFrontIsUsedAgain)
{
    CByteBuffer buffer;
    buffer.Append(std::vector<std::uint8_t>(1000, 'a'));
    EXPECT_EQ(buffer.Discard(990), 990u);
    // Appending past the end of the storage moves the held bytes down instead of growing.
    buffer.Append(std::vector<std::uint8_t>(1000, 'b'));
    // Ten held bytes and 1000 new ones make 1010, which fits once the discarded front is
    // reclaimed.
    EXPECT_EQ(buffer.GetCapacity(), 1024u);
    EXPECT_EQ(Text(buffer), std::string(10, 'a') + std::string(1000, 'b'));

    EXPECT_EQ(buffer.Discard(8), 8u);
    buffer.Prepend(Bytes("xy"));
    EXPECT_EQ(Text(buffer).substr(0, 5), "xyaab");
    EXPECT_EQ(buffer.GetSize(), 1004u);

    // 1004 + 30 is 1034, past 1024, so this one does grow. The returned span is the new tail,
    // already counted in the size and left for the caller to fill.
    const auto space = buffer.Extend(30);
    ASSERT_EQ(space.size(), 30u);
    std::fill(space.begin(), space.end(), 'z');
    EXPECT_EQ(buffer.GetCapacity(), 2048u);
    EXPECT_EQ(Text(buffer), "xyaa" + std::string(1000, 'b') + std::string(30, 'z'));
}
