#pragma once

#include "controls/GradientFill.h"
#include "controls/SlideMachine.h"
#include "platform/gui/Wnd.h"

// The base of the small notice popups: a window without an owner that rises out of the bottom of
// the work area, holds for its seconds and slides down again, after which it deletes itself. It
// is shown without taking the focus, stays on top, and paints a gradient as its background.
//
// Create it with new, set it up, then Show; nothing may keep a pointer to it after that. Derived
// popups build their controls in OnInitDialog and call Close from their answers; once Close has
// run, the popup's controls stop answering.
class CSlidePopup : public plat::Wnd
{
public:
    CSlidePopup();
    ~CSlidePopup() override;

    void SetSize(int width, int height);
    void SetLeft(int x) { m_left = x; }
    // The line out of which the popup rises moves n pixels up from the work area's bottom.
    void RaiseBottom(int n) { m_line = m_workArea.bottom - n; }
    void SetShowSeconds(int seconds) { m_holdMs = seconds * 1000; }
    void SetBkColour(COLORREF colour) { m_bkColour = colour; }
    void SetGradientColour(COLORREF colour) { m_gradientColour = colour; }

    // Builds the popup from its template (OnInitDialog), puts `foreground` back in front, and
    // starts the slide. FALSE when the popup could not be built: it is then deleted, with no
    // timer running and not counted as open.
    BOOL Show(int templateId, QWidget* foreground = nullptr);
    // Slides down at once from where it stands (also while still rising).
    void Close();

    // Popups shown and not yet destroyed in this process.
    static int OpenCount() { return s_nOpenCount; }
    int TemplateId() const { return m_templateId; }
    int Left() const { return m_left; }
    RECT WindowRect() const
    {
        return RECT{m_left, m_slide.Top(), m_left + m_width, m_slide.Bottom()};
    }
    bool IsClosing() const { return m_closing; }

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

protected:
    // Builds the popup's controls; FALSE when it cannot be built.
    virtual BOOL OnInitDialog();
    virtual void OnFallTwoThirds() {}
    virtual void OnRiseHalf() {}
    virtual void OnRiseDone() {}
    virtual void OnFallHalf() {}

    void OnDraw(plat::Dc& dc, const RECT& dirty) override;
    void OnTimer(UINT_PTR id) override;

private:
    void Step();
    void Destroy();

    static int s_nOpenCount;
    static ctl::SlideHookFlags s_hooks;

    COLORREF m_bkColour = 0xFFFFFF;
    COLORREF m_gradientColour = 0xFFFFFF; // every owner sets it before Show
    RECT m_workArea;
    int m_line;
    int m_left;
    int m_width = 240;
    int m_height = 120;
    int m_holdMs = 3000;
    int m_templateId = 0;
    bool m_counted = false;
    bool m_closing = false;
    ctl::SlideMachine m_slide;
    CGradientFill m_gradient;
};
