#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <QImage>

namespace plat
{

// Largest side and pixel count a BMP may declare; anything bigger is refused before allocating.
inline constexpr int kMaxBmpSide = 16384;
inline constexpr std::int64_t kMaxBmpPixels = 1 << 26;

// Decodes a BMP: a file (starting "BM") or a packed DIB as resources hold it (starting with the
// info header). Reads 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed or with bit fields,
// bottom-up or top-down, with the core, info, V4 and V5 headers. The result is Format_RGB32;
// nothing when the bytes are short, inconsistent or of a kind not read here (RLE).
std::optional<QImage> ReadBmp(std::span<const std::uint8_t> bytes);

} // namespace plat
