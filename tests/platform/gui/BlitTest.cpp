#include "platform/gui/Blit.h"

#include <gtest/gtest.h>

#include "EachPixelIsa.h"
#include "GuiTestApp.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Dc.h"

namespace
{

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = 0;

// A 4 x 1 source: red, key, green, key.
plat::Bitmap KeyedSource(COLORREF key)
{
    plat::Bitmap b(4, 1, key);
    b.SetPixel(0, 0, kRed);
    b.SetPixel(2, 0, kGreen);
    return b;
}

// The copies' tests run over the pixel loops of every instruction set.
class BlitLoops : public plat_test::EachPixelIsa
{
};

} // namespace

INSTANTIATE_TEST_SUITE_P(EachIsa, BlitLoops, ::testing::ValuesIn(plat::SupportedPixelIsas()),
                         plat_test::PixelIsaName);

TEST_P(BlitLoops, KeyedCopyKeepsDestinationUnderKeyPixels)
{
    plat::Bitmap dst(6, 3, kBlue);
    plat::Dc d(dst);
    plat::Bitmap srcBitmap = KeyedSource(kMagenta);
    plat::Dc s(srcBitmap);
    TransparentBltDC(d, 1, 1, 4, 1, s, 0, 0, kMagenta);
    const COLORREF row[6] = {kBlue, kRed, kBlue, kGreen, kBlue, kBlue};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(row[x], dst.GetPixel(x, 1)) << x;
    EXPECT_EQ(kBlue, dst.GetPixel(1, 0));
    EXPECT_EQ(kMagenta, srcBitmap.GetPixel(1, 0)) << "the context copy leaves its source alone";
}

TEST_P(BlitLoops, KeyedCopyComparesTheKeyInTheImagesPixelOrder)
{
    // Cyan keys, yellow pixels: the two swap into each other when red and blue are exchanged.
    // The row is wide enough for whole vectors and a tail.
    constexpr COLORREF kCyan = RGB(0, 255, 255);
    constexpr COLORREF kYellow = RGB(255, 255, 0);
    constexpr int kWidth = 37;
    plat::Bitmap src(kWidth, 2, kCyan);
    for (int x = 0; x < kWidth; x += 3)
        src.SetPixel(x, 1, kYellow);
    plat::Bitmap dst(kWidth, 2, kBlue);
    plat::Dc d(dst);
    TransparentBltDC(d, 0, 0, kWidth, 2, src, 0, 0, kCyan);
    for (int x = 0; x < kWidth; ++x) {
        EXPECT_EQ(kBlue, dst.GetPixel(x, 0)) << x;
        EXPECT_EQ(x % 3 == 0 ? kYellow : kBlue, dst.GetPixel(x, 1)) << x;
    }
}

TEST_P(BlitLoops, KeyedCopyWithinOneContextReadsTheOriginalPixels)
{
    plat::Bitmap b = KeyedSource(kMagenta);
    plat::Dc d(b);
    TransparentBltDC(d, 1, 0, 3, 1, d, 0, 0, kMagenta);
    const COLORREF row[4] = {kRed, kRed, kGreen, kGreen};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(row[x], b.GetPixel(x, 0)) << x;
}

TEST_P(BlitLoops, KeyedBitmapCopyTurnsKeyPixelsOfTheBitmapBlack)
{
    plat::Bitmap dst(4, 1, kBlue);
    plat::Dc d(dst);
    plat::Bitmap bitmap = KeyedSource(kMagenta);
    TransparentBltBitmap(d, 0, 0, 4, 1, bitmap, kMagenta);
    EXPECT_EQ(kRed, dst.GetPixel(0, 0));
    EXPECT_EQ(kBlue, dst.GetPixel(1, 0));
    EXPECT_EQ(kBlack, bitmap.GetPixel(1, 0));
    EXPECT_EQ(kBlack, bitmap.GetPixel(3, 0));
    EXPECT_EQ(kGreen, bitmap.GetPixel(2, 0));

    // With black as key, as every caller uses it, a second copy looks the same.
    plat::Bitmap again(4, 1, kBlue);
    plat::Dc a(again);
    TransparentBltBitmap(a, 0, 0, 4, 1, bitmap, kBlack);
    EXPECT_EQ(kBlue, again.GetPixel(1, 0));
    EXPECT_EQ(kGreen, again.GetPixel(2, 0));
}

TEST_P(BlitLoops, MaskWhiteKeepsBlackCopiesReadAtTheSourceOffset)
{
    plat::Bitmap dst(3, 1, kBlue);
    plat::Dc d(dst);
    // Source and mask are 5 wide; the copy reads both from x = 2.
    plat::Bitmap src(5, 1, kRed);
    plat::Bitmap mask(5, 1, kWhite);
    mask.SetPixel(2, 0, kBlack);
    mask.SetPixel(4, 0, kBlack);
    plat::Dc s(src), m(mask);
    MaskedBltDC(d, 0, 0, 3, 1, s, m, 2, 0);
    EXPECT_EQ(kRed, dst.GetPixel(0, 0));
    EXPECT_EQ(kBlue, dst.GetPixel(1, 0));
    EXPECT_EQ(kRed, dst.GetPixel(2, 0));
}

