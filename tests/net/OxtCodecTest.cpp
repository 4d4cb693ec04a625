/*
 * Tests the two nested layers around a plain message: an inner compression layer and an outer
 * cipher layer, each with a 16-byte header and a length word even when switched off. Encoding
 * compresses first and enciphers second; decoding undoes this in reverse, led by the flags it
 * receives. The tests compare encoded bytes with layers built by hand, run round trips, damage
 * single header words, and exchange data with a separate Python program. A random key is shared by
 * the tests of one run.
 */
#include "net/OxtCodec.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/ByteBuffer.h"
#include "net/OxtUtil.h"
#include "platform/core/Random.h"
#include "tests/net/PythonPeer.h"

namespace
{

// A key of this run's own; the independent peer gets it as hex.
const std::vector<std::uint8_t> kKey = [] {
    std::vector<std::uint8_t> key(16);
    plat::FillRandom(key);
    return key;
}();

std::vector<std::uint8_t> ToVector(const CByteBuffer& buffer)
{
    return {buffer.Bytes().begin(), buffer.Bytes().end()};
}

// The reset lets a test reuse one buffer for several inputs; without it the new bytes would follow
// the old ones.
void Fill(CByteBuffer& buffer, const std::vector<std::uint8_t>& bytes)
{
    buffer.Reset();
    buffer.Append(bytes);
}

// Builds one layer by hand: four header words, the payload length at offset 16, then the payload
// from offset 20. Flags and input length are free to contradict the payload, which the tests of
// malformed data rely on.
std::vector<std::uint8_t> Layer(std::uint32_t flags, std::uint32_t inputLength,
                                const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> out;
    plat::ByteWriter w(out);
    OxtLayerHeader{flags, inputLength, 0, 0}.Write(w);
    w.WriteU32(static_cast<std::uint32_t>(payload.size()));
    w.WriteBytes(payload);
    return out;
}

// The plain form puts 28 bytes of head before the body, so a 3-byte body gives the 31 bytes used
// further down.
std::vector<std::uint8_t> PlainMessage(std::uint32_t number, const std::vector<std::uint8_t>& body)
{
    OxtMessageHead head;
    head.SetNumber(number);
    CByteBuffer buffer;
    net::WritePlainMessage(head, body, buffer);
    return ToVector(buffer);
}

std::string KeyHex()
{
    std::string hex;
    BytesToHex(kKey, hex);
    return hex;
}

} // namespace

TEST(COxtCodec, BothLayersOffWrapAnEmptyBufferIn40Bytes)
{
    COxtCodec codec(kKey, 128, 0, 0);
    CByteBuffer buffer;
    ASSERT_TRUE(codec.Process(buffer, OXT_ENCODE));
    // The empty input becomes a 20-byte inner layer, and the outer one therefore records 20 as its
    // input length.
    EXPECT_EQ(ToVector(buffer), Layer(0, 20, Layer(0, 0, {})));
    ASSERT_EQ(buffer.GetSize(), 40u);
    ASSERT_TRUE(codec.Process(buffer, OXT_DECODE));
    EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST(COxtCodec, GameSettingsPadTheCipherLayerAndDecodeToTheSameBytes)
{
    COxtCodec codec(kKey, 128, OXT_FLAG_AES, 0);
    // With 48 bytes in front, bodies of 0, 16 and 32 fill whole blocks exactly and so gain a full
    // block of padding; body 16 makes 64, which is enciphered to 80.
    for (std::size_t body : {0u, 1u, 16u, 20u, 32u, 100u, 3952u, 5000u}) {
        SCOPED_TRACE(body);
        std::vector<std::uint8_t> bytes(body);
        plat::FillRandom(bytes);
        const auto plain = PlainMessage(201130, bytes);
        CByteBuffer buffer;
        Fill(buffer, plain);
        ASSERT_TRUE(codec.Process(buffer, OXT_ENCODE));

        // {0x100, 48 + b} and c = 48 + b rounded up strictly above to a whole block.
        const std::size_t c = (48 + body) / 16 * 16 + 16;
        ASSERT_EQ(buffer.GetSize(), 20 + c);
        plat::ByteReader in(buffer.Bytes());
        OxtLayerHeader header;
        std::uint32_t length = 0;
        header.Read(in);
        in.ReadU32(length);
        EXPECT_EQ(header.flags, OXT_FLAG_AES);
        EXPECT_EQ(header.inputLength, 48 + body);
        EXPECT_EQ(length, c);

        // The header's input length is what lets decoding drop the cipher padding, so the result
        // matches the plain message to the byte.
        ASSERT_TRUE(codec.Process(buffer, OXT_DECODE));
        EXPECT_EQ(ToVector(buffer), plain);
    }
}

TEST(COxtCodec, OnePassEncodingEqualsTheTwoLayersOneAfterTheOther)
{
    COxtCodec codec(kKey, 128, OXT_FLAG_AES, 0);
    // The cipher layer sees 20 + size bytes, so sizes 0 to 80 pass through each remainder of a
    // 16-byte block several times.
    for (std::size_t size = 0; size <= 80; ++size) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> bytes(size);
        plat::FillRandom(bytes);
        CByteBuffer whole;
        CByteBuffer layered;
        Fill(whole, bytes);
        Fill(layered, bytes);
        ASSERT_TRUE(codec.Process(whole, OXT_ENCODE));
        // The order matters: the cipher layer wraps the output of the compression layer, header
        // included.
        ASSERT_TRUE(codec.CompressLayer(layered, OXT_ENCODE));
        ASSERT_TRUE(codec.CipherLayer(layered, OXT_ENCODE));
        EXPECT_EQ(ToVector(whole), ToVector(layered));
    }
}

