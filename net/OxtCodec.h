#pragma once

#include <cstdint>
#include <span>

#include "net/OxtCipher.h"
#include "net/OxtZlib.h"

class CByteBuffer;

// Turns a plain message into the bytes that are cut into chunks, and back: a compression layer
// wrapped in a cipher layer, each [OxtLayerHeader][u32 length][payload]. A layer is always
// present, also when it is off. The decoder follows the flags of the received headers, not its
// own: a peer may send either layer on or off. Built on the stack for each message.
class COxtCodec
{
public:
    // The key is borrowed and must outlive the codec.
    COxtCodec(std::span<const std::uint8_t> key, int keyBits, std::uint32_t encryptFlags,
              std::uint32_t compressFlags);
    virtual ~COxtCodec() = default;

    // OXT_ENCODE: compression layer, then cipher layer; OXT_DECODE: the reverse. The buffer is
    // replaced by the result; on failure its content is undefined and the message is dropped.
    virtual bool Process(CByteBuffer& buffer, int mode);
    virtual bool SetParams(std::span<const std::uint8_t> key, int keyBits,
                           std::uint32_t encryptFlags, std::uint32_t compressFlags);
    virtual bool CompressLayer(CByteBuffer& buffer, int mode);
    virtual bool CipherLayer(CByteBuffer& buffer, int mode);

private:
    bool Seal(CByteBuffer& buffer) const;
    bool Compress(CByteBuffer& buffer) const;
    bool Uncompress(CByteBuffer& buffer) const;
    bool Encipher(CByteBuffer& buffer) const;
    bool Decipher(CByteBuffer& buffer) const;

    std::span<const std::uint8_t> m_key;
    int m_keyBits;
    std::uint32_t m_encryptFlags;
    std::uint32_t m_compressFlags;
    COxtZlib m_zlib;
    COxtCipher m_cipher;
};
