/*
 * Draws pictures and text into small bitmaps in memory and checks the result by reading pixels
 * back, so no window is needed. The picture tests encode a tiny image as PNG bytes and load it
 * through PngImage, which covers decoding as well as drawing. Text is checked by its cell's
 * background, by its measured extent, or by the box around its ink, since the exact glyph shapes
 * depend on the font.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "GuiTestApp.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Font.h"
#include "platform/gui/PngImage.h"

namespace
{

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The buffer writes into the byte array, which is then copied out, so the result doesn't depend on
// either local.
std::vector<std::uint8_t> Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Red opaque on the left, fully transparent on the right, half transparent red below.
plat::PngImage AlphaPng()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    // Green under zero alpha: were the alpha ignored, green would show up in the result.
    image.setPixel(1, 0, qRgba(0, 255, 0, 0));
    image.setPixel(0, 1, qRgba(255, 0, 0, 128));
    image.setPixel(1, 1, qRgba(255, 0, 0, 128));
    plat::PngImage png;
    EXPECT_TRUE(png.LoadBytes(Png(image)));
    return png;
}

// The bounding box of every pixel that is not the background colour.
RECT InkBox(const plat::Bitmap& b, COLORREF background)
{
    // Starts inside out, so the first ink pixel sets all four sides. Right and bottom are one past
    // the last ink pixel. With no ink the box stays inverted.
    RECT box{b.Width(), b.Height(), 0, 0};
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

bool Inside(const RECT& inner, const RECT& outer)
{
    // Without the empty test, a blank drawing could pass: its inverted box may meet the four
    // comparisons.
    return !inner.IsEmpty() && inner.left >= outer.left && inner.top >= outer.top &&
           inner.right <= outer.right && inner.bottom <= outer.bottom;
}

} // namespace

TEST(PngImage, DrawsStretchedWithAlphaInsideTheClip)
{
    plat_test::GuiApp();
    const plat::PngImage png = AlphaPng();
    ASSERT_EQ(2, png.Width());
    plat::Bitmap dst(20, 10, kBlue);
    plat::Dc dc(dst);
    // Stretching 2x2 to 20x10 makes each source pixel 10 wide and 5 high. So (2, 2) shows the
    // opaque pixel, (12, 2) the transparent one and (2, 7) a half transparent one; the clip cuts
    // the right column at x = 15.
    png.Draw(dc, RECT{0, 0, 20, 10}, RECT{0, 0, 15, 10}, false);
    EXPECT_EQ(kRed, dst.GetPixel(2, 2));
    EXPECT_EQ(kBlue, dst.GetPixel(12, 2)) << "transparent pixel keeps the destination";
    const COLORREF half = dst.GetPixel(2, 7);
    // Alpha 128 of 255 over blue leaves red 255 * 128 / 255 = 128 and blue 255 * 127 / 255 = 127.
    // The margin of 2 allows for rounding.
    EXPECT_NEAR(128, GetRValue(half), 2);
    EXPECT_NEAR(127, GetBValue(half), 2);
    EXPECT_EQ(kBlue, dst.GetPixel(17, 7)) << "outside the clip";
    EXPECT_NE(kBlue, dst.GetPixel(12, 7));
    EXPECT_FALSE(dc.GetClipRect().has_value()) << "the caller's clip comes back";
}

TEST(PngImage, ToBitmapPutsTransparencyOnTheBackground)
{
    plat_test::GuiApp();
    const plat::Bitmap b = AlphaPng().ToBitmap(RGB(255, 255, 255));
    EXPECT_EQ(kRed, b.GetPixel(0, 0));
    EXPECT_EQ(RGB(255, 255, 255), b.GetPixel(1, 0));

    plat::PngImage broken;
    // Starts like a PNG but stops before any image data, so loading must fail. The object stays
    // usable: it gives a null bitmap and draws nothing.
    const std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0};
    EXPECT_FALSE(broken.LoadBytes(junk));
    EXPECT_TRUE(broken.ToBitmap().IsNull());
    plat::Bitmap untouched(4, 4, kBlue);
    plat::Dc dc(untouched);
    broken.Draw(dc, 0, 0, 4, 4);
    EXPECT_EQ(kBlue, untouched.GetPixel(1, 1));
}

// The seat plates' side texts: a 24-px plate at the left edge with text turned by 2700 (reading
// downwards) and one at the right edge turned by 900 (reading upwards), each centred on the
// plate's point 115 px above its bottom, as the plates place them.
TEST(Dc, RotatedTextLandsInsideTheSidePlates)
{
    plat_test::GuiApp();
    const int w = 300, h = 300;
    // With h = 300 the plates run from 15 to 245, so the point 115 above the bottom is y = 130,
    // their exact middle.
    const RECT left{0, h / 2 - 135, 24, h / 2 + 95};
    const RECT right{w - 24, h / 2 - 135, w, h / 2 + 95};
    struct Case {
        const char* name;
        int escapement;
        RECT plate;
    };
    for (const Case& c : {Case{"left", 2700, left}, Case{"right", 900, right}}) {
        SCOPED_TRACE(c.name);
        plat::LogFont desc = plat::DefaultGuiFont();
        desc.height = -16;
        desc.escapement = c.escapement;
        const plat::Font font(desc);
        plat::Bitmap b(w, h, 0);
        plat::Dc dc(b);
        dc.SelectFont(&font);
        dc.SetBkMode(plat::BkMode::Transparent);
        dc.SetTextColor(RGB(255, 255, 255));
        const char* name = "玩家甲乙";
        const SIZE ext = dc.GetTextExtent(name);
        ASSERT_GT(ext.cx, ext.cy) << "extent is measured unrotated";
        const int centre = c.plate.bottom - 115;
        // Turned by 2700, the line's height extends left of the start point and the text runs down
        // from it; turned by 900, it extends right and the text runs up. For an extent of 64 by 16
        // the left text starts at (20, 98) and fills x 4 to 20, y 98 to 162. The right one starts
        // at (280, 162) and fills x 280 to 296.
        if (c.escapement == 2700)
            dc.TextOut((24 + ext.cy) / 2, centre - ext.cx / 2, name);
        else
            dc.TextOut(w - (24 + ext.cy) / 2, centre + ext.cx / 2, name);
        const RECT ink = InkBox(b, 0);
        // One pixel of slack at each end of the text, but none across the plate.
        const RECT expected{c.plate.left, centre - ext.cx / 2 - 1, c.plate.right,
                            centre + ext.cx / 2 + 1};
        EXPECT_TRUE(Inside(ink, expected))
            << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;
        // Text drawn without the turn would be only about one line high, and so fail here.
        EXPECT_GT(ink.Height(), ext.cx / 2) << "the text runs along the plate";
    }
}

TEST(Dc, TextOutHonoursTheBackgroundModeAndDrawTextMeasures)
{
    plat_test::GuiApp();
    const plat::Font font(plat::DefaultGuiFont());
    plat::Bitmap b(100, 30, kBlue);
    plat::Dc dc(b);
    dc.SelectFont(&font);
    dc.SetBkColor(kRed);
    // No background mode was set, so this relies on a new Dc being opaque.
    dc.TextOut(10, 5, "ab");
    const SIZE ext = dc.GetTextExtent("ab");
    EXPECT_EQ(kRed, b.GetPixel(10, 5)) << "opaque mode fills the cell";
    EXPECT_EQ(kBlue, b.GetPixel(10 + ext.cx + 1, 5));

    // The height starts at 0 because DT_CALCRECT only measures: it returns the line height and
    // writes the width to r.right.
    RECT r{0, 0, 100, 0};
    const int height = dc.DrawText("中文 text", r, plat::DT_CALCRECT | plat::DT_SINGLELINE);
    EXPECT_EQ(ext.cy, height);
    EXPECT_EQ(dc.GetTextExtent("中文 text").cx, r.right);
}
