/*
 * Converts between a plain run of bytes and records with a length in front. Both directions reset
 * the output first, so the input must not be a view of it. Joining checks each length before
 * copying.
 */
#include "net/OxtChunks.h"

#include "net/ByteBuffer.h"
#include "net/OxtLog.h"
#include "net/OxtWire.h"

int OxtSplitChunks(std::span<const std::uint8_t> in, CByteBuffer& out, std::size_t maxPart)
{
    out.Reset();
    if (maxPart == 0 || maxPart > kOxtMaxPartSize)
        return 0;
    // One length word for each chunk, counting a short last one: 9000 bytes in parts of 4000
    // reserve 9012.
    out.Reserve(in.size() + (in.size() / maxPart + 1) * 4);
    int count = 0;
    while (!in.empty()) {
        const std::size_t n = in.size() > maxPart ? maxPart : in.size();
        std::uint8_t word[4];
        plat::PutU32LE(word, static_cast<std::uint32_t>(n));
        out.Append(word);
        out.Append(in.first(n));
        in = in.subspan(n);
        ++count;
    }
    return count;
}

int OxtJoinChunks(std::span<const std::uint8_t> in, CByteBuffer& out, std::size_t maxPart)
{
    out.Reset();
    if (maxPart > kOxtMaxPartSize)
        maxPart = kOxtMaxPartSize;
    out.Reserve(in.size());
    int count = 0;
    // Fewer than 5 bytes cannot hold a chunk with data; such a tail is left unread.
    while (in.size() >= 5) {
        const std::uint32_t n = plat::GetU32LE(in.data());
        if (n > maxPart) {
            OxtLogWrite("packet length error! len = %ld", static_cast<long>(n));
            out.Reset();
            return 0;
        }
        in = in.subspan(4);
        if (n > in.size()) {
            OxtLogWrite("packet decompose error! len = %ld", static_cast<long>(n));
            out.Reset();
            return 0;
        }
        // A length of 0 appends nothing but still counts as a chunk.
        out.Append(in.first(n));
        in = in.subspan(n);
        ++count;
    }
    return count;
}
