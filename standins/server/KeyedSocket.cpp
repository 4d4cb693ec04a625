#include "standins/server/KeyedSocket.h"

#include "net/ByteBuffer.h"
#include "platform/core/ByteIo.h"

namespace srv
{

// `joined` is [OxtDeliveryInfo][u32 n][n bytes] per part; the parts joined start with the
// codec's outermost layer, the cipher's.
BOOL KeyedSocket::DeliverMessage(std::span<const std::uint8_t> joined)
{
    plat::ByteReader in(joined);
    OxtDeliveryInfo info;
    CByteBuffer coded;
    OxtLayerHeader cipher;
    bool keyed = info.Read(in) && JoinChunks(in.Rest(), coded) > 0;
    if (keyed) {
        plat::ByteReader layer(coded.Bytes());
        keyed = cipher.Read(layer) && (cipher.flags & ~(OXT_ENCODE | OXT_DECODE)) == OXT_FLAG_AES;
    }
    if (!keyed || !COxtSocket::DeliverMessage(joined)) {
        PostError();
        return FALSE;
    }
    return TRUE;
}

} // namespace srv
