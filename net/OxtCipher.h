#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/OxtWire.h"

// The cipher layer on its own: AES ECB with this transport's zero padding. Besides the codec, the
// framework uses it with the hall key for the records exchanged with the hall (0x101 enciphers,
// 0x102 deciphers).
class COxtCipher
{
public:
    virtual ~COxtCipher() = default;

    // Flags must hold OXT_FLAG_AES and a direction bit (encode wins when both are set). With an
    // empty `out` only `outLength` is set; the caller sizes `out` and calls again. Deciphering
    // gives the padded plain text: as many bytes as cipher text.
    bool Transform(std::span<const std::uint8_t> key, int keyBits, std::span<const std::uint8_t> in,
                   std::span<std::uint8_t> out, std::size_t& outLength, std::uint32_t flags) const;

    // The same in one call, replacing `out`; on failure `out` is empty.
    bool Transform(std::span<const std::uint8_t> key, int keyBits, std::span<const std::uint8_t> in,
                   std::vector<std::uint8_t>& out, std::uint32_t flags) const;
};
