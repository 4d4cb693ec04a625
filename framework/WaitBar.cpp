/*
 * Paints the bands kept by WaitBarBands and moves them one place per timer tick. Start sets the
 * timer, OnTimer rotates and repaints, and Stop ends the ticks but leaves the bands where they
 * are.
 */
#include "framework/WaitBar.h"

CWaitBar::CWaitBar(QWidget* parent)
    : plat::Wnd(parent)
{
    SetControlId(kControlId);
    SetRunsDuringHolds(true);
}

void CWaitBar::SetColors(COLORREF foreground, COLORREF background)
{
    m_bands.SetColors(foreground, background);
    Invalidate();
}

void CWaitBar::Start(UINT periodMs)
{
    SetTimer(kTimer, periodMs);
}

void CWaitBar::Stop()
{
    KillTimer(kTimer);
}

void CWaitBar::OnDraw(plat::Dc& dc, const RECT&)
{
    const RECT client = ClientRect();
    dc.FillSolidRect(client, m_bands.Background());
    for (int i = 0; i < fw::WaitBarBands::kBands; ++i)
        dc.FillSolidRect(fw::WaitBarBands::BandRect(client, i, m_horizontal), m_bands.Band(i));
}

void CWaitBar::OnTimer(UINT_PTR id)
{
    // Other timer ids belong to the base class and must not move the bands.
    if (id != kTimer)
        return plat::Wnd::OnTimer(id);
    m_bands.Rotate(m_forward);
    // Shown at once: the user-interface thread may be waiting, and nothing else paints then.
    PaintNow();
}
