/*
 * Computes the places of panes, buttons and a popup in plain integer arithmetic, so each result
 * depends only on the arguments and the constants.
 */
#include "client/PaneLayout.h"

#include <algorithm>

#include "controls/SplitterLayout.h"

namespace client
{
namespace
{

int Scaled(int n, int dpi)
{
    // The product is formed in 64 bits and the division drops the fraction: 25 at 120 dpi gives
    // 31.
    return static_cast<int>(static_cast<long long>(n) * dpi / 96);
}

} // namespace

FramePaneSizes FramePaneSizesFor(int screenWidth, bool smallScreen)
{
    FramePaneSizes sizes;
    // Multiplying first keeps precision: a width of 1024 gives 13312 / 18 = 739, and a small
    // screen of 800 gives 577 + 20 = 597.
    sizes.tableWidth = screenWidth * 13 / 18 + (smallScreen ? 20 : 0);
    sizes.rightRows = {50, 250, smallScreen ? 106 : 170, 0};
    return sizes;
}

FramePaneSizes FramePaneSizesForWindow(int width, int height)
{
    FramePaneSizes sizes = FramePaneSizesFor(width, height <= kSmallFrameHeight);
    // The outer splitter's border on both sides and its one bar.
    const int most = width - 2 * ctl::kSplitterBorder - ctl::kSplitterGap - kSideColumnMinWidth;
    // The room left over is the value clamped and the 13/18 share its ceiling; a very narrow
    // window gives 0.
    sizes.tableWidth = std::clamp(most, 0, sizes.tableWidth);
    return sizes;
}

OperateButtons OperateButtonsFor(int width, int height, int w, int h)
{
    OperateButtons b;
    b.x.fill(OperateButtons::kHiddenX);
    b.y = (height - h) / 2;
    const int places = width >= 240 ? 4 : width >= 180 ? 3 : width >= 120 ? 2 : 1;
    // Left to right: rules, settings, exit; the narrowest panes keep exit and settings.
    constexpr std::array<int, 3> kOrder = {0, 1, 3};
    const int shown = std::min(places, static_cast<int>(kOrder.size()));
    const int g = (width - shown * w) / (shown + 1);
    int x = g;
    // Starting late in kOrder drops rules first. A pane 130 wide with buttons of 50 shows two: the
    // gap is (130 - 100) / 3 = 10, settings stands at 10, exit at 70, and rules keeps kHiddenX.
    for (std::size_t i = kOrder.size() - static_cast<std::size_t>(shown); i < kOrder.size(); ++i) {
        b.x[static_cast<std::size_t>(kOrder[i])] = x;
        x += w + g;
    }
    return b;
}

CornerPopup CornerPopupFor(int width96, int height96, int mainRight, int mainBottom, int workBottom,
                           int dpiX, int dpiY)
{
    CornerPopup p;
    p.width = Scaled(width96, dpiX);
    p.height = Scaled(height96, dpiY);
    p.left = mainRight - p.width - Scaled(10, dpiX);
    // At 96 dpi, with the work area ending at 1040 and the window at 900, this is 150, so the
    // popup ends at 890.
    p.raise = Scaled(10, dpiY) + workBottom - mainBottom;
    return p;
}

} // namespace client
