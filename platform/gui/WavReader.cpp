/*
 * Decodes a WAV file held in memory into interleaved signed 16-bit samples. One pass over the
 * chunks collects the format fields and the first data chunk, then the combination is checked as a
 * whole and the samples are converted. The pass ends at the data chunk, so the format chunk has to
 * come before it.
 */
#include "platform/gui/WavReader.h"

#include <algorithm>
#include <cstring>

#include "platform/core/ByteIo.h"

namespace plat
{
namespace
{

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// False when fewer than four bytes remain at the position, so short or empty input fails the first
// test in ReadWav.
bool IsTag(std::span<const std::uint8_t> bytes, std::size_t at, const char (&tag)[5])
{
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

} // namespace

std::optional<PcmSound> ReadWav(std::span<const std::uint8_t> bytes)
{
    if (!IsTag(bytes, 0, "RIFF") || !IsTag(bytes, 8, "WAVE"))
        return std::nullopt;
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    std::span<const std::uint8_t> data;
    bool haveData = false;

    std::size_t at = 12;
    while (at + 8 <= bytes.size() && !haveData) {
        const std::uint32_t size = GetU32LE(bytes.data() + at + 4);
        const std::size_t body = at + 8;
        // The loop condition keeps body within the input, so the subtraction cannot wrap. A chunk
        // claiming 1000 bytes with 600 left gives 600.
        const std::size_t avail = std::min<std::size_t>(size, bytes.size() - body);
        if (IsTag(bytes, at, "fmt ")) {
            ByteReader fmt(bytes.subspan(body, avail));
            std::uint32_t byteRate = 0;
            std::uint16_t align = 0;
            fmt.ReadU16(format);
            fmt.ReadU16(channels);
            fmt.ReadU32(rate);
            // Byte rate and alignment are read to reach the bit depth behind them; their values
            // are not checked.
            fmt.ReadU32(byteRate);
            fmt.ReadU16(align);
            fmt.ReadU16(bits);
            if (!fmt.Ok())
                return std::nullopt;
            if (format == kFormatExtensible) {
                std::uint16_t extra = 0, valid = 0, sub = 0;
                std::uint32_t mask = 0;
                fmt.ReadU16(extra);
                fmt.ReadU16(valid);
                fmt.ReadU32(mask);
                fmt.ReadU16(sub); // first two bytes of the sub-format GUID: the format code
                if (!fmt.Ok())
                    return std::nullopt;
                format = sub;
            }
            haveFormat = true;
        } else if (IsTag(bytes, at, "data")) {
            data = bytes.subspan(body, avail);
            haveData = true;
        }
        // Chunks are padded to an even size.
        const std::size_t next = body + static_cast<std::size_t>(size) + (size & 1);
        // Guards against a sum that wraps where size_t has 32 bits, which would send the walk
        // backwards. Normally a 5-byte chunk at 12 has its body at 20 and its successor at 26.
        if (next <= at)
            break;
        at = next;
    }
    if (!haveFormat || !haveData || format != kFormatPcm || (channels != 1 && channels != 2) ||
        (bits != 8 && bits != 16) || rate < 1000 || rate > 192000)
        return std::nullopt;

    PcmSound sound;
    sound.rate = rate;
    sound.channels = channels;
    const std::size_t bytesPerSample = bits / 8;
    std::size_t count = data.size() / bytesPerSample;
    // Drops an incomplete last frame: 7 stereo samples become 6.
    count -= count % channels;
    count = std::min<std::size_t>(count, std::size_t{kMaxSoundSeconds} * rate * channels);
    sound.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Silence at 128 becomes 0, while 0 becomes -32768 and 255 becomes 32512.
        if (bits == 8) // 8-bit PCM is unsigned around 128
            sound.samples[i] = static_cast<std::int16_t>((data[i] - 128) << 8);
        else
            sound.samples[i] = static_cast<std::int16_t>(GetU16LE(data.data() + 2 * i));
    }
    return sound;
}

} // namespace plat
