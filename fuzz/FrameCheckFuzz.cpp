// Cuts arbitrary bytes into frames as the receiver does, and rebuilds each accepted frame: a
// frame the check lets through must come out of the builder byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "net/OxtWire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> stream(data, size);
    for (;;) {
        net::FrameView frame;
        const net::FrameStatus status = net::CheckFrame(stream, kOxtMaxPartSize, frame);
        if (status == net::FrameStatus::Ok) {
            const bool flagged = frame.header.crcFlag != 0;
            if (frame.header.crcFlag <= 1 && (flagged || frame.header.crc == 0)) {
                std::vector<std::uint8_t> rebuilt;
                if (!net::BuildFrame(frame.header, frame.chunk, flagged, rebuilt) ||
                    rebuilt.size() != frame.size ||
                    std::memcmp(rebuilt.data(), stream.data(), frame.size) != 0)
                    __builtin_trap();
            }
        } else if (status != net::FrameStatus::Ignored) {
            return 0;
        }
        stream = stream.subspan(frame.size);
    }
}
