#pragma once

#include <array>

// The arithmetic of the main window's panes, apart from any window: the splitters' sizes, the
// operation pane's buttons and the place of the exit request popup.
namespace client
{

// Outer splitter: the table view on the left, the right column beside it. Right column, top to
// bottom: operation pane, side panel, player pane, chat pane (0: it takes the rest).
struct FramePaneSizes {
    int tableWidth = 0;
    std::array<int, 4> rightRows{};
};
FramePaneSizes FramePaneSizesFor(int screenWidth, bool smallScreen);

// The operation pane's buttons 1001-1004 in a pane of width x height, each button w x h: the x of
// each (kHiddenX for a button moved out of the pane) and the common y. The narrower the pane, the
// fewer buttons: rules goes first, then the unused one, then settings; exit always stays.
struct OperateButtons {
    static constexpr int kHiddenX = 1000;
    std::array<int, 4> x{};
    int y = 0;
};
OperateButtons OperateButtonsFor(int width, int height, int w, int h);

// A popup 10 pixels (scaled) inside the main window's bottom-right corner; sizes are 96-dpi
// pixels. `raise` is how far its bottom stands above the work area's bottom (CSlidePopup).
struct CornerPopup {
    int width = 0;
    int height = 0;
    int left = 0;
    int raise = 0;
};
CornerPopup CornerPopupFor(int width96, int height96, int mainRight, int mainBottom, int workBottom,
                           int dpiX, int dpiY);

} // namespace client
