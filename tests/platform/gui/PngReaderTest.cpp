/*
 * Builds tiny PNG files in memory and checks what plat::ReadPng makes of them. MakePng writes the
 * signature and passes IHDR, the extra chunks, IDAT and IEND to Chunk, which frames them with
 * length and CRC. The first test compares two neighbouring pixels per colour type with the
 * expected ARGB values. The second damages or misdescribes a good file and expects no image.
 */
#include "platform/gui/PngReader.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "FixtureBytes.h"

namespace
{

using plat_test::Put32BE;

void Chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data)
{
    Put32BE(png, static_cast<std::uint32_t>(data.size()));
    // The CRC covers type and data but not the length, so its start is taken after the length is
    // written. It is an index because the inserts may move the vector's memory.
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32BE(png, static_cast<std::uint32_t>(crc32(0, png.data() + start, png.size() - start)));
}

// A small non-interlaced PNG: rows are given unfiltered (filter byte 0 is added), compressed
// with zlib; extra chunks (PLTE, tRNS) go before the data.
std::vector<std::uint8_t>
MakePng(int w, int h, int depth, int colourType, const std::vector<std::vector<std::uint8_t>>& rows,
        const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& extra = {})
{
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    std::vector<std::uint8_t> ihdr;
    Put32BE(ihdr, static_cast<std::uint32_t>(w));
    Put32BE(ihdr, static_cast<std::uint32_t>(h));
    ihdr.insert(ihdr.end(),
                {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colourType), 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    for (const auto& [type, data] : extra)
        Chunk(png, type.c_str(), data);
    std::vector<std::uint8_t> raw;
    for (const auto& row : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    // compress reads the room from size and writes back the length used, so the buffer starts at
    // zlib's worst case and is then cut to fit.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    return png;
}

} // namespace

TEST(PngReader, ExpandsEveryColourTypeToStraightArgb)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> png;
        QRgb first, second;
    };
    // A 16-bit sample of 0x8000 is expected as 128. tRNS lists one alpha, so palette index 1 stays
    // opaque. In 0x80 the top bit is the left pixel: 1 gives white, 0 gives black.
    const Case cases[] = {
        {"rgba 8", MakePng(2, 1, 8, 6, {{255, 0, 0, 255, 0, 0, 255, 64}}), qRgba(255, 0, 0, 255),
         qRgba(0, 0, 255, 64)},
        {"rgb 16", MakePng(2, 1, 16, 2, {{0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0, 0x80, 0, 0x80, 0}}),
         qRgba(255, 0, 0, 255), qRgba(128, 128, 128, 255)},
        {"grey alpha", MakePng(2, 1, 8, 4, {{200, 255, 10, 0}}), qRgba(200, 200, 200, 255),
         qRgba(10, 10, 10, 0)},
        {"palette with transparency",
         MakePng(2, 1, 8, 3, {{0, 1}}, {{"PLTE", {0, 255, 0, 9, 8, 7}}, {"tRNS", {0}}}),
         qRgba(0, 255, 0, 0), qRgba(9, 8, 7, 255)},
        {"grey 1 bit", MakePng(2, 1, 1, 0, {{0x80}}), qRgba(255, 255, 255, 255),
         qRgba(0, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = plat::ReadPng(c.png);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(QImage::Format_ARGB32, image->format());
        EXPECT_EQ(c.first, image->pixel(0, 0));
        EXPECT_EQ(c.second, image->pixel(1, 0));
    }
}

TEST(PngReader, RefusesDamagedFiles)
{
    const auto good = MakePng(2, 2, 8, 2, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
    // The undamaged file must load first, or the refusals below would prove nothing.
    ASSERT_TRUE(plat::ReadPng(good).has_value());
    auto badCrc = good;
    badCrc[30] ^= 0xFF; // inside IHDR's data
    auto cut = good;
    // IEND takes 12 bytes, so the cut also removes IDAT's CRC and the last 4 bytes of its data.
    cut.resize(cut.size() - 20); // the data chunk is cut off
    const auto shortRows = MakePng(2, 2, 8, 2, {{1, 2, 3, 4, 5, 6}});
    // The header promises 300000 bytes of pixels, while the data holds just one filter byte.
    const auto huge = MakePng(100000, 1, 8, 2, {{}});
    const std::vector<std::uint8_t>* bad[] = {&badCrc, &cut, &shortRows, &huge};
    for (const auto* bytes : bad)
        EXPECT_FALSE(plat::ReadPng(*bytes).has_value());
}
