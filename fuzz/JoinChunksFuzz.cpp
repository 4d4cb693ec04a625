// Joins arbitrary chunk sequences with the game's part size and with a small one.
#include <cstddef>
#include <cstdint>
#include <span>

#include "net/ByteBuffer.h"
#include "net/OxtChunks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> in(data, size);
    for (std::size_t maxPart : {std::size_t{4000}, std::size_t{16}}) {
        CByteBuffer out;
        const int count = OxtJoinChunks(in, out, maxPart);
        if (out.GetSize() > size || (count == 0 && out.GetSize() != 0))
            __builtin_trap();
    }
    return 0;
}
