#include "controls/ButtonLook.h"

#include <gtest/gtest.h>

TEST(ButtonLook, ShiftColourKeepsTheHue)
{
    const struct {
        COLORREF colour;
        int shift;
        COLORREF result;
    } cases[] = {
        {0x808080, 200, 0xFFFFFF},  {0x808080, -200, 0x000000}, {0xFF0000, 10, 0xFF0000},
        {0xFFFFFF, -255, 0x000000}, {0x102030, 16, 0x203040},   {0x102030, -32, 0x001020},
        {0x000000, 0, 0x000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << " by " << std::dec << c.shift);
        EXPECT_EQ(ctl::ShiftColour(c.colour, c.shift), c.result);
    }
}

TEST(ButtonLook, ChoosesColoursByState)
{
    const struct {
        ctl::ButtonState state;
        ctl::ButtonColourChoice choice;
    } cases[] = {
        {{false, false, false}, {2, 3}}, {{true, false, false}, {0, 1}},
        {{false, true, false}, {0, 1}},  {{false, false, true}, {4, 3}},
        {{true, false, true}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state.hover << c.state.pressed << c.state.focused);
        EXPECT_EQ(ctl::ChooseButtonColours(c.state), c.choice);
    }
}

TEST(ButtonLook, GreyCopyKeepsBlackAndTheMask)
{
    QImage icon(3, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(0, 0, 0, 255));
    icon.setPixel(1, 0, qRgba(255, 0, 0, 255));
    icon.setPixel(2, 0, qRgba(255, 255, 255, 0));
    const QImage grey = ctl::GreyCopy(icon);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(grey.pixel(1, 0), qRgba(76, 76, 76, 255));
    EXPECT_EQ(qAlpha(grey.pixel(2, 0)), 0);
    EXPECT_EQ(qRed(grey.pixel(2, 0)), 255);
}
