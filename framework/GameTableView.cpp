/*
 * Runs the table view's two timers, sends the table-change requests and paints the background. A
 * successful ChangeTable leads through OnChangeTableDone to StartNoStartTimer, which arms a
 * time-out on the main frame if the room changes tables and m_noStartSeconds is positive.
 * InitNoStartTimeout or SetNoStartSeconds must therefore have set the seconds beforehand. For both
 * timers a stored id of 0 means not running.
 */
#include "framework/GameTableView.h"

#include <string>

#include "framework/GameApp.h"
#include "framework/GameConnection.h"
#include "platform/core/Timer.h"

CGameTableView::CGameTableView(QWidget* parent)
    : CGameFormView(parent)
{
}

CGameTableView::~CGameTableView()
{
    StopSecondTimer();
    StopNoStartTimer();
}

void CGameTableView::StartSecondTimer()
{
    // A running clock is stopped first, so a restart begins a full second anew.
    if (m_clockTimer != 0)
        KillTimer(m_clockTimer);
    m_clockTimer = SetTimer(kClockTimer, 1000);
}

void CGameTableView::StopSecondTimer()
{
    if (m_clockTimer == 0)
        return;
    KillTimer(m_clockTimer);
    m_clockTimer = 0;
}

namespace
{

// The room's options that govern changing tables: a random-seat room with bit 7 of word 2.
bool ChangesTables(const CGameApp& app)
{
    return app.Room().IsRandomSeatRoom() && app.Room().HasRoomOption2Bit7();
}

} // namespace

void CGameTableView::ChangeTable()
{
    CGameApp* app = GetApp();
    // Rooms with bit 1 of word 2 are left out here; SendStartCheck serves just those, so one room
    // never uses both requests.
    if (app == nullptr || !ChangesTables(*app) || app->Room().HasRoomOption2Bit1())
        return;
    std::string error;
    if (CGameConnection* connection = app->GetConnection();
        connection != nullptr && connection->ChangeTable(error))
        OnChangeTableDone();
}

void CGameTableView::SendStartCheck()
{
    CGameApp* app = GetApp();
    if (app == nullptr || !app->Room().HasRoomOption2Bit1())
        return;
    std::string error;
    if (CGameConnection* connection = app->GetConnection())
        connection->Send201302(error);
}

void CGameTableView::OnChangeTableDone()
{
    StartNoStartTimer();
}

void CGameTableView::InitNoStartTimeout()
{
    // In other rooms the seconds keep their former value.
    if (const CGameApp* app = GetApp(); app != nullptr && ChangesTables(*app))
        m_noStartSeconds = kDefaultNoStartSeconds;
}

void CGameTableView::StartNoStartTimer()
{
    // Stopping comes before the checks, so a call that may not start a timer still ends the old
    // one.
    StopNoStartTimer();
    const CGameApp* app = GetApp();
    if (app == nullptr || !ChangesTables(*app) || m_noStartSeconds < 1)
        return;
    const plat::WindowHandle frame = app->MainFrameWindow();
    // The timer belongs to the frame, not this view, and must be killed with the same window. The
    // default of 120 seconds gives 120000 ms.
    m_noStartTimer = ::SetTimer(frame, kNoStartTimer, static_cast<UINT>(m_noStartSeconds) * 1000);
}

void CGameTableView::StopNoStartTimer()
{
    if (m_noStartTimer == 0)
        return;
    if (const CGameApp* app = GetApp())
        ::KillTimer(app->MainFrameWindow(), m_noStartTimer);
    // The id is cleared even when there is no application left to ask for the frame.
    m_noStartTimer = 0;
}

void CGameTableView::DrawBackground(plat::Dc& dc, const RECT& rect) const
{
    // A cloth without width has nothing to tile, so the plain colour is used.
    if (m_cloth.IsNull() || m_cloth.Width() == 0) {
        dc.FillSolidRect(rect, m_tableColour);
        return;
    }
    dc.Tile(rect, m_cloth);
}

void CGameTableView::SetCursorMode(int mode)
{
    switch (mode) {
    case kArrow:
        setCursor(Qt::ArrowCursor);
        break;
    case kHand:
        setCursor(Qt::PointingHandCursor);
        break;
    case kSizeAll:
        setCursor(Qt::SizeAllCursor);
        break;
    default:
        break;
    }
    // The mode is stored even when it matches no cursor, so CursorModeValue returns the last value
    // asked for.
    m_cursorMode = mode;
}

void CGameTableView::OnSize(int cx, int cy)
{
    if (CheckSize(cx, cy) != 0)
        Invalidate();
}
