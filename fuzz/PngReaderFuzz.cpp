// PNG images of skins and the card library, decoded by libpng.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gui/PngReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto image = plat::ReadPng(std::span<const std::uint8_t>(data, size));
    if (image && image->format() != QImage::Format_ARGB32)
        __builtin_trap();
    return 0;
}
