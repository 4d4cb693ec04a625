// Decodes arbitrary bytes as a received message: both codec layers as their headers say, then the
// plain message inside.
#include <cstddef>
#include <cstdint>
#include <span>

#include "net/ByteBuffer.h"
#include "net/OxtCodec.h"
#include "net/OxtWire.h"
#include "net/OxtZlib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr std::uint8_t kKey[16] = {1, 2,  3,  4,  5,  6,  7,  8,
                                              9, 10, 11, 12, 13, 14, 15, 16};
    CByteBuffer buffer;
    buffer.Append({data, size});
    COxtCodec codec(kKey, 128, OXT_FLAG_AES, 0);
    if (!codec.Process(buffer, OXT_DECODE))
        return 0;
    if (buffer.GetSize() > size && buffer.GetSize() > kOxtMaxMessageSize)
        __builtin_trap();
    OxtMessage message;
    if (net::ReadPlainMessage(buffer.Bytes(), message) &&
        static_cast<std::size_t>(message.bodyLength) + OxtMessageHead::kWithLength >
            buffer.GetSize())
        __builtin_trap();
    return 0;
}
