/*
 * Checks the BMP reader against two kinds of input: files that Qt writes, and DIBs put together
 * byte by byte for layouts that need exact control, such as top-down rows, bit masks and wrong
 * palette counts. The hand-made ones start from InfoHeader, then append masks or palette, then
 * padded pixel rows, in the order the format stores them. Results are compared pixel by pixel with
 * known colours, and refused input must give an empty optional. Two further tests go through the
 * bitmap loaders, for encoded bytes, a missing file and the program's own resources.
 */
#include "platform/gui/BmpReader.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "FixtureBytes.h"
#include "GuiTestApp.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Resources.h"

namespace
{

std::vector<std::uint8_t> SaveWithQt(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// A 3 x 2 picture with distinct colours, the reference every depth is compared against.
QImage Reference()
{
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb colours[6] = {qRgb(255, 0, 0),     qRgb(0, 255, 0), qRgb(0, 0, 255),
                             qRgb(255, 255, 255), qRgb(0, 0, 0),   qRgb(255, 0, 255)};
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, colours[i]);
    return image;
}

void ExpectSame(const QImage& expected, const QImage& actual)
{
    // A size mismatch ends this helper here, before pixels outside the smaller image are read.
    ASSERT_EQ(expected.size(), actual.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            EXPECT_EQ(expected.pixel(x, y) | 0xFF000000u, actual.pixel(x, y)) << x << "," << y;
}

using plat_test::Put16;
using plat_test::Put32;

// Builds a 40-byte BITMAPINFOHEADER with no file header in front. A negative height survives the
// cast as two's complement and marks top-down rows. The compression field starts at byte 16 (4 + 4
// + 4 + 2 + 2), which is why tests patch v[16] to change it.
std::vector<std::uint8_t> InfoHeader(std::int32_t w, std::int32_t h, std::uint16_t bpp,
                                     std::uint32_t colours)
{
    std::vector<std::uint8_t> v;
    Put32(v, 40);
    Put32(v, static_cast<std::uint32_t>(w));
    Put32(v, static_cast<std::uint32_t>(h));
    Put16(v, 1);
    Put16(v, bpp);
    // In order: compression, image size, the two resolutions, colours used, important colours.
    for (std::uint32_t x : {0u, 0u, 0u, 0u, colours, 0u})
        Put32(v, x);
    return v;
}

} // namespace

TEST(BmpReader, ReadsWhatQtWritesAtEveryDepth)
{
    plat_test::GuiApp();
    const QImage ref = Reference();
    struct Case {
        const char* name;
        QImage image;
    };
    // Threshold dithering maps each pixel on its own, without spreading error to its neighbours.
    const QImage mono = ref.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    const Case cases[] = {
        {"1 bit", mono},
        {"8 bit", ref.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)},
        {"24 bit", ref.convertToFormat(QImage::Format_RGB888)},
        {"32 bit", ref},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = SaveWithQt(c.image, "BMP");
        const auto read = plat::ReadBmp(bytes);
        ASSERT_TRUE(read.has_value());
        // Compared with the converted image, not with ref, because one bit per pixel has already
        // lost the colours.
        ExpectSame(c.image.convertToFormat(QImage::Format_RGB32), *read);
    }
}

TEST(BmpReader, ReadsFourBitPackedDibTopDown)
{
    // A resource-style DIB (no file header), 4 bits, top-down, 3 x 2, two palette colours.
    std::vector<std::uint8_t> dib = InfoHeader(3, -2, 4, 2);
    Put32(dib, 0x000000FF); // index 0: blue (entries are B, G, R, 0)
    Put32(dib, 0x0000FF00); // index 1: green
    // Three 4-bit pixels fill a byte and a half, and rows are padded to 4 bytes. 0x01 0x00 reads
    // as indices 0, 1, 0 and 0x10 0x00 as 1, 0, 0.
    for (std::uint8_t row : {0x01, 0x10}) {
        dib.push_back(row);
        dib.push_back(0x00);
        dib.push_back(0);
        dib.push_back(0);
    }
    const auto read = plat::ReadBmp(dib);
    ASSERT_TRUE(read.has_value());
    const QRgb blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
    EXPECT_EQ(blue, read->pixel(0, 0));
    EXPECT_EQ(green, read->pixel(1, 0));
    EXPECT_EQ(blue, read->pixel(2, 0));
    EXPECT_EQ(green, read->pixel(0, 1));
    EXPECT_EQ(blue, read->pixel(1, 1));
}

