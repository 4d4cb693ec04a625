/*
 * Compresses and inflates whole messages in memory through zlib, with a fresh stream for each
 * call, so no history carries over from one message to the next. Both directions feed the input in
 * pieces, collect the output through a fixed window on the stack and append it to the result.
 * COxtZlib only picks the direction from the flags and passes the work on. A failure leaves the
 * result empty, and a run that yields no bytes counts as a failure as well.
 */
#include "net/OxtZlib.h"

#include <algorithm>

#include <zlib.h>

namespace
{

// Pieces and windows as the peer's coder uses them: the flush points shape the stream.
constexpr std::size_t kDeflateIn = 0x8000;
constexpr std::size_t kDeflateWindow = 4096;
constexpr std::size_t kInflateIn = 4096;
constexpr std::size_t kInflateWindow = 0x8000;

// Owns the zlib state for one call, so the early returns release it too. Copying is barred because
// zlib's internal state points back to its z_stream and two owners would free it twice.
class Deflater
{
public:
    Deflater() { m_ok = deflateInit(&m_z, Z_DEFAULT_COMPRESSION) == Z_OK; }
    ~Deflater()
    {
        if (m_ok)
            deflateEnd(&m_z);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool Ok() const { return m_ok; }
    z_stream& Stream() { return m_z; }

private:
    z_stream m_z{};
    bool m_ok = false;
};

class Inflater
{
public:
    Inflater() { m_ok = inflateInit(&m_z) == Z_OK; }
    // Ends the stream only if inflateInit succeeded, since otherwise there is no state to free.
    ~Inflater()
    {
        if (m_ok)
            inflateEnd(&m_z);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool Ok() const { return m_ok; }
    z_stream& Stream() { return m_z; }

private:
    z_stream m_z{};
    bool m_ok = false;
};

} // namespace

bool OxtCompressBuffer(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out)
{
    out.clear();
    Deflater deflater;
    if (!deflater.Ok())
        return false;
    z_stream& z = deflater.Stream();
    std::uint8_t window[kDeflateWindow];
    while (!in.empty()) {
        // An input of 70000 bytes goes in as 32768, 32768 and 4464, so it carries three sync
        // flushes.
        const std::size_t piece = std::min(in.size(), kDeflateIn);
        z.next_in = const_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(piece);
        // A window filled to the brim may leave output behind; run again until it is not.
        do {
            z.next_out = window;
            z.avail_out = sizeof window;
            const int rc = deflate(&z, Z_SYNC_FLUSH);
            // Z_BUF_ERROR is no damage here. When the flushed output fills the window exactly, the
            // loop runs once more, zlib has nothing left to do and says so, and the untouched
            // window ends the loop.
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                out.clear();
                return false;
            }
            out.insert(out.end(), window, window + (sizeof window - z.avail_out));
        } while (z.avail_out == 0);
        in = in.subspan(piece);
    }
    return !out.empty();
}

bool OxtUncompressBuffer(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out,
                         std::size_t limit)
{
    out.clear();
    // A caller can lower the bound but not raise it above the message maximum.
    limit = std::min(limit, kOxtMaxMessageSize);
    Inflater inflater;
    if (!inflater.Ok())
        return false;
    z_stream& z = inflater.Stream();
    std::uint8_t window[kInflateWindow];
    bool ended = false;
    while (!in.empty() && !ended) {
        const std::size_t piece = std::min(in.size(), kInflateIn);
        z.next_in = const_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(piece);
        do {
            z.next_out = window;
            z.avail_out = sizeof window;
            const int rc = inflate(&z, Z_SYNC_FLUSH);
            if (rc == Z_STREAM_END)
                ended = true;
            else if (rc != Z_OK && rc != Z_BUF_ERROR)
                return out.clear(), false;
            const std::size_t got = sizeof window - z.avail_out;
            // Checked before the append, so the result never grows past the limit; the excess
            // exists only in the 32 KB window. As the result is never above the limit, the
            // subtraction cannot wrap.
            if (got > limit - out.size())
                return out.clear(), false;
            out.insert(out.end(), window, window + got);
        } while (z.avail_out == 0 && !ended);
        in = in.subspan(piece - z.avail_in);
        // Input zlib would not take (bytes after a finished stream) ends the work.
        if (z.avail_in == piece && !ended)
            break;
    }
    // Whether the stream ended is not asked, because a sync-flushed stream has no final block and
    // simply runs out of input.
    return !out.empty();
}

bool COxtZlib::Transform(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out,
                         std::uint32_t flags, std::size_t limit) const
{
    out.clear();
    if (!(flags & OXT_FLAG_ZLIB))
        return false;
    // With both direction bits set, compression wins.
    if (flags & OXT_ENCODE)
        return OxtCompressBuffer(in, out);
    if (flags & OXT_DECODE)
        return OxtUncompressBuffer(in, out, limit);
    return false;
}
