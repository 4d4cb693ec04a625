#pragma once

#include <functional>
#include <string>

#include "platform/core/WinTypes.h"
#include "platform/core/WindowHandle.h"
#include "platform/gui/GdiTypes.h"

// The framework's two message boxes as the application shows them. Both count down and answer by
// themselves, can replace the button texts, show an icon by style, grow for their text, carry the
// caption and play sound 29014. Texts are UTF-8.
namespace fw
{

// Opens a box's address (OK of a modeless box with a url); the application's OpenUrl.
using UrlOpener = std::function<void(const std::string& url, int signFlag)>;

struct MsgBoxArgs {
    std::string text;
    std::string okText;     // "" keeps "确定"
    std::string cancelText; // "" keeps "取消"
    int seconds = 10;       // modal: in and out; modeless: only read (0 or less keeps 10)
    int style = 0;          // 0, 16, 33, 48, 65 (see MsgBoxLogic.h)
    int extraHeight = 0;    // pixels; both 0: the box measures its text
    int extraWidth = 0;
    bool hideCancel = false;
    bool focusOk = false;
    std::string url; // modeless only: OK opens it
    int signFlag = 0;
    std::string caption;     // the application's caption
    COLORREF textColour = 0; // black
};

// The modal box over `owner` (0: none), which is disabled meanwhile. Returns IDOK (1) or
// IDCANCEL (2) and writes the seconds left back into args.seconds.
int ShowMessageBoxModal(MsgBoxArgs& args, plat::WindowHandle owner);
// The modeless box over `owner`, shown at once; the call returns at once. However the box ends,
// it then posts WM_CLOSE to the thread's main window (once), so the client closes.
void ShowMessageBoxModeless(const MsgBoxArgs& args, plat::WindowHandle owner,
                            UrlOpener opener = {});

} // namespace fw
