/*
 * Decodes a BMP in one pass over the bytes: find the header, check it, read the palette, then
 * convert the rows into a new RGB32 image. ReadBmp finds where the header starts and ReadHeader
 * brings the header kinds into one DibHeader, so the later steps need not know which kind it was,
 * except for the palette entry size. Sizes and the byte count are checked before the image is
 * made, and the row loop relies on those checks alone.
 */
#include "platform/gui/BmpReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "platform/core/ByteIo.h"

namespace plat
{
namespace
{

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitFields = 3;
constexpr std::size_t kFileHeaderSize = 14;

// The defaults matter for the 12-byte header, which stores neither compression nor a colour count:
// it reads as uncompressed with a full palette.
struct DibHeader {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
    std::array<std::uint32_t, 3> masks{}; // red, green, blue for bit fields
};

// Leaves the reader at the first byte after the header and its masks, where the palette begins.
// Single reads are not tested after the size; the final Ok answers for them together.
bool ReadHeader(ByteReader& in, DibHeader& h)
{
    if (!in.ReadU32(h.size))
        return false;
    if (h.size == 12) { // the old core header: 16-bit sizes, 3-byte palette entries
        std::uint16_t w = 0, ht = 0;
        in.ReadU16(w);
        in.ReadU16(ht);
        in.ReadU16(h.planes);
        in.ReadU16(h.bitCount);
        h.width = w;
        h.height = ht;
        return in.Ok();
    }
    if (h.size != 40 && h.size != 52 && h.size != 56 && h.size != 108 && h.size != 124)
        return false;
    std::uint32_t unused = 0;
    in.ReadI32(h.width);
    in.ReadI32(h.height);
    in.ReadU16(h.planes);
    in.ReadU16(h.bitCount);
    in.ReadU32(h.compression);
    in.ReadU32(unused); // image size
    in.ReadU32(unused); // x pixels per metre
    in.ReadU32(unused); // y pixels per metre
    in.ReadU32(h.colorsUsed);
    in.ReadU32(unused); // colours important
    if (h.size > 40) {
        for (auto& m : h.masks)
            in.ReadU32(m);
        // 52 is the 40-byte info header plus three 4-byte masks. A 108-byte header skips the other
        // 56 bytes, so the reader stands at the palette.
        in.Skip(h.size - 52);
    } else if (h.compression == kBiBitFields) {
        for (auto& m : h.masks) // the masks follow a plain info header
            in.ReadU32(m);
    }
    return in.Ok();
}

// One channel of a bit-field pixel, scaled to 8 bits.
int MaskChannel(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    // 64-bit: a mask may take all 32 bits, and scaling a wide channel overflows 32.
    const std::uint64_t v = (pixel & mask) >> std::countr_zero(mask);
    // The largest value the channel can hold. Mask 0x7C00 has 5 bits, so top is 31 and a stored 16
    // becomes (16 * 255 + 15) / 31 = 132. A mask with gaps can give a v above top, which the min
    // caps at 255.
    const std::uint64_t top = (std::uint64_t{1} << std::popcount(mask)) - 1;
    return static_cast<int>(std::min<std::uint64_t>((v * 255 + top / 2) / top, 255));
}

} // namespace

std::optional<QImage> ReadBmp(std::span<const std::uint8_t> bytes)
{
    std::size_t dibStart = 0;
    std::optional<std::size_t> pixelOffset;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        ByteReader file(bytes);
        std::uint32_t off = 0;
        // The offset of the pixel data is stored at byte 10 of the file header.
        file.Skip(10);
        if (!file.ReadU32(off))
            return std::nullopt;
        pixelOffset = off;
        dibStart = kFileHeaderSize;
    }
    ByteReader in(bytes.subspan(std::min(dibStart, bytes.size())));
    DibHeader h;
    if (!ReadHeader(in, h))
        return std::nullopt;

    const bool topDown = h.height < 0;
    const std::int64_t width = h.width;
    // Widened before negating, since the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(h.height) : h.height;
    // Both limits are needed: 16384 x 4096 is exactly the pixel limit and passes, while 16384 x
    // 16384 passes the side limit alone.
    if (width <= 0 || height <= 0 || width > kMaxBmpSide || height > kMaxBmpSide ||
        width * height > kMaxBmpPixels || h.planes != 1)
        return std::nullopt;
    const int bpp = h.bitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return std::nullopt;
    if (h.compression == kBiBitFields) {
        if (bpp != 16 && bpp != 32)
            return std::nullopt;
    } else if (h.compression != kBiRgb) {
        return std::nullopt;
    } else if (bpp == 16) {
        // Uncompressed 16-bit pixels have 5 bits per channel. Setting masks here lets them share
        // the bit-field path below.
        h.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (bpp == 32) {
        h.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }

    // The palette follows the header (and the masks).
    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0)); // indexes past the stored colours read as black
    if (bpp <= 8) {
        const std::uint32_t maxColours = 1u << bpp;
        // A count of 0 means the full table. A larger count than the depth allows is refused,
        // which keeps the writes inside the 256 entries.
        const std::uint32_t count = h.colorsUsed == 0 ? maxColours : h.colorsUsed;
        if (count > maxColours)
            return std::nullopt;
        const std::size_t entry = h.size == 12 ? 3 : 4;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t b = 0, g = 0, r = 0;
            in.ReadU8(b);
            in.ReadU8(g);
            in.ReadU8(r);
            if (entry == 4)
                in.Skip(1);
            palette[i] = qRgb(r, g, b);
        }
        if (!in.Ok())
            return std::nullopt;
    }

    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 15 bytes and take (120 + 31)
    // / 32 * 4 = 16.
    const std::size_t stride = static_cast<std::size_t>((width * bpp + 31) / 32 * 4);
    // A file states where its pixels start; in a packed DIB they follow the palette directly.
    const std::size_t start = pixelOffset ? *pixelOffset : dibStart + in.Offset();
    const std::size_t need = stride * static_cast<std::size_t>(height);
    // Compared by subtraction, so a huge start cannot wrap around. This is the one check that
    // keeps the row loop within the bytes.
    if (start > bytes.size() || bytes.size() - start < need)
        return std::nullopt;

    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    for (std::int64_t row = 0; row < height; ++row) {
        const std::uint8_t* src = bytes.data() + start + static_cast<std::size_t>(row) * stride;
        // A positive height means the bottom row is stored first, so row 0 lands on the last line.
        const int y = static_cast<int>(topDown ? row : height - 1 - row);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (std::int64_t x = 0; x < width; ++x) {
            switch (bpp) {
            case 1:
                // The leftmost pixel sits in the highest bit: x 0 shifts by 7 and x 7 by 0.
                dst[x] = palette[(src[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                dst[x] = palette[(src[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
                break;
            case 8:
                dst[x] = palette[src[x]];
                break;
            case 24:
                // The bytes are stored blue, green, red.
                dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                break;
            default: {
                const std::uint32_t p = bpp == 16 ? GetU16LE(src + 2 * x) : GetU32LE(src + 4 * x);
                dst[x] = qRgb(MaskChannel(p, h.masks[0]), MaskChannel(p, h.masks[1]),
                              MaskChannel(p, h.masks[2]));
            }
            }
        }
    }
    return image;
}

} // namespace plat
