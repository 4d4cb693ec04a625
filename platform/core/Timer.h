#pragma once

#include "platform/core/WinTypes.h"
#include "platform/core/WindowHandle.h"

// Timers of a window, running on its owner thread's queue and the GetTickCount clock. A WM_TIMER
// (wParam = id) is made only when the queue is read, no posted message waits and the timer is
// due; so at most one is ever pending per (window, id), however long the thread was busy or held.
// After each WM_TIMER the interval starts again from that moment.

// Starts or restarts timer id of the window (intervals below 10 ms become 10). With hwnd 0 a
// thread timer of the calling thread is made (WM_TIMER with hwnd 0); its id is new unless id names
// one of that thread's timers. Returns the id, or 0 when the window is gone or id is 0 with a
// window.
UINT_PTR SetTimer(plat::WindowHandle hwnd, UINT_PTR id, UINT ms);
// Stops the timer; FALSE when there is none.
BOOL KillTimer(plat::WindowHandle hwnd, UINT_PTR id);
