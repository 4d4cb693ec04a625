/*
 * Checks the splitter's arithmetic first as plain functions, then through real windows. The window
 * tests create the grid, fill its panes, resize and only then call RecalcLayout, after which
 * geometry and pixels can be read. Expected pixels come from a striped bitmap whose colours tell
 * which tile column was drawn.
 */
#include "controls/SplitterLayout.h"

#include <gtest/gtest.h>

#include "controls/BitmapSplitterWnd.h"
#include "controls/SysColours.h"
#include "platform/gui/Bitmap.h"

using ctl::PaneTrack;

TEST(SplitterLayout, SizesPanesAlongOneDirection)
{
    // Each pane is its ideal size and its minimum, and a bar takes 5 px. In 300 px a first pane of
    // 100 leaves 300 - 100 - 5 = 195 for the last. In 150 px the second pane would get 45, below
    // its minimum of 80, so it is hidden and the first grows to 100 + 45 + 2 = 147.
    const struct {
        const char* name;
        std::vector<PaneTrack> panes;
        int length;
        std::vector<int> sizes;
    } cases[] = {
        {"last pane takes the rest", {{100, 10}, {0, 10}}, 300, {100, 195}},
        {"a pane that does not fit gets what is left, less the bar",
         {{100, 10}, {100, 10}, {0, 10}},
         150,
         {100, 42, 0}},
        {"a hidden pane's room and 2 px go to its neighbour", {{100, 10}, {50, 80}}, 150, {147, 0}},
        {"an ideal size below the minimum is 0", {{5, 10}, {0, 10}}, 100, {0, 95}},
        {"no room at all", {{100, 10}, {0, 10}}, 0, {0, 0}},
        {"less room than the first pane wants", {{100, 10}, {0, 10}}, 3, {3, 0}},
        {"a single pane fills the length", {{50, 10}}, 200, {200}},
        {"negative length counts as none", {{50, 10}}, -4, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ctl::LayoutPaneTrack(c.panes, c.length), c.sizes);
    }
}

TEST(SplitterLayout, TilesEnterAtTheWindowGrid)
{
    EXPECT_EQ(ctl::TileEntry(13, 8), 5);
    EXPECT_EQ(ctl::TileEntry(16, 8), 0);
    // The entry column stays within 0 to 7 for positions left of the origin, where C++'s own -3 %
    // 8 would give -3.
    EXPECT_EQ(ctl::TileEntry(-3, 8), 5);
    EXPECT_EQ(ctl::TileEntry(7, 0), 0); // a missing bitmap
}

namespace
{

// An 8-px-wide bar bitmap whose column c is red c x 30.
plat::Bitmap StripedBitmap()
{
    plat::Bitmap bitmap(8, 5);
    // Red ends at 7 x 30 = 210, and no two columns share a value, so one pixel is enough to name
    // its column.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 5; ++y)
            bitmap.SetPixel(x, y, RGB(x * 30, 0, 0));
    return bitmap;
}

COLORREF PixelAt(CBitmapSplitterWnd& splitter, int x, int y)
{
    splitter.UpdateWindow(); // what the layout marked is drawn when the loop comes round
    return plat::FromQRgb(splitter.BackBuffer().pixel(x, y));
}

} // namespace

TEST(CBitmapSplitterWnd, PlacesPanesAndTilesBarsFromTheOrigin)
{
    const plat::Bitmap bar = StripedBitmap();
    CBitmapSplitterWnd splitter;
    ASSERT_TRUE(splitter.CreateStatic(nullptr, 1, 2));
    auto* left = new QWidget;
    auto* right = new QWidget;
    ASSERT_TRUE(splitter.CreateView(0, 0, left, SIZE{100, 0}));
    ASSERT_TRUE(splitter.CreateView(0, 1, right, SIZE{0, 0}));
    splitter.SetStyle(2);
    splitter.SetBarBitmaps(&bar, nullptr);
    splitter.resize(200, 100);
    splitter.RecalcLayout();

    // Across the 200 px: 1 px edge, 100 for the left pane, 5 for the bar, 93 for the right pane
    // and 1 px edge. The edge is kept although style 2 draws nothing in it.
    EXPECT_EQ(left->geometry(), QRect(1, 1, 100, 98));
    EXPECT_EQ(right->geometry(), QRect(106, 1, 93, 98));
    ASSERT_EQ(splitter.BarRects().size(), 1u);
    EXPECT_EQ(splitter.BarRects()[0], (RECT{101, 1, 106, 99}));
    // The bar starts at x = 101, which is column 5 of the tile grid.
    EXPECT_EQ(PixelAt(splitter, 101, 50), RGB(150, 0, 0));
    // 104 is a multiple of 8, so the tile starts over here after showing columns 5, 6 and 7; 105
    // is then column 1.
    EXPECT_EQ(PixelAt(splitter, 104, 50), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(splitter, 105, 50), RGB(30, 0, 0));
    EXPECT_EQ(PixelAt(splitter, 0, 50), ctl::GetSysColor(ctl::COLOR_BTNFACE))
        << "style 2 draws no border";

    // Style 0 draws the sunken border, and without bitmaps the bars look as the platform's.
    splitter.SetStyle(0);
    splitter.SetBarBitmaps(nullptr, nullptr);
    // Marks the whole window, so that the reads below see it drawn in the new style.
    splitter.Invalidate();
    EXPECT_EQ(PixelAt(splitter, 0, 50), ctl::GetSysColor(ctl::COLOR_BTNSHADOW));
    EXPECT_EQ(PixelAt(splitter, 103, 50), ctl::GetSysColor(ctl::COLOR_BTNFACE));
}

TEST(CBitmapSplitterWnd, NestedSplitterTakesItsPaneWithItsBorderOnTheOuter)
{
    CBitmapSplitterWnd outer;
    ASSERT_TRUE(outer.CreateStatic(nullptr, 1, 2));
    ASSERT_TRUE(outer.CreateView(0, 0, new QWidget, SIZE{60, 0}));
    auto* inner = new CBitmapSplitterWnd;
    // The parent and the id of cell (0, 1) are what place inner in that pane; there is no
    // CreateView for it on outer.
    ASSERT_TRUE(inner->CreateStatic(&outer, 2, 1, 0, outer.IdFromRowCol(0, 1)));
    ASSERT_TRUE(inner->CreateView(0, 0, new QWidget, SIZE{0, 30}));
    auto* hidden = new QWidget;
    ASSERT_TRUE(inner->CreateView(1, 0, hidden, SIZE{0, 0}));
    inner->SetRowInfo(1, 0, 500); // cannot fit: hidden, its room to the row above
    outer.resize(200, 100);
    outer.RecalcLayout();

    EXPECT_EQ(outer.GetPane(0, 1), inner);
    // The pane itself is x 66 to 199 and y 1 to 99. The nested splitter is 1 px larger on each
    // side, so its own border falls on the outer one.
    EXPECT_EQ(inner->geometry(), QRect(65, 0, 135, 100));
    int current = 0, minimum = 0;
    ASSERT_TRUE(inner->GetRowInfo(0, current, minimum));
    // Inside its borders inner is 98 px high. The upper row wants 30 and the bar 5, which leaves
    // 63 for the hidden row; that room and 2 px go up, giving 95.
    EXPECT_EQ(current, 30 + (98 - 30 - 5) + 2);
    EXPECT_FALSE(hidden->isVisible());
}