TEST(BmpReader, RefusesBrokenInput)
{
    const std::vector<std::uint8_t> whole = [] {
        std::vector<std::uint8_t> d = InfoHeader(2, 2, 24, 0);
        // Two 3-byte pixels make 6 bytes, padded to 8, so two rows need 16.
        d.resize(d.size() + 16, 0x7F);
        return d;
    }();
    // The intact image has to load first; otherwise the refusal of its shortened copy would prove
    // nothing.
    ASSERT_TRUE(plat::ReadBmp(whole).has_value());

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"short pixels", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1)},
        {"zero width", InfoHeader(0, 2, 24, 0)},
        {"huge", InfoHeader(100000, 100000, 24, 0)},
        {"bad depth", InfoHeader(2, 2, 7, 0)},
        {"palette too big", InfoHeader(2, 2, 1, 3)},
        {"file header only", {'B', 'M', 0, 0}},
    };
    std::vector<std::uint8_t> rle = InfoHeader(2, 2, 8, 0);
    rle[16] = 1; // BI_RLE8
    cases.push_back({"rle", rle});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(plat::ReadBmp(c.bytes).has_value());
    }
}

TEST(Bitmap, LoadsBmpAndPngBytesAndGivesNullOtherwise)
{
    plat_test::GuiApp();
    const QImage ref = Reference();
    for (const char* format : {"BMP", "PNG"}) {
        SCOPED_TRACE(format);
        const plat::Bitmap b = plat::LoadBitmapBytes(SaveWithQt(ref, format));
        ASSERT_FALSE(b.IsNull());
        EXPECT_EQ(RGB(255, 0, 255), b.GetPixel(2, 1));
        // The picture is 3 wide, so x = 3 is the first column outside it.
        EXPECT_EQ(CLR_INVALID, b.GetPixel(3, 0));
    }
    const std::vector<std::uint8_t> junk = {1, 2, 3};
    EXPECT_TRUE(plat::LoadBitmapBytes(junk).IsNull());
    EXPECT_TRUE(plat::LoadBitmapFile("/nonexistent/x.bmp").IsNull());
}

TEST(BmpReader, ReadsSixteenBitPixelsPlainAndWithBitFields)
{
    // 5-5-5 without masks, then 5-6-5 through BI_BITFIELDS: pure red and pure green, 2 x 1.
    std::vector<std::uint8_t> plain = InfoHeader(2, 1, 16, 0);
    // Red takes bits 10 to 14 and green bits 5 to 9. Two 2-byte pixels fill the 4-byte row without
    // padding.
    Put16(plain, 0x7C00);
    Put16(plain, 0x03E0);
    std::vector<std::uint8_t> fields = InfoHeader(2, 1, 16, 0);
    fields[16] = 3; // BI_BITFIELDS
    // The three masks, red, green and blue, stand between the header and the pixels.
    Put32(fields, 0xF800);
    Put32(fields, 0x07E0);
    Put32(fields, 0x001F);
    Put16(fields, 0xF800);
    Put16(fields, 0x07E0);
    for (const auto* dib : {&plain, &fields}) {
        const auto read = plat::ReadBmp(*dib);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(qRgb(255, 0, 0), read->pixel(0, 0));
        EXPECT_EQ(qRgb(0, 255, 0), read->pixel(1, 0));
    }

    // Masks from outside may be as wide as the pixel or not contiguous: read, never overflowed.
    std::vector<std::uint8_t> wide = InfoHeader(2, 1, 32, 0);
    wide[16] = 3;
    // Red covers all 32 bits, green has gaps and blue is empty, so its channel stays 0.
    Put32(wide, 0xFFFFFFFF);
    Put32(wide, 0xF0F0F0F0);
    Put32(wide, 0);
    Put32(wide, 0xFFFFFFFF);
    Put32(wide, 0x0F0F0F0F);
    const auto read = plat::ReadBmp(wide);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(qRgb(255, 255, 0), read->pixel(0, 0));
    // 0x0F0F0F0F is 15/255 of the full red mask, giving 15, and shares no bit with the green mask.
    EXPECT_EQ(qRgb(15, 0, 0), read->pixel(1, 0));
}

