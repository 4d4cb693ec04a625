#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/ByteIo.h"

// A zeroed body with fields set at their documented offsets, for comparing with what the builders
// and the server make.
struct LayoutBytes {
    explicit LayoutBytes(std::size_t n)
        : b(n, 0)
    {
    }
    LayoutBytes& I(std::size_t at, std::int32_t v)
    {
        plat::PutU32LE(b.data() + at, static_cast<std::uint32_t>(v));
        return *this;
    }
    LayoutBytes& T(std::size_t at, std::string_view text)
    {
        std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return *this;
    }
    // The own header of TestGameHost: user 5001, room 3001, table 5, chair 2.
    LayoutBytes& Own() { return I(0, 5001).I(4, 3001).I(8, 5).I(12, 2); }

    std::vector<std::uint8_t> b;
};
