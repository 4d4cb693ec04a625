/*
 * Shares out one direction's pixels from the first pane to the last, carrying what remains in
 * `left`, and finds where a tile pattern enters an edge; both results depend on the arguments
 * alone.
 */
#include "controls/SplitterLayout.h"

#include <climits>

namespace ctl
{

std::vector<int> LayoutPaneTrack(std::span<const PaneTrack> panes, int length, int gap)
{
    const std::size_t count = panes.size();
    std::vector<int> sizes(count, 0);
    if (count == 0)
        return sizes;
    for (std::size_t i = 0; i + 1 < count; ++i)
        sizes[i] = panes[i].ideal < panes[i].minimum ? 0 : panes[i].ideal;
    sizes[count - 1] = INT_MAX; // the last pane takes the rest

    int left = length < 0 ? 0 : length;
    for (std::size_t i = 0; i < count; ++i) {
        if (left == 0) {
            sizes[i] = 0;
            continue; // no room left, and no bar either
        }
        // With length 120, gap 5 and panes of ideal 100 and minimum 30 for the last, 15 px remain
        // after the bar: the last pane becomes 0 and the first 100 + 15 + 2 = 117.
        if (left < panes[i].minimum && i != 0) {
            sizes[i] = 0;
            sizes[i - 1] += left + kSplitterSlack;
            left = 0;
        } else if (sizes[i] != 0) {
            if (left < sizes[i]) {
                sizes[i] = left;
                left = 0;
            } else {
                left -= sizes[i];
            }
        }
        if (i + 1 == count)
            continue;
        if (left > gap) {
            left -= gap;
        } else {
            sizes[i] += left;
            if (sizes[i] > gap - kSplitterSlack)
                sizes[i] -= gap - kSplitterSlack;
            left = 0;
        }
    }
    return sizes;
}

int TileEntry(int edge, int extent)
{
    if (extent <= 0)
        return 0;
    // The remainder takes the sign of `edge`: -3 % 8 is -3, which becomes 5.
    const int r = edge % extent;
    return r < 0 ? r + extent : r;
}

} // namespace ctl
