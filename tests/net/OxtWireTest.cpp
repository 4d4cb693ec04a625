#include "net/OxtWire.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "net/ByteBuffer.h"
#include "net/OxtChunks.h"

namespace
{

// The defaults form a valid single-part message, so a test changes just the field it is about. The
// length, CRC flag and sum are left to BuildFrame.
OxtFrameHeader Header(std::uint32_t type = OXT_TYPE_MESSAGE, std::int32_t id = 7,
                      std::int32_t part = 1)
{
    OxtFrameHeader h;
    h.type = type;
    h.serial = 42;
    h.messageId = id;
    h.partNo = part;
    h.lastPart = 1;
    h.replyExpected = 1;
    return h;
}

// Chunk bytes count up from 3, so shifted data would not compare equal. The result of BuildFrame
// is tested with EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<std::uint8_t> Frame(const OxtFrameHeader& header, std::size_t chunkSize,
                                bool withCrc = true)
{
    std::vector<std::uint8_t> chunk(chunkSize);
    for (std::size_t i = 0; i < chunkSize; ++i)
        chunk[i] = static_cast<std::uint8_t>(i + 3);
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(net::BuildFrame(header, chunk, withCrc, out));
    return out;
}

// The view is dropped here; tests that need the header or the frame size call CheckFrame
// themselves.
net::FrameStatus Check(std::span<const std::uint8_t> bytes, std::size_t maxPart = 4000)
{
    net::FrameView frame;
    return net::CheckFrame(bytes, maxPart, frame);
}

} // namespace

TEST(OxtWire, FrameCarriesItsChunkWithTheStandardCrc)
{
    // 60 header bytes and 100 chunk bytes make 160; the length word leaves out its own four bytes
    // and reads 156.
    const auto frame = Frame(Header(), 100);
    ASSERT_EQ(frame.size(), 160u);
    EXPECT_EQ(plat::GetU32LE(frame.data()), 156u);
    EXPECT_EQ(plat::GetU32LE(frame.data() + 56), 100u);
    EXPECT_EQ(plat::GetU32LE(frame.data() + 12), 1u);

    // zlib over the frame with the CRC flag and word zeroed.
    std::vector<std::uint8_t> zeroed = frame;
    // Bytes 12 to 15 hold the flag and 16 to 19 the sum. The sum cannot cover itself, so both must
    // be zero while it is computed.
    std::fill(zeroed.begin() + 12, zeroed.begin() + 20, 0);
    EXPECT_EQ(plat::GetU32LE(frame.data() + 16), crc32(0, zeroed.data(), zeroed.size()));

    net::FrameView view;
    ASSERT_EQ(net::CheckFrame(frame, 4000, view), net::FrameStatus::Ok);
    EXPECT_EQ(view.size, 160u);
    EXPECT_EQ(view.header.type, OXT_TYPE_MESSAGE);
    EXPECT_EQ(view.header.serial, 42u);
    EXPECT_EQ(view.header.messageId, 7);
    EXPECT_EQ(view.header.partNo, 1);
    EXPECT_EQ(view.header.lastPart, 1u);
    EXPECT_EQ(view.header.replyExpected, 1u);
    ASSERT_EQ(view.chunk.size(), 100u);
    // The chunk is a window into the input, not a copy, so the input must outlive the view.
    EXPECT_EQ(view.chunk.data(), frame.data() + 60);
}

TEST(OxtWire, AnyFlippedByteOutsideTheCrcWordsIsRefused)
{
    const auto frame = Frame(Header(), 20);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // These words are left out because flipping the low bit of the flag turns 1 into 0, which
        // marks a frame without a CRC.
        if (i >= 12 && i < 20)
            continue;
        for (std::uint8_t flip : {0x01, 0x80}) {
            std::vector<std::uint8_t> bad = frame;
            bad[i] ^= flip;
            bad.resize(bad.size() + 8000, 0); // room for a length word that grew
            const net::FrameStatus status = Check(bad);
            // A flip in the length word can lead to different failures: the top bit of byte 3
            // makes the length negative, which is Broken rather than Refused. There the test just
            // demands that the frame is not accepted.
            if (i >= 4)
                EXPECT_EQ(status, net::FrameStatus::Refused) << i;
            else
                EXPECT_NE(status, net::FrameStatus::Ok) << i;
        }
    }
}

