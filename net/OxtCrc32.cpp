#include "net/OxtCrc32.h"

#include <isa-l/crc.h>
#include <zlib.h>

void COxtCrc32::BuildTable(std::span<std::uint32_t, 256> table)
{
    const z_crc_t* zlibTable = get_crc_table();
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint32_t>(zlibTable[i]);
}

std::uint32_t COxtCrc32::Reflect(std::uint32_t value, int bits)
{
    std::uint32_t out = 0;
    // Each bit leaves value at its low end and pushes the earlier ones up in out, so 0b0011 over 4
    // bits becomes 0b1100.
    for (int i = 0; i < bits; ++i, value >>= 1)
        out = (out << 1) | (value & 1);
    return out;
}

void COxtCrc32::Update(std::span<const std::uint8_t> data, std::uint32_t& crc)
{
    // The library complements on the way in and out, as zlib does; undo both to keep the bare
    // register.
    crc = ~crc32_gzip_refl(~crc, data.data(), data.size());
}

std::uint32_t COxtCrc32::Compute(std::span<const std::uint8_t> data)
{
    if (data.empty())
        return 0;
    return crc32_gzip_refl(0, data.data(), data.size());
}
