/*
 * Compares the table-driven CRC-32 with a slow bitwise version, with the well-known check value
 * for "123456789" and with known table entries. It also pins down how a checksum is built in
 * pieces: the caller starts with all ones, passes the running value through each update and
 * inverts it at the end.
 */
#include "net/OxtCrc32.h"

#include <array>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Random.h"

namespace
{

// Bit at a time, straight from the definition (reflected 0x04C11DB7, all ones in and out).
std::uint32_t BitwiseCrc(std::span<const std::uint8_t> data)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::uint8_t b : data) {
        crc ^= b;
        // One step per bit, lowest first: the value shifts right, and the reflected polynomial is
        // mixed in when the bit shifted out was 1.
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
    EXPECT_EQ(COxtCrc32::Compute({}), 0u);
}

TEST(COxtCrc32, PiecewiseUpdatesMatchTheDefinitionOnRandomBuffers)
{
    // A fixed seed gives the same sizes, bytes and cuts in each run, so a failure can be repeated.
    plat::SeedRandom(7);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::uint8_t> data(1 + plat::RandomBelow(5000));
        plat::FillRandom(data);
        // The cut is below the size, so the first piece may be empty while the second keeps at
        // least one byte.
        const std::size_t cut = plat::RandomBelow(static_cast<std::uint32_t>(data.size()));
        std::uint32_t crc = 0xFFFFFFFF;
        COxtCrc32::Update(std::span(data).first(cut), crc);
        COxtCrc32::Update(std::span(data).subspan(cut), crc);
        EXPECT_EQ(~crc, BitwiseCrc(data));
        EXPECT_EQ(COxtCrc32::Compute(data), BitwiseCrc(data));
    }
}

TEST(COxtCrc32, TableAndReflect)
{
    std::array<std::uint32_t, 256> table{};
    COxtCrc32::BuildTable(table);
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Table entry i is the result of running the eight bit steps on i alone.
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ ((c & 1) ? 0xEDB88320u : 0u);
        EXPECT_EQ(table[i], c) << i;
    }
    EXPECT_EQ(table[1], 0x77073096u);
    EXPECT_EQ(COxtCrc32::Reflect(0x1, 8), 0x80u);
    // Reversing the 32 bits of the polynomial gives the constant used in the bitwise loops.
    EXPECT_EQ(COxtCrc32::Reflect(0x04C11DB7, 32), 0xEDB88320u);
    EXPECT_EQ(COxtCrc32::Reflect(0b1101, 4), 0b1011u);
}