TEST(OxtWire, AFrameWithoutCrcIsNotChecked)
{
    auto frame = Frame(Header(), 20, false);
    EXPECT_EQ(plat::GetU32LE(frame.data() + 12), 0u);
    EXPECT_EQ(plat::GetU32LE(frame.data() + 16), 0u);
    // Byte 70 lies inside the chunk, so the header stays valid and the change goes unnoticed
    // without a sum.
    frame[70] ^= 0xff;
    EXPECT_EQ(Check(frame), net::FrameStatus::Ok);
}

TEST(OxtWire, LengthRuleFromTheLengthWordAlone)
{
    struct Case {
        std::int32_t length;
        std::size_t maxPart;
        net::FrameStatus status;
    };
    using S = net::FrameStatus;
    // Zero and negative lengths are Broken. Otherwise 24 is allowed as the short frame, and a
    // normal frame runs from 57, which is 56 header bytes plus one chunk byte, up to 56 plus
    // maxPart. A maxPart of 100 therefore stops at 156, while 9000 does not raise the ceiling of
    // 4056.
    const Case cases[] = {
        {INT32_MIN, 4000, S::Broken},
        {-1, 4000, S::Broken},
        {0, 4000, S::Broken},
        {1, 4000, S::Refused},
        {23, 4000, S::Refused},
        {24, 4000, S::Ok},
        {25, 4000, S::Refused},
        {56, 4000, S::Refused},
        {57, 4000, S::Ok},
        {4056, 4000, S::Ok},
        {4057, 4000, S::Refused},
        {INT32_MAX, 4000, S::Refused},
        {156, 100, S::Ok},
        {157, 100, S::Refused},
        {4057, 9000, S::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " / " << c.maxPart);
        EXPECT_EQ(net::CheckFrameLength(c.length, c.maxPart), c.status);
        // Four bytes are enough to refuse; a plausible length waits for the rest.
        std::uint8_t word[4];
        plat::PutU32LE(word, static_cast<std::uint32_t>(c.length));
        EXPECT_EQ(Check(word, c.maxPart), c.status == S::Ok ? S::NeedMore : c.status);
    }
    // Three bytes do not even complete the length word.
    EXPECT_EQ(Check(std::vector<std::uint8_t>(3, 0)), S::NeedMore);
}

