/*
 * Checks the block cipher layer through round trips, a size query and a set of refused calls.
 * Input is padded with zero bytes up to a block boundary strictly above its size, and deciphering
 * hands the padding back with the data. The layer does not carry the true length, so whoever
 * deciphers has to know it and cut the result.
 */
#include "net/OxtCipher.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Random.h"

namespace
{

// A key of this run's own: the layer's padding and lengths do not depend on it.
const std::vector<std::uint8_t> kKey = [] {
    std::vector<std::uint8_t> key(16);
    plat::FillRandom(key);
    return key;
}();

} // namespace

TEST(COxtCipher, PadsToTheNextBlockStrictlyAboveAndDecipheringGivesTheBytesBack)
{
    const COxtCipher cipher;
    // The sizes lie on and around multiples of the 16-byte block, where the padding rule changes
    // its result.
    for (std::size_t size : {0u, 1u, 15u, 16u, 20u, 32u, 33u}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> plain(size);
        for (std::size_t i = 0; i < size; ++i)
            plain[i] = static_cast<std::uint8_t>(i * 7 + 1);
        std::vector<std::uint8_t> sealed;
        ASSERT_TRUE(cipher.Transform(kKey, 128, plain, sealed, OXT_FLAG_AES | OXT_ENCODE));
        // A whole extra block is added when the size is already a multiple: 15 gives 16, but 16
        // gives 32 and 0 gives 16.
        EXPECT_EQ(sealed.size(), size - size % 16 + 16);

        std::vector<std::uint8_t> opened;
        ASSERT_TRUE(cipher.Transform(kKey, 128, sealed, opened, OXT_FLAG_AES | OXT_DECODE));
        ASSERT_EQ(opened.size(), sealed.size());
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), opened.begin()));
        // The padding is zero bytes only; a 32-byte input ends in a whole zero block.
        EXPECT_TRUE(std::all_of(opened.begin() + static_cast<long>(size), opened.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(COxtCipher, SizeQueryThenCallFillsTheCallersBuffer)
{
    const COxtCipher cipher;
    const std::vector<std::uint8_t> plain(20, 0xab);
    std::size_t length = 0;
    // With an empty output span the call succeeds and just reports the size needed, here 32 for 20
    // bytes; the second call gets a buffer of that size.
    ASSERT_TRUE(cipher.Transform(kKey, 128, plain, {}, length, 0x101));
    ASSERT_EQ(length, 32u);
    std::vector<std::uint8_t> out(length);
    ASSERT_TRUE(cipher.Transform(kKey, 128, plain, out, length, 0x101));

    std::vector<std::uint8_t> back;
    ASSERT_TRUE(cipher.Transform(kKey, 128, out, back, 0x102));
    // The deciphered result is 32 bytes long, so the 12 bytes of padding are cut before comparing.
    back.resize(plain.size());
    EXPECT_EQ(back, plain);
}

TEST(COxtCipher, RefusesMissingFlagsBadKeysAndPartialBlocks)
{
    const COxtCipher cipher;
    const std::vector<std::uint8_t> plain(16, 1);
    std::vector<std::uint8_t> out;
    // In turn: no cipher flag, no direction, a key size of 64 bits, 8 key bytes where 128 bits
    // need 16, and 15 bytes to decipher, which is no whole block.
    EXPECT_FALSE(cipher.Transform(kKey, 128, plain, out, OXT_ENCODE));
    EXPECT_FALSE(cipher.Transform(kKey, 128, plain, out, OXT_FLAG_AES));
    EXPECT_FALSE(cipher.Transform(kKey, 64, plain, out, 0x101));
    EXPECT_FALSE(cipher.Transform(std::span(kKey).first(8), 128, plain, out, 0x101));
    EXPECT_FALSE(cipher.Transform(kKey, 128, std::span(plain).first(15), out, 0x102));
    EXPECT_TRUE(out.empty());
}
