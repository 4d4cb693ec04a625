// WAV files from the hall's shared sound folders and our resources.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gui/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto sound = plat::ReadWav(std::span<const std::uint8_t>(data, size));
    if (sound && sound->samples.size() % sound->channels != 0)
        __builtin_trap();
    return 0;
}