TEST(OxtWire, TypeAndIdsMustBeValid)
{
    struct Case {
        const char* name;
        OxtFrameHeader header;
        net::FrameStatus status;
    };
    using S = net::FrameStatus;
    // Valid types are 1 and 2, and message ids and part numbers start at 1. BuildFrame does not
    // enforce this, so the bad headers reach the parser.
    const Case cases[] = {
        {"message", Header(1, 1, 1), S::Ok},     {"reply", Header(2, 9, 3), S::Ok},
        {"type 0", Header(0, 1, 1), S::Refused}, {"type 3", Header(3, 1, 1), S::Refused},
        {"id 0", Header(1, 0, 1), S::Refused},   {"id -1", Header(1, -1, 1), S::Refused},
        {"part 0", Header(1, 1, 0), S::Refused}, {"part -5", Header(2, 1, -5), S::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first frame has a correct sum and the second has none, so each refusal comes from
        // the field itself.
        EXPECT_EQ(Check(Frame(c.header, 10)), c.status);
        EXPECT_EQ(Check(Frame(c.header, 10, false)), c.status);
    }
}

TEST(OxtWire, ChunkLengthWordMustMatchTheFrame)
{
    // Built without a CRC, so the edited word can be caught just by comparing it with the frame
    // length: 86 minus 56 leaves 30, and both 29 and 31 disagree.
    auto frame = Frame(Header(), 30, false);
    plat::PutU32LE(frame.data() + 56, 29);
    EXPECT_EQ(Check(frame), net::FrameStatus::Refused);
    plat::PutU32LE(frame.data() + 56, 31);
    EXPECT_EQ(Check(frame), net::FrameStatus::Refused);
}

TEST(OxtWire, PartialShortAndBackToBackFrames)
{
    const auto first = Frame(Header(1, 1, 1), 4000);
    ASSERT_EQ(plat::GetU32LE(first.data()), 4056u);
    // The cuts leave the length word alone, a header one byte short, and a frame one byte short.
    for (std::size_t cut : {std::size_t{4}, std::size_t{59}, first.size() - 1})
        EXPECT_EQ(Check(std::span(first).first(cut)), net::FrameStatus::NeedMore) << cut;

    // The short frame is skipped whole; the next frame follows it.
    std::vector<std::uint8_t> stream(28, 0);
    plat::PutU32LE(stream.data(), 24);
    const auto second = Frame(Header(1, 2, 1), 1);
    stream.insert(stream.end(), second.begin(), second.end());
    net::FrameView view;
    ASSERT_EQ(net::CheckFrame(stream, 4000, view), net::FrameStatus::Ignored);
    ASSERT_EQ(view.size, 28u);
    // The subspan is made from the old view.size before the call overwrites the view.
    ASSERT_EQ(net::CheckFrame(std::span(stream).subspan(view.size), 4000, view),
              net::FrameStatus::Ok);
    EXPECT_EQ(view.header.messageId, 2);
    EXPECT_EQ(view.chunk.size(), 1u);

    std::vector<std::uint8_t> out;
    // A chunk must hold 1 to 4000 bytes; a failed build adds nothing to the output.
    EXPECT_FALSE(net::BuildFrame(Header(), {}, true, out));
    EXPECT_FALSE(net::BuildFrame(Header(), std::vector<std::uint8_t>(4001), true, out));
    EXPECT_TRUE(out.empty());
}

TEST(OxtWire, AnEncodingOf4001BytesTravelsInTwoFrames)
{
    // One byte over the limit gives chunks of 4000 and 1.
    const std::vector<std::uint8_t> encoded(4001, 0x33);
    CByteBuffer chunks;
    ASSERT_EQ(OxtSplitChunks(encoded, chunks, 4000), 2);
    std::vector<std::uint8_t> stream;
    plat::ByteReader in(chunks.Bytes());
    for (std::int32_t part = 1; in.Remaining() > 0; ++part) {
        // The splitter stores each chunk as a 32-bit length followed by its bytes.
        std::uint32_t n = 0;
        in.ReadU32(n);
        std::vector<std::uint8_t> chunk(n);
        in.ReadBytes(chunk);
        OxtFrameHeader h = Header(OXT_TYPE_MESSAGE, 5, part);
        // This must come after the chunk is read, since an empty reader is what identifies the
        // last part. BuildFrame then appends to the stream, leaving the frames back to back.
        h.lastPart = in.Remaining() == 0;
        ASSERT_TRUE(net::BuildFrame(h, chunk, true, stream));
    }
    net::FrameView view;
    ASSERT_EQ(net::CheckFrame(stream, 4000, view), net::FrameStatus::Ok);
    EXPECT_EQ(view.size, 4060u);
    EXPECT_EQ(view.header.lastPart, 0u);
    ASSERT_EQ(net::CheckFrame(std::span(stream).subspan(4060), 4000, view), net::FrameStatus::Ok);
    EXPECT_EQ(view.size, 61u);
    EXPECT_EQ(view.header.partNo, 2);
    EXPECT_EQ(view.header.lastPart, 1u);
}

TEST(OxtWire, HelloIsTheTextAndItsNul)
{
    const auto hello = net::BuildHello();
    // Four length bytes, 20 characters and the NUL make 25; the length word counts the NUL and
    // reads 21.
    ASSERT_EQ(hello.size(), 25u);
    EXPECT_EQ(plat::GetU32LE(hello.data()), 21u);
    EXPECT_EQ(std::string(hello.begin() + 4, hello.end()),
              std::string("Hello! Diva Roreror.\0", 21));

    std::span<const std::uint8_t> greeting;
    std::size_t size = 0;
    EXPECT_EQ(net::ParseHello(hello, 64, greeting, size), net::HelloStatus::Ok);
    EXPECT_EQ(size, 25u);
    EXPECT_EQ(greeting.size(), 21u);
    EXPECT_EQ(net::ParseHello(std::span(hello).first(24), 64, greeting, size),
              net::HelloStatus::NeedMore);
    // The limit applies to the text with its NUL, so 21 bytes against 20 are refused although all
    // of them have arrived.
    EXPECT_EQ(net::ParseHello(hello, 20, greeting, size), net::HelloStatus::Refused);
    const std::uint8_t empty[4] = {};
    EXPECT_EQ(net::ParseHello(empty, 64, greeting, size), net::HelloStatus::Refused);
}

TEST(OxtWire, PlainMessageRoundTripAndBadLengths)
{
    OxtMessageHead head;
    head.SetNumber(211040);
    CByteBuffer buffer;
    net::WritePlainMessage(head, {}, buffer);
    // A 24-byte head and a 4-byte body length; an empty body adds nothing and reads back as a null
    // pointer.
    ASSERT_EQ(buffer.GetSize(), 28u);
    OxtMessage message;
    ASSERT_TRUE(net::ReadPlainMessage(buffer.Bytes(), message));
    EXPECT_EQ(message.head.Number(), 211040u);
    EXPECT_EQ(message.bodyLength, 0);
    EXPECT_EQ(message.body, nullptr);

    const std::vector<std::uint8_t> body = {1, 2, 3, 4, 5};
    buffer.Reset();
    net::WritePlainMessage(head, body, buffer);
    ASSERT_TRUE(net::ReadPlainMessage(buffer.Bytes(), message));
    ASSERT_EQ(message.bodyLength, 5);
    EXPECT_TRUE(std::equal(body.begin(), body.end(), message.body.get()));

    OxtMessage copy;
    EXPECT_EQ(OxtCopyMessage(copy, message), 5);
    // The copy owns its own allocation, so freeing it does not touch the source message.
    EXPECT_NE(copy.body.get(), message.body.get());
    EXPECT_TRUE(std::equal(body.begin(), body.end(), copy.body.get()));
    OxtFreeMessage(copy);
    EXPECT_EQ(copy.body, nullptr);

    std::vector<std::uint8_t> bytes(buffer.Bytes().begin(), buffer.Bytes().end());
    EXPECT_FALSE(net::ReadPlainMessage(std::span(bytes).first(27), message));
    // The length at offset 24 now claims six bytes where five follow. The later 0xFFFFFFFF is -1
    // when read as signed and must fail as well.
    plat::PutU32LE(bytes.data() + 24, 6);
    EXPECT_FALSE(net::ReadPlainMessage(bytes, message));
    plat::PutU32LE(bytes.data() + 24, 0xFFFFFFFF);
    EXPECT_FALSE(net::ReadPlainMessage(bytes, message));
}

TEST(OxtWire, DeliveryInfoRoundTrips)
{
    const OxtDeliveryInfo info{17, 5, 1, 3, 0, 0};
    std::vector<std::uint8_t> bytes;
    plat::ByteWriter w(bytes);
    info.Write(w);
    ASSERT_EQ(bytes.size(), OxtDeliveryInfo::kSize);
    EXPECT_EQ(plat::GetU32LE(bytes.data() + 12), 3u);
    OxtDeliveryInfo back;
    plat::ByteReader in(bytes);
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.socket, 17u);
    EXPECT_EQ(back.messageId, 5u);
    EXPECT_EQ(back.replyExpected, 1u);
    EXPECT_EQ(back.connectionId, 3u);
    plat::ByteReader shortIn(std::span<const std::uint8_t>(bytes).first(23));
    EXPECT_FALSE(back.Read(shortIn));
}
