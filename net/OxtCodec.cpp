#include "net/OxtCodec.h"

#include <array>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/OxtAes.h"
#include "net/OxtWire.h"

namespace
{

constexpr std::uint32_t kDirections = OXT_ENCODE | OXT_DECODE;

using LayerHead = std::array<std::uint8_t, OxtLayerHeader::kWithLength>;

// The layer header and the payload length word, on the stack: this runs for every message.
LayerHead MakeLayerHead(std::uint32_t flags, std::size_t inputLength, std::size_t payloadLength)
{
    LayerHead head{};
    plat::PutU32LE(head.data(), flags);
    plat::PutU32LE(head.data() + 4, static_cast<std::uint32_t>(inputLength));
    plat::PutU32LE(head.data() + OxtLayerHeader::kSize, static_cast<std::uint32_t>(payloadLength));
    return head;
}

void PrependLayer(CByteBuffer& buffer, std::uint32_t flags, std::size_t inputLength,
                  std::size_t payloadLength)
{
    buffer.Prepend(MakeLayerHead(flags, inputLength, payloadLength));
}

enum class Layer { Off, On, Bad };

// Reads the layer at the buffer's front. A layer that is off is taken off at once, leaving its
// payload; one that is on must hold exactly the payload its length word gives.
Layer OpenLayer(CByteBuffer& buffer, OxtLayerHeader& header)
{
    plat::ByteReader in(buffer.Bytes());
    std::uint32_t length = 0;
    header.Read(in);
    in.ReadU32(length);
    if (!in.Ok())
        return Layer::Bad;
    if (header.flags == 0) {
        buffer.Discard(OxtLayerHeader::kWithLength);
        return Layer::Off;
    }
    return in.Remaining() == length ? Layer::On : Layer::Bad;
}

bool Fits(const CByteBuffer& buffer)
{
    return buffer.GetSize() <= std::numeric_limits<std::uint32_t>::max() - 64;
}

} // namespace

COxtCodec::COxtCodec(std::span<const std::uint8_t> key, int keyBits, std::uint32_t encryptFlags,
                     std::uint32_t compressFlags)
    : m_key(key)
    , m_keyBits(keyBits)
    , m_encryptFlags(encryptFlags)
    , m_compressFlags(compressFlags)
{
}

bool COxtCodec::Process(CByteBuffer& buffer, int mode)
{
    switch (mode) {
    case OXT_ENCODE:
        if (m_compressFlags == 0 && m_encryptFlags != 0)
            return Fits(buffer) && Seal(buffer);
        return CompressLayer(buffer, mode) && CipherLayer(buffer, mode);
    case OXT_DECODE:
        return CipherLayer(buffer, mode) && CompressLayer(buffer, mode);
    default:
        return false;
    }
}

bool COxtCodec::SetParams(std::span<const std::uint8_t> key, int keyBits,
                          std::uint32_t encryptFlags, std::uint32_t compressFlags)
{
    m_key = key;
    m_keyBits = keyBits;
    m_encryptFlags = encryptFlags;
    m_compressFlags = compressFlags;
    return true;
}

bool COxtCodec::CompressLayer(CByteBuffer& buffer, int mode)
{
    if (mode == OXT_ENCODE)
        return Fits(buffer) && Compress(buffer);
    return mode == OXT_DECODE && Uncompress(buffer);
}

bool COxtCodec::CipherLayer(CByteBuffer& buffer, int mode)
{
    if (mode == OXT_ENCODE)
        return Fits(buffer) && Encipher(buffer);
    return mode == OXT_DECODE && Decipher(buffer);
}

