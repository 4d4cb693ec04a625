#pragma once

#include "platform/core/WinTypes.h"
#include "platform/core/WindowHandle.h"

// The system's calls on windows by handle, for the windows of this thread that are Wnds. A
// handle that is no such window makes each call do nothing and return FALSE (or 0).

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// Destroys the window (Wnd::DestroyWindow); FALSE when it is none of this thread's.
BOOL DestroyWindow(plat::WindowHandle window);

// TRUE when the window was visible before.
BOOL ShowWindow(plat::WindowHandle window, int command);
BOOL IsWindowVisible(plat::WindowHandle window);
// TRUE when the window was disabled before.
BOOL EnableWindow(plat::WindowHandle window, BOOL enable);
BOOL IsWindowEnabled(plat::WindowHandle window);
// Position and size in the parent's coordinates (the screen's for a top-level window).
BOOL MoveWindow(plat::WindowHandle window, int x, int y, int w, int h, BOOL repaint);
// The active top-level window of the program, 0 when none of ours is active.
plat::WindowHandle GetForegroundWindow();
BOOL SetForegroundWindow(plat::WindowHandle window);
// Asks the desktop to draw the user's attention to the window (task-bar flash); invert FALSE
// does nothing, as the system's FlashWindow then only restores the caption.
BOOL FlashWindow(plat::WindowHandle window, BOOL invert);
