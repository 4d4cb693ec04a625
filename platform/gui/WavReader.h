#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plat
{

// PCM sound as the player plays it: interleaved signed 16-bit samples.
struct PcmSound {
    unsigned rate = 0;     // frames per second
    unsigned channels = 0; // 1 or 2
    std::vector<std::int16_t> samples;
};

// Longest sound this layer plays; longer data is cut.
inline constexpr unsigned kMaxSoundSeconds = 120;

// Reads a RIFF WAVE file of PCM (format 1, or WAVE_FORMAT_EXTENSIBLE with PCM), 8 or 16 bits,
// mono or stereo, 1000..192000 Hz. Unknown chunks are skipped; a data chunk that claims more
// than the file holds is cut to what is there. Nothing for anything else.
std::optional<PcmSound> ReadWav(std::span<const std::uint8_t> bytes);

} // namespace plat