// Both layers in one pass when compression is off, from the plain bytes straight into the cipher
// text: ECB blocks stand alone, so only the two blocks that hold the inner layer head and the last
// block with the padding are staged. The bytes are those of the two layers one after the other.
bool COxtCodec::Seal(CByteBuffer& buffer) const
{
    constexpr std::size_t kBlock = COxtAes::kBlock;
    constexpr std::size_t kHead = 2 * kBlock; // the inner layer head and the first 12 plain bytes
    constexpr std::size_t kFirst = kHead - OxtLayerHeader::kWithLength;

    COxtAes aes;
    if (!aes.MakeKey(m_key, m_keyBits))
        return false;
    const std::span<const std::uint8_t> plain = buffer.Bytes();
    const std::size_t inner = OxtLayerHeader::kWithLength + plain.size();
    const std::size_t cipherLength = COxtAes::EcbLength(inner);

    const LayerHead outer = MakeLayerHead(m_encryptFlags, inner, cipherLength);
    const LayerHead innerHead = MakeLayerHead(0, plain.size(), plain.size());

    CByteBuffer out;
    out.Reserve(OxtLayerHeader::kWithLength + cipherLength);
    out.Append(outer);
    const std::span<std::uint8_t> sealed = out.Extend(cipherLength);

    std::array<std::uint8_t, 3 * kBlock> stage{};
    std::memcpy(stage.data(), innerHead.data(), innerHead.size());
    bool ok = true;
    if (inner <= kHead) {
        if (!plain.empty())
            std::memcpy(stage.data() + innerHead.size(), plain.data(), plain.size());
        ok = aes.EncryptBlocks(std::span(stage).first(cipherLength), sealed);
    } else {
        std::memcpy(stage.data() + innerHead.size(), plain.data(), kFirst);
        const std::size_t middle = (inner - kHead) / kBlock * kBlock;
        std::array<std::uint8_t, kBlock> last{};
        std::memcpy(last.data(), plain.data() + kFirst + middle, inner - kHead - middle);
        ok = aes.EncryptBlocks(std::span(stage).first(kHead), sealed.first(kHead)) &&
             aes.EncryptBlocks(plain.subspan(kFirst, middle), sealed.subspan(kHead, middle)) &&
             aes.EncryptBlocks(last, sealed.subspan(kHead + middle));
    }
    if (!ok)
        return false;
    buffer = std::move(out);
    return true;
}

bool COxtCodec::Compress(CByteBuffer& buffer) const
{
    const std::size_t size = buffer.GetSize();
    std::vector<std::uint8_t> packed;
    // A failed or empty compression sends the bytes as they are, with the layer off.
    if (m_compressFlags != 0 &&
        m_zlib.Transform(buffer.Bytes(), packed, (m_compressFlags & ~kDirections) | OXT_ENCODE)) {
        buffer.Reset();
        buffer.Append(packed);
        PrependLayer(buffer, m_compressFlags, size, packed.size());
    } else {
        PrependLayer(buffer, 0, size, size);
    }
    return true;
}

bool COxtCodec::Uncompress(CByteBuffer& buffer) const
{
    OxtLayerHeader header;
    if (const Layer layer = OpenLayer(buffer, header); layer != Layer::On)
        return layer == Layer::Off;
    // Never more than the sender said it wrapped.
    std::vector<std::uint8_t> plain;
    if (!m_zlib.Transform(buffer.Bytes().subspan(OxtLayerHeader::kWithLength), plain,
                          (header.flags & ~kDirections) | OXT_DECODE, header.inputLength))
        return false;
    buffer.Reset();
    buffer.Append(plain);
    return true;
}

bool COxtCodec::Encipher(CByteBuffer& buffer) const
{
    const std::size_t size = buffer.GetSize();
    if (m_encryptFlags == 0) {
        PrependLayer(buffer, 0, size, size);
        return true;
    }
    const std::uint32_t flags = (m_encryptFlags & ~kDirections) | OXT_ENCODE;
    std::size_t cipherLength = 0;
    if (!m_cipher.Transform(m_key, m_keyBits, buffer.Bytes(), {}, cipherLength, flags))
        return false;
    // Enciphered in place: room for the padding first, then the header in front.
    static constexpr std::uint8_t kZeros[16] = {};
    buffer.Append(std::span(kZeros).first(cipherLength - size));
    const std::span<std::uint8_t> bytes(buffer.GetData(), cipherLength);
    if (!m_cipher.Transform(m_key, m_keyBits, bytes.first(size), bytes, cipherLength, flags))
        return false;
    PrependLayer(buffer, m_encryptFlags, size, cipherLength);
    return true;
}

bool COxtCodec::Decipher(CByteBuffer& buffer) const
{
    OxtLayerHeader header;
    if (const Layer layer = OpenLayer(buffer, header); layer != Layer::On)
        return layer == Layer::Off;
    const std::size_t rest = buffer.GetSize() - OxtLayerHeader::kWithLength;
    if (rest < header.inputLength)
        return false;
    const std::span<std::uint8_t> bytes(buffer.GetData(OxtLayerHeader::kWithLength), rest);
    std::size_t plainLength = 0;
    if (!m_cipher.Transform(m_key, m_keyBits, bytes, bytes, plainLength,
                            (header.flags & ~kDirections) | OXT_DECODE))
        return false;
    buffer.Discard(OxtLayerHeader::kWithLength);
    buffer.Truncate(header.inputLength);
    return true;
}