TEST(BmpReader, RefusesAPaletteLargerThanTheDepthAllowsEvenWithItsBytesPresent)
{
    // 8 bits announce 300 colours and bring all of them, then the pixels: only the count is wrong.
    std::vector<std::uint8_t> dib = InfoHeader(2, 2, 8, 300);
    for (std::uint32_t i = 0; i < 300; ++i)
        Put32(dib, i * 0x010101u);
    // Each row is two indices and two padding bytes.
    dib.insert(dib.end(), {255, 255, 0, 0, 255, 255, 0, 0});
    EXPECT_FALSE(plat::ReadBmp(dib).has_value());

    // The same file with 256 colours is read, index 255 from the last entry.
    std::vector<std::uint8_t> fits = InfoHeader(2, 2, 8, 256);
    // Entry i is the grey (i, i, i), so index 255 must come out white.
    for (std::uint32_t i = 0; i < 256; ++i)
        Put32(fits, i * 0x010101u);
    fits.insert(fits.end(), {255, 255, 0, 0, 255, 255, 0, 0});
    const auto read = plat::ReadBmp(fits);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(qRgb(255, 255, 255), read->pixel(1, 1));
}

TEST(BmpReader, ScalesFiveAndSixBitChannelsToTheNearestEightBitValue)
{
    // Expected values from python3: round(v * 255 / 31) and round(v * 255 / 63).
    struct Case {
        std::uint16_t v;
        int expected;
    };
    // Value 3 tells rounding from bit tricks: 3 * 255 / 31 is 24.7, so 25, while shifting left by
    // three gives 24.
    const Case five[] = {{1, 8}, {3, 25}, {15, 123}, {16, 132}, {30, 247}};
    // Value 11 does the same for six bits: 44.5 rounds to 45, while a shift by two gives 44.
    const Case six[] = {{1, 4}, {11, 45}, {31, 125}, {32, 130}, {62, 251}};
    // One row of 5-5-5 pixels (the value in red and blue) and one of 5-6-5 (the value in green).
    std::vector<std::uint8_t> plain = InfoHeader(5, 1, 16, 0);
    for (const Case& c : five)
        Put16(plain, static_cast<std::uint16_t>(c.v << 10 | c.v));
    // Five 2-byte pixels make 10 bytes; this pads the row to 12.
    Put16(plain, 0);
    std::vector<std::uint8_t> fields = InfoHeader(5, 1, 16, 0);
    fields[16] = 3; // BI_BITFIELDS
    for (std::uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu})
        Put32(fields, mask);
    for (const Case& c : six)
        Put16(fields, static_cast<std::uint16_t>(c.v << 5));
    Put16(fields, 0);
    const auto rgb555 = plat::ReadBmp(plain), rgb565 = plat::ReadBmp(fields);
    ASSERT_TRUE(rgb555.has_value());
    ASSERT_TRUE(rgb565.has_value());
    for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(qRgb(five[x].expected, 0, five[x].expected), rgb555->pixel(x, 0));
        EXPECT_EQ(qRgb(0, six[x].expected, 0), rgb565->pixel(x, 0));
    }
}

TEST(Bitmap, ProgramResourcesHaveTheSizesTheTableDrawsThemAt)
{
    plat_test::GuiApp();
    struct Case {
        int id, w, h;
    };
    // Each entry is a resource id followed by the width and height expected of it.
    const Case cases[] = {{160, 130, 23}, {267, 10, 15}, {268, 20, 15}, {269, 20, 15},
                          {274, 71, 96},  {275, 71, 96}, {276, 71, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const plat::Bitmap b = plat::LoadResourceBitmap(c.id);
        ASSERT_FALSE(b.IsNull());
        EXPECT_EQ(c.w, b.Width());
        EXPECT_EQ(c.h, b.Height());
    }
    EXPECT_EQ(RGB(0, 255, 0), plat::LoadResourceBitmap(160).GetPixel(0, 0)) << "the clock's key";
    // An id with no bitmap gives a null one.
    EXPECT_TRUE(plat::LoadResourceBitmap(1).IsNull());
    // Icons are only checked for having bytes; they are not decoded here.
    for (int id = 260; id <= 265; ++id)
        EXPECT_FALSE(plat::ReadResource(plat::ResourceKind::Icon, id).empty()) << id;
}
