/*
 * Runs a popup window on two timers. The slide timer's ticks go through Step, which asks the state
 * machine for the next move and applies it to the window; the hold timer fires once and turns the
 * slide downwards. Close reaches the same fall early, and the fall ends in Destroy. Height, line
 * and colours have to be set before Show, which hands them over a single time. The open count and
 * the hook flags are shared by all popups of the process.
 */
#include "controls/SlidePopup.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/gui/Dc.h"

int CSlidePopup::s_nOpenCount = 0;
ctl::SlideHookFlags CSlidePopup::s_hooks;

namespace
{

RECT WorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return RECT{0, 0, 800, 600};
    // QRect::right() is one less than left + width, so the exclusive edges are added up here.
    const QRect area = screen->availableGeometry();
    return RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

} // namespace

// Each popup already open shifts a new one 10 px left: with a right edge of 1920 and two open,
// m_left is 1920 - 20 - 250 = 1650. m_workArea is declared before m_line and m_left, which read
// it.
CSlidePopup::CSlidePopup()
    : plat::Wnd(nullptr)
    , m_workArea(WorkArea())
    , m_line(m_workArea.bottom)
    , m_left(m_workArea.right - 10 * s_nOpenCount - 250)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

CSlidePopup::~CSlidePopup()
{
    if (m_counted)
        --s_nOpenCount;
}

void CSlidePopup::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

BOOL CSlidePopup::OnInitDialog()
{
    return TRUE;
}

BOOL CSlidePopup::Show(int templateId, QWidget* foreground)
{
    m_templateId = templateId;
    m_slide.Start(m_line, m_height);
    m_gradient.SetDirection(CGradientFill::kTopToBottom);
    m_gradient.SetColours({m_gradientColour, m_gradientColour, m_bkColour});
    // A popup that cannot be built must not leave a timer, a count or itself behind.
    if (!OnInitDialog() || SetTimer(ctl::kSlideTimerId, ctl::kSlideIntervalMs) == 0) {
        // No member may be touched from here on. m_counted is still false, so the destructor
        // leaves the count alone.
        delete this;
        return FALSE;
    }
    if (foreground && foreground->isWindow())
        foreground->activateWindow();
    ++s_nOpenCount;
    m_counted = true;
    return TRUE;
}

void CSlidePopup::Close()
{
    // Without this the hold timer could still fire during the fall.
    KillTimer(ctl::kHoldTimerId);
    SetTimer(ctl::kSlideTimerId, ctl::kSlideIntervalMs);
    m_slide.Close();
    // One answer only: the controls stop answering while the popup slides away.
    m_closing = true;
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool CSlidePopup::HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT& result)
{
    if (message == WM_COMMAND && m_closing) {
        result = 0;
        return true;
    }
    return plat::Wnd::HandleMessage(self, message, wParam, lParam, result);
}

void CSlidePopup::OnTimer(UINT_PTR id)
{
    if (id == ctl::kSlideTimerId) {
        Step();
    } else if (id == ctl::kHoldTimerId) {
        KillTimer(ctl::kHoldTimerId);
        SetTimer(ctl::kSlideTimerId, ctl::kSlideIntervalMs);
        m_slide.Close();
    }
}

void CSlidePopup::Step()
{
    const ctl::SlideStep step = m_slide.Tick(s_hooks);
    if (step.destroy) {
        KillTimer(ctl::kSlideTimerId);
        Destroy();
        return;
    }
    if (step.move) {
        setGeometry(m_left, m_slide.Top(), m_width, m_slide.Visible());
        if (!isVisible())
            show();
    }
    if (step.riseDone) {
        KillTimer(ctl::kSlideTimerId);
        // A negative hold would turn into a huge unsigned interval, so it is raised to 0.
        SetTimer(ctl::kHoldTimerId, static_cast<UINT>(std::max(0, m_holdMs)));
        OnRiseDone();
        return;
    }
    if (step.riseHalf)
        OnRiseHalf();
    if (step.fallTwoThirds)
        OnFallTwoThirds();
    if (step.fallHalf)
        OnFallHalf();
}

void CSlidePopup::Destroy()
{
    m_closing = true;
    hide();
    // Deleted once this handler has returned: the timer dispatch still runs on this object.
    deleteLater();
}

void CSlidePopup::OnDraw(plat::Dc& dc, const RECT&)
{
    m_gradient.Paint(dc, ClientRect());
}
