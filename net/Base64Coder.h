#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/WinTypes.h"

// Standard base64 (RFC 4648 alphabet, '=' padding, no line breaks): the HTTP proxy login is one
// header value. Made on the stack where needed.
class CBase64Coder
{
public:
    // 6-bit value of every byte; kInvalid for bytes outside the alphabet, kSkipped for white space.
    static constexpr std::uint8_t kInvalid = 255;
    static constexpr std::uint8_t kSkipped = 254;
    static constexpr std::array<std::uint8_t, 256> BuildDecodeTable();

    virtual ~CBase64Coder() = default;

    // TAB, LF, CR and space are skipped and '=' ends the data. Any other byte outside the alphabet,
    // or a lone last character that cannot make a byte, empties out and gives FALSE.
    virtual BOOL DecodeString(std::string_view in, std::vector<std::uint8_t>& out) const;
    virtual BOOL Decode(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) const;
    // FALSE only for an input too large to encode.
    virtual BOOL EncodeString(std::span<const std::uint8_t> in, std::string& out) const;
    virtual BOOL Encode(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) const;
};

constexpr std::array<std::uint8_t, 256> CBase64Coder::BuildDecodeTable()
{
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::array<std::uint8_t, 256> table{};
    table.fill(kInvalid);
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<std::uint8_t>(alphabet[i])] = static_cast<std::uint8_t>(i);
    for (char c : {'\t', '\n', '\r', ' '})
        table[static_cast<std::uint8_t>(c)] = kSkipped;
    return table;
}
