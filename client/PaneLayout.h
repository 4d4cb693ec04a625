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

// The narrowest right column: the one the small-screen layout gives an 800-pixel screen, where
// the operation pane still shows every button that does something.
inline constexpr int kSideColumnMinWidth = 196;
// A frame whose client area is at most this high is laid out as a small screen.
inline constexpr int kSmallFrameHeight = 600;

// The same proportions for the frame's client area, so that they hold after every resize and
// maximise: the table takes 13/18 of the window (plus 20 in a window no higher than a small
// screen), but never so much that the right column is narrower than kSideColumnMinWidth.
FramePaneSizes FramePaneSizesForWindow(int width, int height);

// The operation pane's buttons 1001-1004 in a pane of width x height, each button w x h: the x of
// each (kHiddenX for a button moved out of the pane) and the common y. The narrower the pane, the
// fewer places (four from 240 pixels, three from 180, two from 120, else one); 1003 does nothing,
// so it is always moved out and the places go to exit, settings and rules, in that order, spaced
// evenly.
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
