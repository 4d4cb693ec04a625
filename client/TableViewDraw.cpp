/*
 * Paints the table in two ways. OnDraw composes the whole picture from back to front, while
 * methods such as ShowCannotThrow and ShowWaitOverlay change a flag and then ask for a repaint of
 * just the rectangle it affects. Both ways rely on the same geometry, worked out afresh from the
 * picture size, so a box drawn in one method and repainted in another has to be changed in both.
 * The exposure marks read the marks table of the card area, and the pig and sheep marks remember
 * where they were drawn so that they can be removed later.
 */
#include "client/GameState.h"
#include "client/ResultDlg.h"
#include "client/TableView.h"
#include "framework/RoomState.h"
#include "platform/gui/Dc.h"
#include "platform/gui/SkinLib.h"

// Painting the table: the whole picture into the back buffer, and the marks, overlays and plates
// that partial repaints compose over the background.

namespace
{

// View position of the own seat; 0 to 2 are the other three, so loops that stop before it leave
// the own seat out.
constexpr int kOwn = 3;
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
enum FileBitmap { kReady, kShuZhuang, kShuXian, kHengZhuang, kHengXian, kAuto, kCannot, kWait };

} // namespace

void CTableView::DrawTableBackground(plat::Dc& dc, const RECT& rect)
{
    DrawBackground(dc, rect);
    LogoPicture& logo = m_logoPicture;
    if (logo.file.empty())
        return;
    const SIZE size = CTableBase::PictureSize(*this);
    const int w = size.cx;
    const int h = size.cy;
    // The box is 390 by 375 around the centre: a 1000 x 700 picture gives left 305, top 163, right
    // 695, bottom 538.
    const RECT box{w / 2 - 195, h / 2 - 187, w / 2 + 195, h / 2 + 188};
    const RECT part = IntersectRects(box, rect);
    if (part.IsEmpty())
        return;
    // The composed picture already holds the cloth under the logo, so it goes stale when the box
    // moves or the background changes. The decoded logo was let go after the last composition and
    // is then decoded again from the kept file bytes.
    if (logo.picture.IsNull() || logo.box != box || logo.backgroundVersion != BackgroundVersion()) {
        if (!m_logo) {
            m_logo = std::make_unique<plat::PngImage>();
            m_logo->LoadBytes(logo.file);
        }
        // Drawn where the box lies in the view, so the cloth's tiles line up with the view's.
        logo.picture = plat::Bitmap(box.Width(), box.Height());
        plat::Dc at(logo.picture);
        // View coordinates stay valid while drawing into the small picture: the box's top-left
        // corner lands on its pixel (0, 0).
        at.SetViewportOrg(-box.left, -box.top);
        DrawBackground(at, box);
        m_logo->Draw(at, box, box, true);
        logo.box = box;
        logo.backgroundVersion = BackgroundVersion();
        m_logo.reset();
    }
    dc.BitBlt(part.left, part.top, part.Width(), part.Height(), logo.picture, part.left - box.left,
              part.top - box.top);
}

void CTableView::DrawKeyedBitmap(plat::Dc& dc, const plat::Bitmap& bitmap, int x, int y, int w,
                                 int h, COLORREF key, bool draw) const
{
    if (draw && !bitmap.IsNull())
        dc.KeyedBlt(x, y, w, h, bitmap, 0, 0, key);
}

void CTableView::OnDraw(plat::Dc& dc, const RECT& dirty)
{
    // The whole client area is composed whatever the dirty rectangle is. What is drawn later
    // covers what came before, so the order of the calls is the stacking order.
    const RECT all = ClientRect();
    DrawTableBackground(dc, all);
    DrawPigSheepMarks(dc);
    CCardArea& a = *m_area;
    a.SetViewSize(width(), height());
    a.DrawDeck(dc);
    // The kitty normally lies under the hands. In the result ordering it is drawn after the hands
    // and the other seats' played cards instead, and so above them.
    if (!a.ResultOrdering())
        a.DrawKitty(dc);
    for (int v = 0; v <= kOwn; ++v)
        a.DrawHand(dc, v);
    for (int v = 0; v < kOwn; ++v)
        a.DrawPlayedCards(dc, v);
    if (a.ResultOrdering())
        a.DrawKitty(dc);
    a.DrawPlayedCards(dc, kOwn);
    for (int v = 0; v <= kOwn; ++v)
        DrawExposedCards(dc, v);
    m_seats.DrawClock(dc);
    DrawOverlays(dc, dirty);
    for (int v = 0; v <= kOwn; ++v)
        m_seats.DrawPlate(dc, v);
    skinppSetBackgroundDC(Handle(), dc);
}

