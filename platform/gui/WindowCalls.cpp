/*
 * Carries the system's handle-based window calls over to Qt widgets. Each call that takes a handle
 * resolves it through Wnd::FromHandle, which gives null for ended windows and for those of other
 * threads. ShowWindow and EnableWindow read the old state before changing it, because that is what
 * they return.
 */
#include "platform/gui/WindowCalls.h"

#include <QApplication>

#include "platform/gui/Wnd.h"

BOOL DestroyWindow(plat::WindowHandle window)
{
    plat::Wnd* w = plat::Wnd::FromHandle(window);
    return w && w->DestroyWindow() ? TRUE : FALSE;
}

BOOL ShowWindow(plat::WindowHandle window, int command)
{
    plat::Wnd* w = plat::Wnd::FromHandle(window);
    if (!w)
        return FALSE;
    const BOOL wasVisible = w->isVisible() ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWNOACTIVATE:
        // Set just around show(), so that later shows activate the window again.
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        w->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        w->showNormal();
        break;
    // SW_SHOW and unlisted commands end here.
    default:
        w->show();
        break;
    }
    return wasVisible;
}

BOOL IsWindowVisible(plat::WindowHandle window)
{
    const plat::Wnd* w = plat::Wnd::FromHandle(window);
    return w && w->isVisible() ? TRUE : FALSE;
}

BOOL EnableWindow(plat::WindowHandle window, BOOL enable)
{
    plat::Wnd* w = plat::Wnd::FromHandle(window);
    if (!w)
        return FALSE;
    // isEnabled is also false when a parent is disabled, so this reports the effective state.
    const BOOL wasDisabled = w->isEnabled() ? FALSE : TRUE;
    w->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL IsWindowEnabled(plat::WindowHandle window)
{
    const plat::Wnd* w = plat::Wnd::FromHandle(window);
    return w && w->isEnabled() ? TRUE : FALSE;
}

BOOL MoveWindow(plat::WindowHandle window, int x, int y, int w, int h, BOOL repaint)
{
    plat::Wnd* wnd = plat::Wnd::FromHandle(window);
    if (!wnd)
        return FALSE;
    wnd->setGeometry(x, y, w, h);
    if (repaint) {
        // As on the system, the window is painted before the call returns.
        wnd->Invalidate();
        wnd->UpdateWindow();
    }
    return TRUE;
}

plat::WindowHandle GetForegroundWindow()
{
    // The active window may be a plain Qt one; the cast then gives null and the caller gets 0.
    const auto* w = dynamic_cast<const plat::Wnd*>(QApplication::activeWindow());
    return w ? w->Handle() : 0;
}

BOOL SetForegroundWindow(plat::WindowHandle window)
{
    plat::Wnd* w = plat::Wnd::FromHandle(window);
    if (!w)
        return FALSE;
    // TRUE means that the request was made; the desktop may still refuse the activation.
    w->raise();
    w->activateWindow();
    return TRUE;
}

BOOL FlashWindow(plat::WindowHandle window, BOOL invert)
{
    plat::Wnd* w = plat::Wnd::FromHandle(window);
    if (!w)
        return FALSE;
    // The alert goes to the top-level window, which is the one the task bar shows.
    if (invert)
        QApplication::alert(w->window());
    return TRUE;
}
