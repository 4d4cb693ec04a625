#pragma once

#include "platform/core/WinTypes.h"

class QKeyEvent;

// The system's virtual-key codes (WM_KEYDOWN/WM_KEYUP's wParam) for the keys the program reads;
// letters and digits are their upper-case ASCII codes ('A', '0').
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_NUMPAD0 = 0x60;
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_F12 = 0x7B;

namespace plat
{

// The virtual-key code of a Qt key event; 0 for keys without one here.
UINT VirtualKeyOf(const QKeyEvent& event);
// WM_KEYDOWN/WM_KEYUP's lParam: repeat count 1, bit 30 set for an auto-repeat (the key was
// already down) and bit 31 for a release.
LPARAM KeyParamOf(const QKeyEvent& event, bool release);

} // namespace plat
