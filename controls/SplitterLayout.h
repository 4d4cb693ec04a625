#pragma once

#include <span>
#include <vector>

// The arithmetic of the bitmap splitter, apart from any window: sizes of one direction's panes
// and the anchor of the bar tiles.
namespace ctl
{

inline constexpr int kSplitterGap = 5;    // bar between panes
inline constexpr int kSplitterBorder = 1; // around the inside
inline constexpr int kSplitterSlack = 2;  // the edge a hidden pane gives back to its neighbour

struct PaneTrack {
    int ideal = 0;
    int minimum = 0;
};

// Current sizes of the rows (or columns) over `length` pixels: every pane but the last gets its
// ideal size (0 when below its minimum), the last takes the rest; a pane after the first that
// would be smaller than its minimum is hidden and its room, plus kSplitterSlack, goes to the pane
// before it.
std::vector<int> LayoutPaneTrack(std::span<const PaneTrack> panes, int length,
                                 int gap = kSplitterGap);

// Where a tile grid anchored at the window's origin enters a rectangle edge at `edge`: the
// bitmap's row or column at that edge (0 <= result < extent).
int TileEntry(int edge, int extent);

} // namespace ctl
