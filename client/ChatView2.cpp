/*
 * Paints whatever part of the pane needs redrawing in plain white.
 */
#include "client/ChatView2.h"

CChatView2::CChatView2(QWidget* parent)
    : CGameFormView(parent)
{
}

CChatView2::~CChatView2() = default;

void CChatView2::OnDraw(plat::Dc& dc, const RECT& dirty)
{
    dc.FillSolidRect(dirty, 0xFFFFFF);
}
