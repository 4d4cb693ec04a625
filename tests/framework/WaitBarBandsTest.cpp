/*
 * Checks the six bands of a wait bar for colour, rotation and position. Colours are compared with
 * a fade recomputed here or with fixed red values, rotation with a copy taken before the turn, and
 * rectangles with numbers worked out from the client size.
 */
#include "framework/WaitBarBands.h"

#include <gtest/gtest.h>

namespace
{

// One channel's fade, written from the description: value - step, never past the background.
int FadeChannel(int value, int step, int background)
{
    // The sign of step picks the side of the clamp. From black to white the step is -85, giving
    // 85, 170 and 255; from white to black it is 85, giving 170, 85 and 0.
    const int v = value - step;
    return step >= 0 ? std::max(v, background) : std::min(v, background);
}

TEST(WaitBarBands, GradientPeaksAtBandThreeAndFadesByTheIntegerStep)
{
    struct Case {
        const char* name;
        COLORREF fg;
        COLORREF bg;
    };
    const Case cases[] = {
        {"skin defaults", 0x1A462E, 0x429473},  {"black on white", 0x000000, 0xFFFFFF},
        {"white on black", 0xFFFFFF, 0x000000}, {"equal", 0x123456, 0x123456},
        {"step below one", 0x010203, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::WaitBarBands bands;
        bands.SetColors(c.fg, c.bg);
        const int fg[3] = {GetRValue(c.fg), GetGValue(c.fg), GetBValue(c.fg)};
        const int bg[3] = {GetRValue(c.bg), GetGValue(c.bg), GetBValue(c.bg)};
        EXPECT_EQ(bands.Band(3), c.fg);
        // Distance d from the peak: d fade steps, on both sides.
        for (int i = 0; i < fw::WaitBarBands::kBands; ++i) {
            // Gives distances 3, 2, 1, 0, 1, 2, so band 0 alone takes three steps.
            const int d = i < 3 ? 3 - i : i - 3;
            int ch[3] = {fg[0], fg[1], fg[2]};
            for (int k = 0; k < d; ++k) {
                // Integer division can make a step zero: for 0x010203 on black, red goes 3, 2, 1,
                // 0 while green stays 2 and blue stays 1.
                for (int j = 0; j < 3; ++j)
                    ch[j] = FadeChannel(ch[j], (fg[j] - bg[j]) / 3, bg[j]);
            }
            EXPECT_EQ(bands.Band(i), RGB(ch[0], ch[1], ch[2])) << "band " << i;
        }
    }
}

TEST(WaitBarBands, BandZeroOfTheDefaultsIsTheBackgroundOrNextToIt)
{
    fw::WaitBarBands bands;
    bands.SetColors(0x1A462E, 0x429473);
    // Red 46 -> 115 in steps of -23: 69, 92, 115 (the background exactly).
    EXPECT_EQ(GetRValue(bands.Band(0)), 115);
    EXPECT_EQ(GetRValue(bands.Band(2)), 69);
    EXPECT_EQ(GetRValue(bands.Band(4)), 69);
}

TEST(WaitBarBands, RotationMovesEveryBandOnePlaceAndComesRoundAfterSix)
{
    fw::WaitBarBands bands;
    bands.SetColors(0x1A462E, 0x429473);
    fw::WaitBarBands before = bands;
    // Band 0 now shows what band 5 showed, and each other band shows its lower neighbour's colour.
    bands.Rotate(true);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bands.Band(i), before.Band((i + 5) % 6));
    bands.Rotate(false);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bands.Band(i), before.Band(i));
    for (int n = 0; n < 6; ++n)
        bands.Rotate(true);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bands.Band(i), before.Band(i));
}

TEST(WaitBarBands, BandsSliceTheWidthAndTheLastTakesTheRest)
{
    // 296 / 6 is 49, so band 5 starts at 245 and takes 51 to reach the edge; down the height, 15 /
    // 6 gives bands of 2.
    const RECT client{0, 0, 296, 15};
    EXPECT_EQ(fw::WaitBarBands::BandRect(client, 0, true).right, 49);
    EXPECT_EQ(fw::WaitBarBands::BandRect(client, 4, true).left, 196);
    EXPECT_EQ(fw::WaitBarBands::BandRect(client, 5, true).right, 296);
    EXPECT_EQ(fw::WaitBarBands::BandRect(client, 5, false).bottom, 15);
    EXPECT_EQ(fw::WaitBarBands::BandRect(client, 1, false).top, 2);
}

} // namespace
