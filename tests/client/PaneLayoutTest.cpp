#include "client/PaneLayout.h"

#include <gtest/gtest.h>

namespace
{

constexpr int kOut = client::OperateButtons::kHiddenX;

} // namespace

TEST(FramePaneSizes, TableTakesThirteenEighteenthsOfTheScreen)
{
    struct Case {
        int width;
        bool small;
        int table;
        int player;
    };
    for (const Case c : {Case{1024, false, 739, 170}, Case{1024, true, 759, 106},
                         Case{800, true, 597, 106}, Case{1920, false, 1386, 170}}) {
        SCOPED_TRACE(c.width);
        // 1024 * 13 / 18 truncates to 739; the small layout adds 20, hence 759, and 597 from 577
        // at 800.
        const client::FramePaneSizes s = client::FramePaneSizesFor(c.width, c.small);
        EXPECT_EQ(s.tableWidth, c.table);
        EXPECT_EQ(s.rightRows, (std::array<int, 4>{50, 250, c.player, 0}));
    }
}

TEST(FramePaneSizes, TheWindowKeepsTheProportionsAndTheSideColumnItsMinimum)
{
    struct Case {
        int width, height, table, player;
    };
    // A window at most 600 high is laid out as a small screen; the right column (the rest less
    // two borders and a bar) never gets narrower than 196.
    for (const Case c :
         {Case{1280, 1024, 924, 170}, Case{1024, 740, 739, 170}, Case{1024, 600, 759, 106},
          Case{800, 575, 597, 106}, Case{640, 480, 640 - 7 - 196, 106}, Case{100, 100, 0, 106}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const client::FramePaneSizes s = client::FramePaneSizesForWindow(c.width, c.height);
        EXPECT_EQ(s.tableWidth, c.table);
        EXPECT_EQ(s.rightRows, (std::array<int, 4>{50, 250, c.player, 0}));
        if (c.table > 0) {
            EXPECT_GE(c.width - 7 - s.tableWidth, client::kSideColumnMinWidth);
        }
    }
}

TEST(OperateButtons, NarrowerPanesShowFewerButtonsAndNeverTheUnusedOne)
{
    struct Case {
        int width;
        std::array<int, 4> x;
    };
    // 40-px buttons, evenly spaced: gaps of (W - n * 40) / (n + 1). From 180 pixels there is room
    // for all three that do something, so rules stays; then settings goes, exit never does.
    for (const Case c : {
             Case{240, {30, 100, kOut, 170}},
             Case{239, {29, 98, kOut, 167}},
             Case{180, {15, 70, kOut, 125}},
             Case{179, {kOut, 33, kOut, 106}},
             Case{120, {kOut, 13, kOut, 66}},
             Case{119, {kOut, kOut, kOut, 39}},
         }) {
        SCOPED_TRACE(c.width);
        const client::OperateButtons b = client::OperateButtonsFor(c.width, 50, 40, 24);
        EXPECT_EQ(b.x, c.x);
        EXPECT_EQ(b.y, 13);
    }
}

TEST(CornerPopup, TenPixelsInsideTheMainWindowScaledForTheScreen)
{
    const client::CornerPopup at96 = client::CornerPopupFor(200, 105, 1024, 740, 768, 96, 96);
    EXPECT_EQ(at96.width, 200);
    EXPECT_EQ(at96.height, 105);
    EXPECT_EQ(at96.left, 1024 - 200 - 10);
    // The 28 is 768 - 740, the two heights passed in.
    EXPECT_EQ(at96.raise, 10 + 28);
    const client::CornerPopup at144 = client::CornerPopupFor(200, 105, 1024, 768, 768, 144, 144);
    EXPECT_EQ(at144.width, 300);
    // 105 * 144 / 96 is 157.5, cut to 157.
    EXPECT_EQ(at144.height, 157);
    EXPECT_EQ(at144.left, 1024 - 300 - 15);
    EXPECT_EQ(at144.raise, 15);
}
