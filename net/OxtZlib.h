#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/OxtCipher.h"

// The compression layer. The sender's zlib stream is sync-flushed and never finished: an RFC 1950
// header, RFC 1951 data ending in a sync-flush marker, no final block and no Adler-32 trailer. The
// decoder accepts exactly that (and a finished stream too).

// The most a message may inflate to; a peer cannot make the receiver hold more.
constexpr std::size_t kOxtMaxMessageSize = 1 << 20;
// The most a connection's delivered notifications may hold until their receivers free them: a
// receiver that is held or slow cannot make a server's large bodies pile up without end.
constexpr std::size_t kOxtMaxHeldNotifyBytes = 16 << 20;

// Deflates with the default level, one sync flush per 32 KB of input. False when nothing came out.
bool OxtCompressBuffer(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);
// Inflates at most `limit` bytes (and never more than kOxtMaxMessageSize); false on a damaged
// stream, on more output than that, or when nothing came out.
bool OxtUncompressBuffer(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out,
                         std::size_t limit = kOxtMaxMessageSize);

class COxtZlib
{
public:
    virtual ~COxtZlib() = default;

    // Flags must hold OXT_FLAG_ZLIB; OXT_ENCODE compresses, else OXT_DECODE inflates (to at most
    // `limit` bytes). `out` is replaced; on failure it is empty.
    bool Transform(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out,
                   std::uint32_t flags, std::size_t limit = kOxtMaxMessageSize) const;
};
