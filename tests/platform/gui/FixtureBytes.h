#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/ByteIo.h"

// Appending helpers for the hand-made file fixtures of these tests.
namespace plat_test
{

inline void Put16(std::vector<std::uint8_t>& v, std::uint16_t x)
{
    plat::ByteWriter(v).WriteU16(x);
}
inline void Put32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    plat::ByteWriter(v).WriteU32(x);
}
inline void Put32BE(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    for (int i = 3; i >= 0; --i)
        v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
// A four-letter chunk tag ("RIFF", "IHDR").
inline void Tag(std::vector<std::uint8_t>& v, const char* t)
{
    v.insert(v.end(), t, t + 4);
}

} // namespace plat_test
