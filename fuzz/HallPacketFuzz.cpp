// Packets from the hall channel and the copy-data records inside them.
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/HallPayloads.h"
#include "platform/core/HallChannel.h"

// Decodes the input as a hall packet and, if its message has a minimum record size, deciphers the
// record; the quit and sign-reply readers then take the same undecoded bytes, whether or not the
// packet was accepted.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    plat::HallPacket packet;
    if (plat::DecodeHallPacket(bytes, packet)) {
        const plat::Key128 key{};
        const auto minSize = fw::MinHallRecordSize(packet.message);
        if (minSize)
            fw::DecipherHallRecord(key, packet.record, *minSize);
    }
    fw::HallPlayerQuit quit;
    fw::HallPlayerQuit::Read(bytes, quit);
    fw::SignReply reply;
    fw::SignReply::Read(bytes, reply);
    return 0;
}