TEST(COxtCodec, ZlibAndCipherTogetherRoundTrip)
{
    COxtCodec codec(kKey, 128, OXT_FLAG_AES, OXT_FLAG_ZLIB);
    // A body with a period of 7 compresses well, so the size check below fails if the zlib layer
    // passes the data through unchanged.
    std::vector<std::uint8_t> body(20000);
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<std::uint8_t>(i % 7);
    const auto plain = PlainMessage(211040, body);
    CByteBuffer buffer;
    Fill(buffer, plain);
    ASSERT_TRUE(codec.Process(buffer, OXT_ENCODE));
    EXPECT_LT(buffer.GetSize(), plain.size() / 4);
    ASSERT_TRUE(codec.Process(buffer, OXT_DECODE));
    EXPECT_EQ(ToVector(buffer), plain);
}

TEST(COxtCodec, DecoderFollowsTheReceivedLayerFlags)
{
    const auto plain = PlainMessage(211040, {1, 2, 3});

    // A cipher layer sent off passes although this side enciphers.
    COxtCodec ciphered(kKey, 128, OXT_FLAG_AES, 0);
    CByteBuffer buffer;
    // The inner layer carries the 31 bytes of the message, and the outer one carries those plus
    // the 20 bytes in front of them.
    Fill(buffer, Layer(0, 20 + 31, Layer(0, 31, plain)));
    ASSERT_TRUE(ciphered.Process(buffer, OXT_DECODE));
    EXPECT_EQ(ToVector(buffer), plain);

    // A compression layer sent on is inflated although this side does not compress.
    COxtCodec zipper(kKey, 128, 0, OXT_FLAG_ZLIB);
    Fill(buffer, plain);
    // Just the inner layer is made here; the outer one is added by hand with flags 0, so it
    // matches what a peer without a cipher would send.
    ASSERT_TRUE(zipper.CompressLayer(buffer, OXT_ENCODE));
    const auto packed = ToVector(buffer);
    COxtCodec plainCodec(kKey, 128, 0, 0);
    Fill(buffer, Layer(0, static_cast<std::uint32_t>(packed.size()), packed));
    ASSERT_TRUE(plainCodec.Process(buffer, OXT_DECODE));
    EXPECT_EQ(ToVector(buffer), plain);
}

