/*
 * Turns bytes into base64 text and back; the string versions are thin wrappers over the byte
 * versions. Decoding looks each character up in a table built at compile time, gathers the 6-bit
 * values into groups of 24 bits and then settles an incomplete last group. Encoding leaves the
 * work to OpenSSL.
 */
#include "net/Base64Coder.h"

#include <climits>

#include <openssl/evp.h>

namespace
{

constexpr auto kDecodeTable = CBase64Coder::BuildDecodeTable();

} // namespace

BOOL CBase64Coder::DecodeString(std::string_view in, std::vector<std::uint8_t>& out) const
{
    return Decode({reinterpret_cast<const std::uint8_t*>(in.data()), in.size()}, out);
}

BOOL CBase64Coder::Decode(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) const
{
    out.clear();
    // Four characters give three bytes and a cut last group at most two more, so the loop never
    // regrows the vector: 7 characters reserve 5.
    out.reserve(in.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int sextets = 0;
    for (std::uint8_t c : in) {
        if (c == '=')
            break;
        const std::uint8_t v = kDecodeTable[c];
        if (v == kSkipped)
            continue;
        if (v == kInvalid) {
            out.clear();
            return false;
        }
        group = (group << 6) | v;
        if (++sextets == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            sextets = 0;
        }
    }
    switch (sextets) {
    case 1: // six bits cannot make a byte
        out.clear();
        return false;
    // Two characters carry 12 bits and the low 4 are dropped unchecked: "QQ" gives 16 and 16, so
    // group is 1040, and 1040 >> 4 is 65.
    case 2:
        out.push_back(static_cast<std::uint8_t>(group >> 4));
        break;
    case 3:
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
        break;
    default:
        break;
    }
    return true;
}

BOOL CBase64Coder::EncodeString(std::span<const std::uint8_t> in, std::string& out) const
{
    std::vector<std::uint8_t> bytes;
    if (!Encode(in, bytes))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

BOOL CBase64Coder::Encode(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) const
{
    out.clear();
    // Keeps the encoded length within int, the type EVP_EncodeBlock takes and returns.
    if (in.size() > static_cast<std::size_t>(INT_MAX / 4 * 3))
        return false;
    // EVP_EncodeBlock writes whole groups with '=' padding and a NUL, and no line breaks.
    out.resize((in.size() + 2) / 3 * 4 + 1);
    const int n = EVP_EncodeBlock(out.data(), in.data(), static_cast<int>(in.size()));
    // The returned count leaves out the NUL, so this cuts it off.
    out.resize(static_cast<std::size_t>(n));
    return true;
}
