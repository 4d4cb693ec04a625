/*
 * Answers each colour request from one switch, without reading any desktop setting.
 */
#include "controls/SysColours.h"

namespace ctl
{

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_MENU:
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_HIGHLIGHT:
        return RGB(49, 106, 197);
    case COLOR_BTNFACE:
        // COLOR_3DFACE has the same value and lands here too; a second case for it would not
        // compile.
        return RGB(236, 233, 216);
    case COLOR_BTNSHADOW:
    case COLOR_GRAYTEXT:
        return RGB(172, 168, 153);
    case COLOR_3DDKSHADOW:
        return RGB(113, 111, 100);
    case COLOR_3DLIGHT:
        return RGB(241, 239, 226);
    // The text indexes such as COLOR_WINDOWTEXT rely on this black.
    default:
        return RGB(0, 0, 0);
    }
}

} // namespace ctl
