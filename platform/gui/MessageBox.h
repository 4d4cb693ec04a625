#pragma once

#include <string_view>

#include "platform/core/WinTypes.h"
#include "platform/core/WindowHandle.h"
#include "platform/gui/Dialog.h"

// The system message box, for the few places that use it rather than the framework's own boxes
// (start-up failures). Modal: the caller waits, while messages of ours keep running as in any
// modal loop; WM_QUIT ends the box (as Cancel) and goes on to the loop outside. Texts are UTF-8.

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_ICONSTOP = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;

// Shows the box over the owner window (0: none) and returns the button pressed; closing the box
// counts as Cancel (or No for a Yes/No box, OK for an OK box).
int MessageBox(plat::WindowHandle owner, std::string_view text, std::string_view caption,
               UINT type);
