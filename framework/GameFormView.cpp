/*
 * Gives the panes their shared handling of child visibility, immediate repainting and size
 * changes.
 */
#include "framework/GameFormView.h"

#include "framework/GameApp.h"
#include "platform/gui/SkinLib.h"
#include "platform/gui/WindowCalls.h"

CGameFormView::CGameFormView(QWidget* parent)
    : plat::Wnd(parent)
{
}

CGameFormView::~CGameFormView() = default;

void CGameFormView::ShowControl(QWidget* control, int showCommand)
{
    if (control == nullptr)
        return;
    if (showCommand == SW_HIDE) {
        // Only a plat::Wnd has a handle to give the skin engine; other widgets are simply hidden.
        if (auto* wnd = dynamic_cast<plat::Wnd*>(control))
            SkinBeforeHide(wnd->Handle());
        control->hide();
        return;
    }
    control->show();
}

void CGameFormView::Redraw()
{
    PaintNow();
}

CGameApp* CGameFormView::GetApp() const
{
    return CGameApp::Get();
}

int CGameFormView::CheckSize(int cx, int cy)
{
    // From the initial 0 by 0, a size of 800 by 600 returns 1; repeating it, or passing 800 by 0,
    // returns 0 and keeps 800 by 600 stored.
    if (cx == 0 || cy == 0 || (cx == m_lastWidth && cy == m_lastHeight))
        return 0;
    m_lastWidth = cx;
    m_lastHeight = cy;
    return 1;
}
