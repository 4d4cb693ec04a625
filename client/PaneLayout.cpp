/*
 * Computes pane sizes, button places and the popup's corner from plain numbers, keeping no state;
 * divisions drop the fraction.
 */
#include "client/PaneLayout.h"

namespace client
{
namespace
{

int Scaled(int n, int dpi)
{
    // The product is formed in 64 bits so it cannot overflow: 10 at 144 dpi gives 15.
    return static_cast<int>(static_cast<long long>(n) * dpi / 96);
}

} // namespace

FramePaneSizes FramePaneSizesFor(int screenWidth, bool smallScreen)
{
    FramePaneSizes sizes;
    // A width of 1024 gives 739, or 759 on a small screen.
    sizes.tableWidth = screenWidth * 13 / 18 + (smallScreen ? 20 : 0);
    sizes.rightRows = {50, 250, smallScreen ? 106 : 170, 0};
    return sizes;
}

OperateButtons OperateButtonsFor(int width, int height, int w, int h)
{
    constexpr int kHidden = OperateButtons::kHiddenX;
    OperateButtons b;
    b.y = (height - h) / 2;
    if (width >= 240) {
        // Equal gaps surround the buttons: width 300 and w 50 give g 20 and x 20, 90, 160, 230.
        const int g = (width - 4 * w) / 5;
        b.x = {g, w + 2 * g, 2 * w + 3 * g, 3 * w + 4 * g};
    } else if (width >= 180) {
        const int g = (width - 3 * w) / 4;
        b.x = {kHidden, g, w + 2 * g, 2 * w + 3 * g};
    } else if (width >= 120) {
        const int g = (width - 2 * w) / 3;
        b.x = {kHidden, g, kHidden, w + 2 * g};
    } else {
        b.x = {kHidden, kHidden, kHidden, (width - w) / 2};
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
    p.raise = Scaled(10, dpiY) + workBottom - mainBottom;
    return p;
}

} // namespace client
