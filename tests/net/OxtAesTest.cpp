/*
 * Checks COxtAes on single blocks against the published FIPS-197 vectors and on whole buffers in
 * ECB mode against OpenSSL. A test sets a key with MakeKey, then encrypts or decrypts, and
 * compares either hex text or raw bytes. For the buffer tests the expected plain text is filled up
 * with zeros by hand, because the reference takes whole blocks only. The remaining tests cover
 * refused keys and sizes, shared input and output storage, and objects used in turn.
 */
#include "net/OxtAes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "tests/OpenSslEcb.h"

namespace
{

// Two digits make one byte, so "2b7e" gives 0x2b, 0x7e. An odd last digit is ignored, and
// std::stoi throws where no hex digit starts a pair.
std::vector<std::uint8_t> Hex(const std::string& hex)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Writes lower case, high half first (0x3c gives "3c"), because the vectors are compared as text
// and are in lower case.
std::string ToHex(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Plain OpenSSL AES-128-ECB over whole blocks, padding off: the reference for our framing.
using testoracle::OpenSslEcb;

struct FipsVector {
    const char* name;
    const char* key;
    // Must fit the key string, which holds bits / 4 digits: 32, 48 or 64.
    int bits;
    const char* plain;
    const char* cipher;
};

// FIPS-197 appendix B and C.1-C.3.
constexpr FipsVector kFips[] = {
    {"B", "2b7e151628aed2a6abf7158809cf4f3c", 128, "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
    {"C.1", "000102030405060708090a0b0c0d0e0f", 128, "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"C.2", "000102030405060708090a0b0c0d0e0f1011121314151617", 192,
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"C.3", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 256,
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
};

} // namespace

TEST(COxtAes, BlocksMatchFips197Vectors)
{
    for (const FipsVector& v : kFips) {
        SCOPED_TRACE(v.name);
        COxtAes aes;
        ASSERT_TRUE(aes.MakeKey(Hex(v.key), v.bits));
        const auto plain = Hex(v.plain);
        std::uint8_t out[16];
        std::uint8_t back[16];
        ASSERT_TRUE(aes.EncryptBlock(plain.data(), out));
        EXPECT_EQ(ToHex(out), v.cipher);
        ASSERT_TRUE(aes.DecryptBlock(out, back));
        EXPECT_EQ(ToHex(back), v.plain);
    }
}

TEST(COxtAes, RefusesUnsupportedKeys)
{
    const std::vector<std::uint8_t> key(32, 7);
    COxtAes aes;
    // Rounded up to 32-bit words these are 0, 2, 3, 5, 5, 7 and 9, none of them the 4, 6 or 8
    // words of an AES key.
    for (int bits : {0, 64, 96, 129, 160, 224, 257})
        EXPECT_FALSE(aes.MakeKey(key, bits)) << bits;
    // 97-128 bits still mean four key words.
    EXPECT_TRUE(aes.MakeKey(key, 100));
    // One byte short of 128 bits. The refusal must also drop the key accepted just before, which
    // the EncryptBlock below checks.
    EXPECT_FALSE(aes.MakeKey(std::span(key).first(15), 128));
    std::uint8_t block[16] = {};
    EXPECT_FALSE(aes.EncryptBlock(block, block));
}

TEST(COxtAes, EcbMatchesOpenSslOnZeroPaddedInputOfRandomKeysAndLengths)
{
    plat::SeedRandom(20240305);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> key(16);
        plat::FillRandom(key);
        std::vector<std::uint8_t> plain(plat::RandomBelow(300));
        plat::FillRandom(plain);
        SCOPED_TRACE(plain.size());

        COxtAes aes;
        ASSERT_TRUE(aes.MakeKey(key, 128));
        std::size_t length = 0;
        // With an empty output the call only reports the length needed; the second call does the
        // work.
        ASSERT_TRUE(aes.EncryptEcb(plain, {}, length));
        // There is always some padding: 15 bytes become 16, but 16 become 32 and an empty input
        // 16.
        ASSERT_EQ(length, (plain.size() / 16 + 1) * 16);
        std::vector<std::uint8_t> cipher(length);
        ASSERT_TRUE(aes.EncryptEcb(plain, cipher, length));

        std::vector<std::uint8_t> padded = plain;
        padded.resize(length, 0);
        EXPECT_EQ(cipher, OpenSslEcb(key, padded));

        // Decryption leaves the zero padding in place, so the original length has to be known from
        // elsewhere.
        std::vector<std::uint8_t> back(length);
        ASSERT_TRUE(aes.DecryptEcb(cipher, back, length));
        EXPECT_EQ(length, cipher.size());
        EXPECT_EQ(back, padded);
    }
}

TEST(COxtAes, EcbWorksInPlace)
{
    const std::vector<std::uint8_t> key(16, 0x5a);
    std::vector<std::uint8_t> plain(37, 0x11);
    std::vector<std::uint8_t> buffer = plain;
    // 37 bytes need (37 / 16 + 1) * 16 = 48, and input and output below start at the same address.
    buffer.resize(48);
    COxtAes aes;
    ASSERT_TRUE(aes.MakeKey(key, 128));
    std::size_t length = 0;
    ASSERT_TRUE(aes.EncryptEcb(std::span(buffer).first(plain.size()), buffer, length));
    plain.resize(48, 0);
    EXPECT_EQ(buffer, OpenSslEcb(key, plain));
}

TEST(COxtAes, DecryptRefusesPartialBlocksAndShortOutput)
{
    const std::vector<std::uint8_t> key(16, 1);
    COxtAes aes;
    ASSERT_TRUE(aes.MakeKey(key, 128));
    std::vector<std::uint8_t> in(33), out(48);
    std::size_t length = 0;
    EXPECT_FALSE(aes.DecryptEcb(in, out, length));
    in.resize(32);
    EXPECT_FALSE(aes.DecryptEcb(in, std::span(out).first(31), length));
    // 32 bytes encrypt to 48 because a full last block gains another, so 47 is too short, while
    // decrypting 32 needs just 32.
    EXPECT_FALSE(aes.EncryptEcb(in, std::span(out).first(47), length));
    EXPECT_TRUE(aes.DecryptEcb(in, out, length));
    EXPECT_EQ(length, 32u);
}

TEST(COxtAes, ObjectsWithDifferentKeysMayTakeTurnsOnOneThread)
{
    const auto keyB = Hex(kFips[0].key);
    const auto keyC = Hex(kFips[1].key);
    const auto plainB = Hex(kFips[0].plain);
    const auto plainC = Hex(kFips[1].plain);
    COxtAes b;
    COxtAes c;
    ASSERT_TRUE(b.MakeKey(keyB, 128));
    ASSERT_TRUE(c.MakeKey(keyC, 128));
    std::uint8_t out[16];
    // If the objects shared a key schedule, b would already encrypt with c's key in the first
    // round.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(b.EncryptBlock(plainB.data(), out));
        EXPECT_EQ(ToHex(out), kFips[0].cipher);
        ASSERT_TRUE(c.EncryptBlock(plainC.data(), out));
        EXPECT_EQ(ToHex(out), kFips[1].cipher);
    }
    // A new key on the same object takes effect at once.
    ASSERT_TRUE(b.MakeKey(keyC, 128));
    ASSERT_TRUE(b.EncryptBlock(plainC.data(), out));
    EXPECT_EQ(ToHex(out), kFips[1].cipher);
}
