/*
 * Checks a gradient from its arithmetic to its pixels: how many bands a length is cut into, which
 * colour and length each has, where a band lies for each direction, and what reaches an image.
 * Most cases look at the band list, which needs no device; only the last one paints. Across the
 * cases the bands must add up to exactly the requested length, since a shortfall would leave a
 * strip unpainted.
 */
#include "controls/GradientFill.h"

#include <numeric>

#include <gtest/gtest.h>

#include <QImage>

#include "platform/gui/Dc.h"

namespace
{

int TotalLength(const CGradientFill::BandList& bands)
{
    return std::accumulate(bands.begin(), bands.end(), 0,
                           [](int sum, const CGradientFill::Band& b) { return sum + b.length; });
}

} // namespace

TEST(GradientFill, StepsAreLimitedByLengthAndColourDistance)
{
    CGradientFill fill;
    fill.SetColours({RGB(0, 0, 0), RGB(255, 255, 255)});
    // The number of bands is the smallest of the length, the largest colour difference and the
    // limit: 100 pixels allow 100, 1000 pixels stop at the difference of 255, and the palette
    // limit brings that down to 236.
    const struct {
        int extent;
        unsigned limit;
        std::size_t steps;
    } cases[] = {
        {100, CGradientFill::kNoStepLimit, 100},
        {1000, CGradientFill::kNoStepLimit, 255},
        {1000, CGradientFill::kPaletteStepLimit, 236},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extent);
        CGradientFill::BandList bands;
        fill.BuildBands(bands, c.extent, c.limit);
        EXPECT_EQ(bands.size(), c.steps);
        // 1000 does not divide evenly by 255 or 236, so the bands differ in length but still have
        // to sum to 1000.
        EXPECT_EQ(TotalLength(bands), c.extent);
        EXPECT_EQ(bands.front().colour, RGB(0, 0, 0));
    }
}

TEST(GradientFill, PaletteDeviceSplitsTheLimitOverSegments)
{
    CGradientFill fill;
    fill.SetColours({RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)});
    CGradientFill::BandList bands;
    fill.BuildBands(bands, 1000, CGradientFill::kPaletteStepLimit);
    // The limit of 236 is shared by two segments, 118 each; 500 pixels and a difference of 255
    // would both allow more.
    EXPECT_EQ(bands.size(), 2u * 118u);
    EXPECT_EQ(TotalLength(bands), 1000);
    EXPECT_EQ(bands[118].colour, RGB(255, 255, 255)); // the second segment starts on its stop
}

TEST(GradientFill, BlackToRedOverTenPixels)
{
    CGradientFill fill;
    CGradientFill::BandList bands;
    fill.BlendStops(bands, RGB(0, 0, 0), RGB(255, 0, 0), 10, CGradientFill::kNoStepLimit);
    // Band k has 255 * k / 10, rounded down: k = 3 gives 76.5, so 76. The last band is 229, not
    // 255, because the end colour is left to the start of the next segment.
    const int reds[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
    ASSERT_EQ(bands.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(bands[k].colour, RGB(reds[k], 0, 0)) << k;
        EXPECT_EQ(bands[k].length, 1) << k;
    }
}

TEST(GradientFill, BandRectanglesFollowTheDirection)
{
    // Offsets 5 and 15 count from the edge where the gradient starts. From the right edge they
    // give 110 - 15 = 95 and 110 - 5 = 105, from the bottom 70 - 15 = 55 and 70 - 5 = 65.
    const RECT rect{10, 20, 110, 70};
    const struct {
        int direction;
        RECT band;
    } cases[] = {
        {CGradientFill::kLeftToRight, {15, 20, 25, 70}},
        {CGradientFill::kRightToLeft, {95, 20, 105, 70}},
        {CGradientFill::kTopToBottom, {10, 25, 110, 35}},
        {CGradientFill::kBottomToTop, {10, 55, 110, 65}},
    };
    CGradientFill fill;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        fill.SetDirection(c.direction);
        EXPECT_EQ(fill.GetBandRect(rect, 5, 15), c.band);
    }
}

TEST(GradientFill, PaintsThePopupStops)
{
    // The popup's stops: the top half flat, the bottom half blending into the background.
    CGradientFill fill;
    fill.SetDirection(CGradientFill::kTopToBottom);
    fill.SetColours({RGB(0, 0, 200), RGB(0, 0, 200), RGB(255, 255, 255)});
    QImage image(4, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The block ends the Dc before the pixels are read.
        plat::Dc dc(image);
        fill.Paint(dc, RECT{0, 0, 4, 100});
    }
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 200));
    // Row 49 is the last of the first segment, whose two stops are equal; no colour difference
    // must still fill all 50 rows.
    EXPECT_EQ(image.pixel(3, 49), qRgb(0, 0, 200));
    // The last row comes close to white without reaching it, so only a lower bound is checked.
    EXPECT_GT(qGreen(image.pixel(0, 99)), 240);

    // Fewer than 8 bits per pixel: the first stop alone.
    image.fill(Qt::black);
    {
        plat::Dc dc(image);
        // The 4 is the bit depth, passed in place of the image's own. The black fill beforehand
        // keeps the earlier gradient from passing the check.
        fill.Paint(dc, RECT{0, 0, 4, 100}, false, 4);
    }
    EXPECT_EQ(image.pixel(0, 99), qRgb(0, 0, 200));
}
