/*
 * Compares COxtCrc32 with a known check value, a bit-by-bit calculation and zlib. Compute returns
 * the finished CRC in one call. Update carries a raw register that the caller starts at all ones
 * and inverts at the end, so data cut into pieces must give the same result.
 */
#include "net/OxtCrc32.h"

#include <array>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/core/Random.h"

namespace
{

// Bit at a time, straight from the definition (reflected 0x04C11DB7, all ones in and out).
std::uint32_t BitwiseCrc(std::span<const std::uint8_t> data)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::uint8_t b : data) {
        // The reflected form takes the lowest bit first, so the byte goes into the low end and the
        // register shifts right.
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0u);
    }
    return ~crc;
}

} // namespace

TEST(COxtCrc32, GivesTheStandardCheckValue)
{
    constexpr std::string_view kDigits = "123456789";
    const auto* p = reinterpret_cast<const std::uint8_t*>(kDigits.data());
    EXPECT_EQ(COxtCrc32::Compute({p, kDigits.size()}), 0xCBF43926u);
    // With no bytes the register stays all ones, and its inverse is 0.
    EXPECT_EQ(COxtCrc32::Compute({}), 0u);
}

TEST(COxtCrc32, PiecewiseUpdatesMatchTheDefinitionOnRandomBuffers)
{
    plat::SeedRandom(7);
    for (int round = 0; round < 50; ++round) {
        // At least one byte, so that the bound for the cut is never 0. A cut at 0 gives Update an
        // empty first piece.
        std::vector<std::uint8_t> data(1 + plat::RandomBelow(5000));
        plat::FillRandom(data);
        const std::size_t cut = plat::RandomBelow(static_cast<std::uint32_t>(data.size()));
        std::uint32_t crc = 0xFFFFFFFF;
        COxtCrc32::Update(std::span(data).first(cut), crc);
        COxtCrc32::Update(std::span(data).subspan(cut), crc);
        EXPECT_EQ(~crc, BitwiseCrc(data));
        EXPECT_EQ(COxtCrc32::Compute(data), BitwiseCrc(data));
    }
}

// zlib's CRC as the oracle, over the lengths and start offsets where a folding CRC changes its
// path: below one fold, around 16, 64 and 256 bytes, a frame, and an unaligned start.
TEST(COxtCrc32, AgreesWithZlibAtEveryLengthAndOffset)
{
    plat::SeedRandom(11);
    // Enough for the furthest reach, 15 + 65536 = 65551 bytes.
    std::vector<std::uint8_t> data(70000);
    plat::FillRandom(data);
    const auto zlibCrc = [](std::span<const std::uint8_t> d) {
        return static_cast<std::uint32_t>(crc32_z(0, d.data(), d.size()));
    };
    for (const std::size_t offset : {0, 1, 3, 8, 15}) {
        for (std::size_t length = 0; length <= 300; ++length) {
            const auto piece = std::span(data).subspan(offset, length);
            ASSERT_EQ(COxtCrc32::Compute(piece), zlibCrc(piece)) << offset << "+" << length;
        }
        for (const std::size_t length : {1023, 1024, 4000, 4052, 4097, 65536}) {
            const auto piece = std::span(data).subspan(offset, length);
            ASSERT_EQ(COxtCrc32::Compute(piece), zlibCrc(piece)) << offset << "+" << length;
            std::uint32_t crc = 0xFFFFFFFF;
            // Cutting at 17 makes the second piece go on from a used register, one byte past a
            // 16-byte step.
            COxtCrc32::Update(piece.first(17), crc);
            COxtCrc32::Update(piece.subspan(17), crc);
            ASSERT_EQ(~crc, zlibCrc(piece)) << offset << "+" << length;
        }
    }
}

TEST(COxtCrc32, TableAndReflect)
{
    std::array<std::uint32_t, 256> table{};
    COxtCrc32::BuildTable(table);
    // Entry i is what eight shifts make of the byte i alone.
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ ((c & 1) ? 0xEDB88320u : 0u);
        EXPECT_EQ(table[i], c) << i;
    }
    EXPECT_EQ(table[1], 0x77073096u);
    // Reflect mirrors the given number of low bits: in 8 bits, bit 0 moves to bit 7, giving 0x80.
    EXPECT_EQ(COxtCrc32::Reflect(0x1, 8), 0x80u);
    EXPECT_EQ(COxtCrc32::Reflect(0x04C11DB7, 32), 0xEDB88320u);
    EXPECT_EQ(COxtCrc32::Reflect(0b1101, 4), 0b1011u);
}
