#include "controls/SplitterLayout.h"

#include <gtest/gtest.h>

using ctl::PaneTrack;

TEST(SplitterLayout, SizesPanesAlongOneDirection)
{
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
    EXPECT_EQ(ctl::TileEntry(-3, 8), 5);
    EXPECT_EQ(ctl::TileEntry(7, 0), 0); // a missing bitmap
}
