/*
 * Turns chair numbers into screen positions and back, and answers size questions for the table's
 * drawing code. The short forms fetch the own chair from the application on each call and pass it
 * to the two-argument forms, which do the arithmetic. Without an application, chairs count from -1
 * and view sizes are 0.
 */
#include "client/TableBase.h"

#include "framework/GameApp.h"
#include "framework/GameTableView.h"
#include "platform/gui/Wnd.h"

namespace
{

int OwnChair()
{
    const CGameApp* app = CGameApp::Get();
    return app ? app->GetMyChair() : -1;
}

const CGameTableView* MainTableView()
{
    const CGameApp* app = CGameApp::Get();
    return app ? app->GetTableView() : nullptr;
}

} // namespace

SIZE CTableBase::PictureSize(const plat::Wnd& wnd)
{
    const QImage& picture = wnd.BackBuffer();
    // With no back buffer yet, the widget's own size stands in.
    if (picture.isNull())
        return SIZE{wnd.width(), wnd.height()};
    return SIZE{picture.width(), picture.height()};
}

int CTableBase::GetViewWidth()
{
    const CGameTableView* view = MainTableView();
    return view ? view->GetClientWidth() : 0;
}

int CTableBase::GetViewHeight()
{
    const CGameTableView* view = MainTableView();
    return view ? view->GetClientHeight() : 0;
}

int CTableBase::ChairToViewPos(int chair)
{
    return ChairToViewPos(chair, OwnChair());
}

int CTableBase::ViewPosToChair(int viewPos)
{
    return ViewPosToChair(viewPos, OwnChair());
}

// C++'s % keeps the dividend's sign, as the system's did; it matters only while own is -1.
int CTableBase::ChairToViewPos(int chair, int own)
{
    // With own = 2, chair 2 gives 3, chair 3 gives 0, chair 0 gives 1 and chair 1 gives 2;
    // ViewPosToChair undoes this, position 1 giving (2 + 2) % 4 = 0.
    if (chair == own)
        return 3;
    if (chair == (own + 1) % 4)
        return 0;
    if (chair == (own + 2) % 4)
        return 1;
    if (chair == (own + 3) % 4)
        return 2;
    return -1;
}

int CTableBase::ViewPosToChair(int viewPos, int own)
{
    switch (viewPos) {
    case 0:
        return (own + 1) % 4;
    case 1:
        return (own + 2) % 4;
    case 2:
        return (own + 3) % 4;
    case 3:
        return own;
    default:
        return -1;
    }
}

void CTableBase::GetSeatOrientation(int viewPos, int& a, int& b)
{
    if (viewPos == 0 || viewPos == 2) {
        a = 1;
        b = 3;
    } else if (viewPos == 1 || viewPos == 3) {
        a = 0;
        b = 2;
    }
}
