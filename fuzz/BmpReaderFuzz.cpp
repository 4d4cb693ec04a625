// BMP files and packed DIBs from skins, resources and the card library.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gui/BmpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto image = plat::ReadBmp(std::span<const std::uint8_t>(data, size));
    if (image && (image->width() <= 0 || image->height() <= 0))
        __builtin_trap();
    return 0;
}
