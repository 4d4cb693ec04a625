#pragma once

#include "framework/WaitBarBands.h"
#include "platform/gui/Wnd.h"

// The wait window's animated bar (control 1008): six colour bands that rotate on its timer 1.
// It runs during holds, like the wait window, so it keeps moving while the user-interface thread
// waits for a reply.
class CWaitBar : public plat::Wnd
{
public:
    static constexpr int kControlId = 1008;
    static constexpr UINT_PTR kTimer = 1;

    explicit CWaitBar(QWidget* parent);

    void SetColors(COLORREF foreground, COLORREF background);
    void Start(UINT periodMs);
    void Stop();
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    const fw::WaitBarBands& Bands() const { return m_bands; }

protected:
    void OnDraw(plat::Dc& dc, const RECT& dirty) override;
    void OnTimer(UINT_PTR id) override;

private:
    fw::WaitBarBands m_bands;
    bool m_horizontal = true;
    bool m_forward = true;
};