TEST(COxtCodec, RefusesMalformedLayers)
{
    const auto plain = PlainMessage(10, std::vector<std::uint8_t>(40, 9));
    COxtCodec codec(kKey, 128, OXT_FLAG_AES, OXT_FLAG_ZLIB);
    CByteBuffer buffer;
    Fill(buffer, plain);
    ASSERT_TRUE(codec.CompressLayer(buffer, OXT_ENCODE));
    const auto zipped = ToVector(buffer); // {0x400, s}[len][stream]
    ASSERT_TRUE(codec.CipherLayer(buffer, OXT_ENCODE));
    const auto sealed = ToVector(buffer); // {0x100, s}[c][cipher text]

    // Takes the bytes by value, so each case damages its own copy and the good ones stay usable
    // for the rest of the test.
    auto withWord = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
        plat::PutU32LE(bytes.data() + at, value);
        return bytes;
    };
    const std::vector<std::uint8_t> zipStream(zipped.begin() + 20, zipped.end());
    const auto cipherLength = static_cast<std::uint32_t>(sealed.size() - 20);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Offset 0 holds the flags, 4 the input length and 16 the payload length. An input length of
    // cipherLength + 1 asks for more bytes than deciphering can give. The zlib cases sit in an
    // outer layer with its flags at 0, so the damaged inner layer needs no enciphering.
    const Case cases[] = {
        {"shorter than a layer head", std::vector<std::uint8_t>(19, 0)},
        {"cipher length word too long", withWord(sealed, 16, cipherLength + 16)},
        {"cipher length word too short", withWord(sealed, 16, cipherLength - 16)},
        {"cipher text below the input length", withWord(sealed, 4, cipherLength + 1)},
        {"cipher text not whole blocks",
         Layer(OXT_FLAG_AES, 10, std::vector<std::uint8_t>(sealed.begin() + 20, sealed.end() - 1))},
        {"cipher flag without the cipher bit", withWord(sealed, 0, 0x200)},
        {"zlib flag without the zlib bit", Layer(0, 0, withWord(zipped, 0, 0x800))},
        {"zlib length word off", Layer(0, 0, withWord(zipped, 16, 5))},
        {"zlib stream inflates to nothing", Layer(0, 0, Layer(OXT_FLAG_ZLIB, 10, {0x78, 0x9c}))},
        {"zlib stream beyond its input length",
         Layer(0, 0,
               Layer(OXT_FLAG_ZLIB, static_cast<std::uint32_t>(plain.size() - 1), zipStream))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(buffer, c.bytes);
        EXPECT_FALSE(codec.Process(buffer, OXT_DECODE));
    }
    Fill(buffer, sealed);
    // 3 is neither direction. The buffer is not filled again before the decode that follows, so a
    // refused direction must leave its bytes alone, and the codec must still work after the
    // refusals above.
    EXPECT_FALSE(codec.Process(buffer, 3));
    ASSERT_TRUE(codec.Process(buffer, OXT_DECODE));
    EXPECT_EQ(ToVector(buffer), plain);
}

TEST(COxtCodec, InteroperatesWithAnIndependentPeer)
{
    COxtCodec codec(kKey, 128, OXT_FLAG_AES, 0);
    for (std::size_t size : {0u, 20u, 1000u}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> body(size);
        plat::FillRandom(body);
        // A new peer is made for each size, and the two sides trade bytes through its named files:
        // the body and the encoded form going in, the results coming back.
        PythonPeer peer;
        peer.Put("body", body);
        std::string printed;

        // Theirs to ours.
        ASSERT_EQ(peer.Run({"encode", KeyHex(), "211040", peer.File("body"), peer.File("wire")},
                           &printed),
                  0)
            << printed;
        CByteBuffer buffer;
        Fill(buffer, peer.Get("wire"));
        ASSERT_TRUE(codec.Process(buffer, OXT_DECODE));
        OxtMessage message;
        // Parsing the decoded bytes checks the peer's message head as well as its layers.
        ASSERT_TRUE(net::ReadPlainMessage(buffer.Bytes(), message));
        EXPECT_EQ(message.head.Number(), 211040u);
        ASSERT_EQ(message.bodyLength, static_cast<std::int32_t>(size));
        EXPECT_TRUE(std::equal(body.begin(), body.end(), message.body.get()));

        // Ours to theirs.
        Fill(buffer, PlainMessage(201130, body));
        ASSERT_TRUE(codec.Process(buffer, OXT_ENCODE));
        peer.Put("ours", ToVector(buffer));
        ASSERT_EQ(peer.Run({"decode", KeyHex(), peer.File("ours"), peer.File("back")}, &printed), 0)
            << printed;
        // The peer prints the message number it read and writes the body to a file, so head and
        // body are checked apart.
        EXPECT_EQ(printed, "201130\n");
        EXPECT_EQ(peer.Get("back"), body);
    }
}