void CTableView::DrawOverlays(plat::Dc& dc, const RECT&)
{
    const SIZE size = CTableBase::PictureSize(*this);
    const int w = size.cx;
    const int h = size.cy;
    const RECT autoBanner = client::AutoBannerRect(w, h);
    const RECT wait = client::WaitBannerRect(w, h);
    DrawKeyedBitmap(dc, m_files[kAuto], autoBanner.left, autoBanner.top, 250, 35, kMagenta,
                    m_autoOverlay);
    // This box must match the one ShowCannotThrow repaints: 278 wide from w / 2 - 139, and 23 high
    // from h - 220 to h - 197.
    DrawKeyedBitmap(dc, m_files[kCannot], w / 2 - 139, h - 220, 278, 23, kMagenta, m_cannotThrow);
    DrawKeyedBitmap(dc, m_files[kWait], wait.left, wait.top, 260, 45, kMagenta, m_waitOverlay);
}

void CTableView::RepaintRect(const RECT& rect)
{
    if (!rect.IsEmpty())
        PaintNow(&rect);
}

void CTableView::ShowCannotThrow(bool show)
{
    // The flag changes before the repaint because DrawOverlays reads it. Hiding takes the same
    // road: the box is repainted without the banner.
    m_cannotThrow = show;
    const SIZE size = CTableBase::PictureSize(*this);
    const int w = size.cx;
    const int h = size.cy;
    RepaintRect(RECT{w / 2 - 139, h - 220, w / 2 + 139, h - 197});
}

void CTableView::ShowWaitOverlay()
{
    m_waitOverlay = true;
    const SIZE size = CTableBase::PictureSize(*this);
    RepaintRect(client::WaitBannerRect(size.cx, size.cy));
}

void CTableView::RepaintInfoCorner()
{
    RepaintRect(RECT{0, 0, 68, 54});
}

RECT CTableView::GetPlateRect(int viewPos) const
{
    const SIZE size = CTableBase::PictureSize(*this);
    return client::SeatPlateRect(viewPos, size.cx, size.cy);
}

void CTableView::DrawPlate(plat::Dc& dc, int viewPos)
{
    m_seats.DrawPlate(dc, viewPos);
}

const plat::Bitmap* CTableView::PlateBitmap(bool side, bool marked) const
{
    // The side flag picks the pair and the marked flag the bitmap within it. A bitmap that is not
    // loaded is reported as null, so callers need a null check.
    const plat::Bitmap& b =
        m_files[side ? (marked ? kShuZhuang : kShuXian) : (marked ? kHengZhuang : kHengXian)];
    return b.IsNull() ? nullptr : &b;
}

const plat::Bitmap* CTableView::ReadyBitmap() const
{
    return m_files[kReady].IsNull() ? nullptr : &m_files[kReady];
}

void CTableView::DrawPlayedCards(plat::Dc& dc, int viewPos)
{
    m_area->DrawPlayedCards(dc, viewPos);
}

RECT CTableView::ResultRect() const
{
    if (!m_result || !m_result->isVisible())
        return {};
    const QRect g = m_result->geometry();
    return MakeRect(g.x(), g.y(), g.width(), g.height());
}

RECT CTableView::ExposeMarkRect(int viewPos) const
{
    const int chair = CTableBase::ViewPosToChair(viewPos, m_svc ? m_svc->Room().GetMyChair() : -1);
    // Slot 8 of a chair's row holds its number of shown cards, kept up to date by OnCardsExposed.
    // With none, or with no valid chair, the strip has no extent and RepaintRect skips it. Two
    // cards at position 1 give a strip 56 wide.
    const int n = chair >= 0 && chair < 4 ? m_area->Marks().table[chair][8] : 0;
    const RECT p = GetPlateRect(viewPos);
    switch (viewPos) {
    case 0:
        return RECT{p.left - 1, p.bottom, p.left + 27, p.bottom + 22 * n};
    case 2:
        return RECT{p.left - 2, p.bottom, p.left + 24, p.bottom + 22 * n};
    case 1:
        return RECT{p.right, p.top, p.right + 28 * n, p.top + 22};
    case 3:
        return RECT{p.right, p.top, p.right + 29 * n, p.top + 22};
    default:
        return {};
    }
}