TEST_P(BlitLoops, TilingIsAnchoredToTheContextOrigin)
{
    // An 8 x 1 tile whose pixel i has red = i: the colour tells which column shows.
    plat::Bitmap tile(8, 2, 0);
    for (int x = 0; x < 8; ++x) {
        tile.SetPixel(x, 0, RGB(x, 0, 0));
        tile.SetPixel(x, 1, RGB(x, 1, 0));
    }
    plat::Bitmap dst(40, 4, kBlue);
    plat::Dc d(dst);
    TileBitmap(d, RECT{13, 1, 30, 3}, tile, kWhite);
    EXPECT_EQ(RGB(5, 1, 0), dst.GetPixel(13, 1)) << "x = 13 starts with column 5, y = 1 row 1";
    EXPECT_EQ(RGB(0, 1, 0), dst.GetPixel(16, 1));
    EXPECT_EQ(RGB(5, 0, 0), dst.GetPixel(29, 2));
    EXPECT_EQ(kBlue, dst.GetPixel(30, 1));
    EXPECT_EQ(kBlue, dst.GetPixel(12, 1));

    // A moved origin moves the anchor with it; negative logical points wrap the right way.
    d.SetViewportOrg(3, 0);
    TileBitmap(d, RECT{-3, 0, 2, 1}, tile, kWhite);
    EXPECT_EQ(RGB(5, 0, 0), dst.GetPixel(0, 0));
    EXPECT_EQ(RGB(0, 0, 0), dst.GetPixel(3, 0));

    // Without a bitmap the colour fills.
    TileBitmap(d, RECT{0, 3, 2, 4}, plat::Bitmap(), kGreen);
    EXPECT_EQ(kGreen, dst.GetPixel(3, 3));
}

// Every pixel of areas wider and taller than several tiles, narrower than one, and at origins on
// either side, against the tile's own pixel at the anchored place.
TEST_P(BlitLoops, TilingMatchesTheTileAtEveryPixel)
{
    plat::Bitmap tile(5, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            tile.SetPixel(x, y, RGB(x, y, 7));
    const auto mod = [](int v, int m) { return ((v % m) + m) % m; };
    struct Case {
        RECT area;
        POINT origin;
    };
    for (const Case& c :
         {Case{{0, 0, 64, 20}, {0, 0}}, Case{{7, 2, 61, 19}, {3, 1}}, Case{{-4, -2, 9, 11}, {6, 5}},
          Case{{20, 4, 23, 16}, {-2, -7}}, Case{{1, 1, 2, 2}, {0, 0}}}) {
        plat::Bitmap dst(70, 24, kBlue);
        plat::Dc d(dst);
        d.SetViewportOrg(c.origin.x, c.origin.y);
        TileBitmap(d, c.area, tile, kWhite);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 70; ++x) {
                const int lx = x - c.origin.x, ly = y - c.origin.y;
                const bool inside = lx >= c.area.left && lx < c.area.right && ly >= c.area.top &&
                                    ly < c.area.bottom;
                const COLORREF want = inside ? tile.GetPixel(mod(lx, 5), mod(ly, 3)) : kBlue;
                ASSERT_EQ(want, dst.GetPixel(x, y))
                    << x << "," << y << " in case at " << c.area.left << "," << c.area.top;
            }
        }
    }
}

TEST_P(BlitLoops, HorizontalLineExcludesItsEndPoint)
{
    plat::Bitmap dst(10, 2, kWhite);
    plat::Dc d(dst);
    DrawHLine(d, kRed, 2, 6, 1);
    DrawHLine(d, kBlue, 6, 2, 0);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(x >= 2 && x < 6 ? kRed : kWhite, dst.GetPixel(x, 1)) << x;
        EXPECT_EQ(x > 2 && x <= 6 ? kBlue : kWhite, dst.GetPixel(x, 0)) << x;
    }
}

TEST_P(BlitLoops, CopiesClipToBothImagesAndToTheClipRectangle)
{
    plat::Bitmap dst(4, 4, kWhite);
    plat::Dc d(dst);
    plat::Bitmap src(3, 3, kRed);
    d.SetClipRect(RECT{0, 0, 2, 4});
    d.BitBlt(-1, 1, 10, 10, src, 0, 0);
    EXPECT_EQ(kRed, dst.GetPixel(0, 1));
    EXPECT_EQ(kRed, dst.GetPixel(1, 3));
    EXPECT_EQ(kWhite, dst.GetPixel(2, 1)) << "outside the clip";
    EXPECT_EQ(kWhite, dst.GetPixel(0, 0));
    d.ResetClip();
    d.BitBlt(2, 0, 5, 1, src, 2, 0); // only one source column is there
    EXPECT_EQ(kRed, dst.GetPixel(2, 0));
    EXPECT_EQ(kWhite, dst.GetPixel(3, 0));
}

TEST(Blit, DpiScalingTruncates)
{
    EXPECT_EQ(125, plat::ScaleForDpi(100, 120));
    EXPECT_EQ(100, plat::ScaleForDpi(100, 96));
    EXPECT_EQ(1, plat::ScaleForDpi(1, 120));
    EXPECT_EQ(-1, plat::ScaleForDpi(-1, 120));
}
