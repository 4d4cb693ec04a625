#pragma once

#include <cstdint>
#include <span>

// The standard reflected CRC-32 (ISO 3309 / ITU-T V.42), computed by ISA-L with carry-less
// multiplication (zlib's table only for BuildTable). Every frame of the transport carries one. The background job with a progress window is not kept: nothing passes a
// window, so the CRC is always computed at once.
class COxtCrc32
{
public:
    // The 256-entry table of the reflected polynomial 0xEDB88320.
    static void BuildTable(std::span<std::uint32_t, 256> table);
    // The low `bits` bits of value, mirrored.
    static std::uint32_t Reflect(std::uint32_t value, int bits);
    // Runs the CRC register over data without the initial and final complement, so a CRC can be
    // taken over pieces: start from 0xFFFFFFFF and complement the end result.
    static void Update(std::span<const std::uint8_t> data, std::uint32_t& crc);
    // The CRC-32 of data; 0 for no data.
    static std::uint32_t Compute(std::span<const std::uint8_t> data);
};
