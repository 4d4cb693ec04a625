#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Layer flags of the codec; a layer header carries one of them, or 0 when the layer is off.
constexpr std::uint32_t OXT_FLAG_AES = 0x100;
constexpr std::uint32_t OXT_FLAG_ZLIB = 0x400;
// Direction bits added to a layer flag for one call.
constexpr std::uint32_t OXT_ENCODE = 0x1;
constexpr std::uint32_t OXT_DECODE = 0x2;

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
