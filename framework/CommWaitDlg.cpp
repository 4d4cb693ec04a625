/*
 * Drives a small status window from posted messages. HandleMessage turns WM_COMM_STATUS into
 * ShowText or Hide and WM_WAIT_SKINPATH into OnSkinPath, which reloads the picture and the bar
 * colours and repaints. ShowText starts the bar when the window appears, and a positive time arms
 * the hide timer, whose tick ends in Hide. Text and skin path arrive as heap blocks that the
 * handler copies and frees.
 */
#include "framework/CommWaitDlg.h"

#include <QGuiApplication>
#include <QScreen>

#include "controls/SysColours.h"
#include "framework/Helpers.h"
#include "framework/WaitBar.h"
#include "platform/core/Payload.h"
#include "platform/core/Profile.h"

namespace
{

// The template's 207 x 45 dialog units and its two controls, in pixels of the 9-point font.
constexpr int DluX(int dlu)
{
    // Adding half the divisor rounds to the nearest pixel: DluX(207) is (1242 + 2) / 4 = 311, and
    // DluY(45) is (585 + 4) / 8 = 73.
    return (dlu * 6 + 2) / 4;
}
constexpr int DluY(int dlu)
{
    return (dlu * 13 + 4) / 8;
}
// Far edges are converted after the addition, so rounding errors of position and size do not add
// up: the text's right edge is DluX(191) = 287.
constexpr RECT kTextRect{DluX(17), DluY(12), DluX(17 + 174), DluY(12 + 18)};
constexpr RECT kBarRect{DluX(5), DluY(32), DluX(5 + 197), DluY(32 + 9)};

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // The slash is kept so that a file name can be appended directly; a path without one gives an
    // empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

CCommWaitDlg::CCommWaitDlg(const std::string& skinIni)
    : plat::Wnd(nullptr)
    , m_bar(new CWaitBar(this))
    , m_textRect(kTextRect)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    resize(DluX(207), DluY(45));
    m_bar->setGeometry(kBarRect.left, kBarRect.top, kBarRect.right - kBarRect.left,
                       kBarRect.bottom - kBarRect.top);
    SetRunsDuringHolds(true);
    // Must follow the creation of the bar, since loading the skin sets the bar's colours.
    OnSkinPath(skinIni);
}

CCommWaitDlg::~CCommWaitDlg() = default;

void CCommWaitDlg::ShowText(const std::string& utf8, int seconds)
{
    m_text = utf8;
    // Centred again for each text: on a screen 1920 wide the 311-pixel window goes to x = (1920 -
    // 311) / 2 = 804.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    // Only a hidden window starts the bar; a new text in a visible one leaves the animation
    // running.
    if (!isVisible()) {
        show();
        m_bar->Start(kBarPeriodMs);
    }
    raise();
    if (seconds > 0)
        m_hideTimer = SetTimer(kHideTimer, static_cast<UINT>(seconds) * 1000);
    // Painted at once, because the user-interface thread may go on waiting and not get to an
    // ordinary repaint.
    PaintNow();
}

void CCommWaitDlg::Hide()
{
    // Zero means no timer is running. OnTimer checks it too, so a tick that was already queued
    // when the timer was killed does not hide a newer text.
    if (m_hideTimer != 0) {
        KillTimer(m_hideTimer);
        m_hideTimer = 0;
    }
    m_bar->Stop();
    hide();
}

void CCommWaitDlg::OnSkinPath(const std::string& skinIni)
{
    m_skinIni = skinIni;
    LoadSkin();
    Invalidate();
    m_bar->Invalidate();
}

void CCommWaitDlg::LoadSkin()
{
    COLORREF foreground = kDefaultBarForeground;
    COLORREF background = kDefaultBarBackground;
    // Picture and colours go back to the defaults first, so a skin that lacks an entry does not
    // keep the previous skin's.
    m_background = plat::Bitmap();
    if (!m_skinIni.empty()) {
        const std::string file =
            GetPrivateProfileString("BitmapResource", "CommDlgBK", "", m_skinIni).substr(0, 257);
        if (!file.empty())
            m_background = plat::LoadBitmapFile(FolderOf(m_skinIni) + file);
        foreground = fw::ParseColor(
            GetPrivateProfileString("CommColors", "WaitBarfg", "", m_skinIni), foreground);
        background = fw::ParseColor(
            GetPrivateProfileString("CommColors", "WaitBarbg", "", m_skinIni), background);
    }
    m_bar->SetColors(foreground, background);
}

void CCommWaitDlg::DrawBackground(plat::Dc& dc, const RECT& rect)
{
    // The whole picture is stretched over the rectangle whatever its size; without one the plain
    // button colour fills it.
    if (!m_background.IsNull() && m_background.Width() > 0) {
        dc.StretchBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      m_background, 0, 0, m_background.Width(), m_background.Height());
        return;
    }
    dc.FillSolidRect(rect, ctl::GetSysColor(ctl::COLOR_BTNFACE));
}

void CCommWaitDlg::OnDraw(plat::Dc& dc, const RECT&)
{
    DrawBackground(dc, ClientRect());
    // The static text is transparent: the skin's background shows through it.
    dc.SetBkMode(plat::BkMode::Transparent);
    dc.SetTextColor(0);
    RECT text = m_textRect;
    dc.DrawText(m_text, text, plat::DT_LEFT | plat::DT_WORDBREAK);
}

void CCommWaitDlg::OnTimer(UINT_PTR id)
{
    if (id == kHideTimer && m_hideTimer != 0) {
        Hide();
        return;
    }
    plat::Wnd::OnTimer(id);
}

bool CCommWaitDlg::HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam,
                                 LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_COMM_STATUS: {
        // From the communication thread: a heap text (ours now) and its seconds, or 0 to hide.
        auto* text = plat::FromParam<char>(wParam);
        if (text == nullptr) {
            Hide();
        } else {
            // Copied before the block is freed, because ShowText works on a reference.
            const std::string copy(text);
            plat::FreeTextPayload(text);
            ShowText(copy, static_cast<int>(lParam));
        }
        result = 0;
        return true;
    }
    case WM_WAIT_SKINPATH: {
        auto* path = plat::FromParam<char>(wParam);
        // A null path becomes an empty one, which brings back the default look.
        const std::string copy = path != nullptr ? std::string(path) : std::string();
        plat::FreeTextPayload(path);
        OnSkinPath(copy);
        result = 0;
        return true;
    }
    default:
        return plat::Wnd::HandleMessage(self, message, wParam, lParam, result);
    }
}