void CTableView::DrawExposedCards(plat::Dc& dc, int viewPos)
{
    const int chair = CTableBase::ViewPosToChair(viewPos, m_svc ? m_svc->Room().GetMyChair() : -1);
    if (chair < 0 || chair > 3)
        return;
    const RECT box = ExposeMarkRect(viewPos);
    const RECT p = GetPlateRect(viewPos);
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        // Only the value 2, a shown exposure, is drawn. The counter k moves on for drawn marks
        // alone, so shown cards at indexes 0 and 3 take cells 0 and 1 without a gap.
        if (m_area->Marks().table[chair][i] != 2)
            continue;
        RECT cell{};
        // The cells have to stay inside ExposeMarkRect, which is what gets repainted. At position
        // 3 the step is 29 for a cell 28 wide, leaving one pixel between marks.
        if (viewPos == 0 || viewPos == 2)
            cell = RECT{box.left, p.bottom + 22 * k, box.right, p.bottom + 22 * (k + 1)};
        else
            cell = MakeRect(p.right + (viewPos == 1 ? 28 : 29) * k, p.top, 28, 22);
        m_exposeMarks[i].Draw(dc, cell, cell, viewPos != 2);
        ++k;
    }
}

void CTableView::DrawExposedCards()
{
    for (int v = 0; v <= kOwn; ++v)
        RepaintRect(ExposeMarkRect(v));
}

void CTableView::DrawPigSheepMarks(plat::Dc& dc)
{
    if (!(RoomOptions() & client::kRoomHeartsRemap) || m_pig.IsNull())
        return;
    if (m_pigHolder < 0 && m_sheepHolder < 0)
        return;
    const int W = m_pig.Width();
    const int H = m_pig.Height();
    // Two missing holders have already returned above, so equality here means that one seat holds
    // both and the marks must lie next to each other. At position 0 the pig goes at the plate's
    // bottom and the sheep one mark height below it.
    const bool same = m_pigHolder == m_sheepHolder;
    auto place = [&](int holder, bool pig) -> POINT {
        const RECT r = GetPlateRect(holder);
        switch (holder) {
        case 0:
            return {r.right, same && !pig ? r.bottom + H : r.bottom};
        case 1:
            return {same && pig ? r.left - 2 * W : r.left - W, r.bottom};
        case 2:
            if (same)
                return {r.left - 10 - W, pig ? r.top - 2 * H : r.top - H};
            return {pig ? r.left - 10 - W : r.left - W, r.top - H};
        default:
            if (same)
                return {pig ? r.right + 10 : r.right + 10 + W, r.bottom - H};
            return {pig ? r.right + 10 : r.right + 18, r.bottom - H};
        }
    };
    for (const bool pig : {true, false}) {
        const int holder = pig ? m_pigHolder : m_sheepHolder;
        const plat::Bitmap& mark = pig ? m_pig : m_sheep;
        if (holder < 0 || holder > kOwn || mark.IsNull())
            continue;
        const POINT at = place(holder, pig);
        const RECT r = MakeRect(at.x, at.y, W, H);
        // The keyed copy leaves the black pixels out, so the background is restored first;
        // otherwise an earlier mark would show through when only the marks are drawn again.
        DrawTableBackground(dc, r);
        dc.KeyedBlt(at.x, at.y, W, H, mark, 0, 0, kBlack);
        // The area grows with each mark drawn, so it also covers places a mark has since left,
        // until RepaintMarksArea empties it.
        m_marksRect = UnionRects(m_marksRect, r);
    }
}

void CTableView::DrawMarks(plat::Dc& dc, const RECT&)
{
    DrawPigSheepMarks(dc);
}

void CTableView::RedrawPigSheepMarks()
{
    // The marks go straight into the back buffer and only their area is shown, without composing
    // the whole table.
    plat::Dc dc(BackBuffer());
    DrawPigSheepMarks(dc);
    ShowNow(m_marksRect);
}

void CTableView::RepaintMarksArea()
{
    // The area is copied before it is cleared, and the holders are cleared before the repaint;
    // otherwise the repaint would draw the same marks again.
    const RECT r = m_marksRect;
    m_pigHolder = -1;
    m_sheepHolder = -1;
    m_marksRect = RECT{};
    RepaintRect(r);
}

void CTableView::SetTablePigHolder(int viewPos)
{
    // Anything outside 0 to 3 is stored as -1, no holder. Nothing is drawn here;
    // RedrawPigSheepMarks does that.
    m_pigHolder = viewPos >= 0 && viewPos <= kOwn ? viewPos : -1;
}

void CTableView::SetTableSheepHolder(int viewPos)
{
    m_sheepHolder = viewPos >= 0 && viewPos <= kOwn ? viewPos : -1;
}
