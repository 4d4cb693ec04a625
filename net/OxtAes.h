#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// AES (FIPS-197) with a 16-byte block over OpenSSL, plus this transport's ECB framing: the cipher
// text is always 1 to 16 zero bytes longer than the plain text, and the true length travels in the
// layer header, never in the padding.
class COxtAes
{
public:
    static constexpr std::size_t kBlock = 16;

    COxtAes();
    virtual ~COxtAes();
    COxtAes(const COxtAes&) = delete;
    COxtAes& operator=(const COxtAes&) = delete;

    // Key bits in 97-128, 161-192 or 225-256 select AES-128, -192 or -256 and use the first
    // (bits + 31) / 32 words of the key; anything else, or a shorter key, is refused.
    virtual bool MakeKey(std::span<const std::uint8_t> key, int keyBits);
    virtual bool EncryptBlock(const std::uint8_t* in, std::uint8_t* out);
    virtual bool DecryptBlock(const std::uint8_t* in, std::uint8_t* out);

    // The next multiple of 16 strictly above `length`.
    static constexpr std::size_t EcbLength(std::size_t length)
    {
        return length - length % kBlock + kBlock;
    }

    // Whole blocks without padding: in.size() must be a multiple of 16 and `out` as large. `out`
    // may be `in` itself.
    bool EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

    // outLength := EcbLength(in.size()). With an empty `out` that is all; otherwise `out` must hold
    // that many bytes and receives the cipher text. `out` may be `in` itself (in place).
    bool EncryptEcb(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                    std::size_t& outLength);
    // outLength := in.size(), which must be a multiple of 16; the plain text keeps its padding,
    // which the caller cuts off with the length it got from the layer header.
    bool DecryptEcb(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                    std::size_t& outLength);

private:
    // The round keys live in a per-thread schedule (OxtAes.cpp); the object holds the key and
    // the chosen cipher, so making one costs no allocation.
    void* Ctx(bool encrypt);

    std::array<std::uint8_t, 32> m_key{};
    const void* m_cipher = nullptr;
};
