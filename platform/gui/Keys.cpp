/*
 * Translates a Qt key event into the two parameters of a WM_KEYDOWN or WM_KEYUP message:
 * VirtualKeyOf gives the wParam and KeyParamOf the lParam. Both depend on the event alone and keep
 * no state.
 */
#include "platform/gui/Keys.h"

#include <QKeyEvent>

namespace plat
{

UINT VirtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        // Keypad digits have codes of their own: keypad 5 becomes 0x60 + 5 = 0x65, while the 5 of
        // the main row stays 0x35. The test against Key_9 keeps letters out.
        if (event.modifiers() & Qt::KeypadModifier && key <= Qt::Key_9)
            return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
        return static_cast<UINT>(key); // Qt's codes for these are their ASCII values
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; the virtual key is the same.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    // Key_Enter is the keypad's Enter.
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        return 0;
    }
}

LPARAM KeyParamOf(const QKeyEvent& event, bool release)
{
    // Built unsigned so that bit 31 can be set without overflow; a release gives 0xC0000001.
    std::uint32_t param = 1;
    if (event.isAutoRepeat() || release)
        param |= 1u << 30;
    if (release)
        param |= 1u << 31;
    return static_cast<LPARAM>(param);
}

} // namespace plat
