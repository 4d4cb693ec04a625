/*
 * Checks the flags and the key, then hands the bytes to a COxtAes made for that one call. The
 * vector version runs the span version twice, first to learn the length and then to fill the
 * output.
 */
#include "net/OxtCipher.h"

#include "net/OxtAes.h"

bool COxtCipher::Transform(std::span<const std::uint8_t> key, int keyBits,
                           std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                           std::size_t& outLength, std::uint32_t flags) const
{
    outLength = 0;
    if (!(flags & OXT_FLAG_AES) || !(flags & (OXT_ENCODE | OXT_DECODE)))
        return false;
    COxtAes aes;
    // A size query needs no key schedule, but a bad key fails it all the same.
    if (!aes.MakeKey(key, keyBits))
        return false;
    if (flags & OXT_ENCODE)
        return aes.EncryptEcb(in, out, outLength);
    return aes.DecryptEcb(in, out, outLength);
}

bool COxtCipher::Transform(std::span<const std::uint8_t> key, int keyBits,
                           std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out,
                           std::uint32_t flags) const
{
    out.clear();
    std::size_t length = 0;
    if (!Transform(key, keyBits, in, {}, length, flags))
        return false;
    out.resize(length);
    // Length 0 comes only from deciphering an empty input, which leaves nothing to fill;
    // enciphering 20 bytes gives 32.
    if (length > 0 && !Transform(key, keyBits, in, out, length, flags)) {
        out.clear();
        return false;
    }
    return true;
}
