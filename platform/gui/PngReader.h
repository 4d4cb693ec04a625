#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <QImage>

namespace plat
{

// Decodes a PNG with libpng into Format_ARGB32 (straight alpha): every colour type and depth,
// palette transparency and 16-bit channels included. Nothing when the bytes are not a whole,
// valid PNG or its size passes the BMP limits (kMaxBmpSide, kMaxBmpPixels).
std::optional<QImage> ReadPng(std::span<const std::uint8_t> bytes);

} // namespace plat
