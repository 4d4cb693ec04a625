/*
 * Lays out a grid of child widgets with draggable bars between them. CreateStatic must come first,
 * because it sizes the tables against which the other methods check their indexes. Ideal and
 * minimum sizes are only stored; RecalcLayout turns them into current sizes, places the panes and
 * invalidates the bars. BarRects derives the bars from those current sizes, and painting, cursor
 * and hit test all use it, so they agree. A drag rewrites one ideal size and lays out again.
 */
#include "controls/BitmapSplitterWnd.h"

#include "controls/SysColours.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Dc.h"

namespace
{

// Gives the layout only the ideal and minimum sizes; the current sizes are its result and not an
// input.
std::vector<ctl::PaneTrack> Infos(const auto& tracks)
{
    std::vector<ctl::PaneTrack> infos;
    for (const auto& track : tracks)
        infos.push_back(track.info);
    return infos;
}

// Start of pane i along one direction, from the inside edge.
int PaneStart(const auto& tracks, int index, int origin)
{
    // With panes of 100 and 50, a gap of 5 and an origin of 1, pane 2 starts at 1 + 105 + 55 =
    // 161.
    int at = origin;
    for (int i = 0; i < index; ++i)
        at += tracks[static_cast<std::size_t>(i)].current + ctl::kSplitterGap;
    return at;
}

} // namespace

CBitmapSplitterWnd::CBitmapSplitterWnd(QWidget* parent)
    : plat::Wnd(parent)
    , m_barColour(ctl::GetSysColor(ctl::COLOR_BTNSHADOW))
{
    // Without this Qt reports moves only while a button is held, and the cursor would not change
    // over a bar.
    setMouseTracking(true);
}

CBitmapSplitterWnd::~CBitmapSplitterWnd() = default;

BOOL CBitmapSplitterWnd::CreateStatic(QWidget* parent, int rows, int columns, DWORD style, UINT id)
{
    (void)style;
    // A pane id packs row and column in steps of 16, so a larger grid would give two panes the
    // same id.
    if (rows < 1 || columns < 1 || rows > 16 || columns > 16)
        return FALSE;
    m_rows.assign(static_cast<std::size_t>(rows), Track{});
    m_columns.assign(static_cast<std::size_t>(columns), Track{});
    m_panes.assign(static_cast<std::size_t>(rows * columns), nullptr);
    if (auto* outer = dynamic_cast<CBitmapSplitterWnd*>(parent)) {
        // Undoes IdFromRowCol: an index of 18 is row 1, column 2. The step is 16 whatever the
        // outer splitter's column count.
        const int index = static_cast<int>(id) - static_cast<int>(kFirstPaneId);
        const int row = index / 16, column = index % 16;
        if (index < 0 || row >= outer->GetRowCount() || column >= outer->GetColumnCount())
            return FALSE;
        setParent(outer);
        // Only the slot is filled. The outer splitter's ideal sizes are not touched, as CreateView
        // would do, so they come from SetRowInfo and SetColumnInfo.
        outer->PaneAt(row, column) = this;
    } else {
        setParent(parent);
    }
    SetControlId(static_cast<int>(id));
    // Qt hides a widget when its parent changes, so it has to be shown again.
    show();
    return TRUE;
}

// Returns the slot itself so that it can be assigned. It checks no range: callers must have done
// so.
QWidget*& CBitmapSplitterWnd::PaneAt(int row, int column)
{
    return m_panes[static_cast<std::size_t>(row * GetColumnCount() + column)];
}

BOOL CBitmapSplitterWnd::CreateView(int row, int column, QWidget* view, SIZE size)
{
    if (!view || row < 0 || column < 0 || row >= GetRowCount() || column >= GetColumnCount())
        return FALSE;
    view->setParent(this); // Qt's parent owns it
    PaneAt(row, column) = view;
    plat::SetControlIdOf(view, static_cast<int>(IdFromRowCol(row, column)));
    // The size belongs to the whole column and row, so the last view placed in a column sets its
    // width. It takes effect at the next RecalcLayout.
    m_columns[static_cast<std::size_t>(column)].info.ideal = size.cx;
    m_rows[static_cast<std::size_t>(row)].info.ideal = size.cy;
    view->show();
    return TRUE;
}

// Null means either an empty pane or an index outside the grid.
QWidget* CBitmapSplitterWnd::GetPane(int row, int column) const
{
    if (row < 0 || column < 0 || row >= GetRowCount() || column >= GetColumnCount())
        return nullptr;
    return m_panes[static_cast<std::size_t>(row * GetColumnCount() + column)];
}

UINT CBitmapSplitterWnd::IdFromRowCol(int row, int column) const
{
    // Row 1, column 2 gives 0xE900 + 18 = 0xE912.
    return kFirstPaneId + static_cast<UINT>(row * 16 + column);
}

// A row outside the grid is ignored. The panes do not move until RecalcLayout runs.
void CBitmapSplitterWnd::SetRowInfo(int row, int ideal, int minimum)
{
    if (row >= 0 && row < GetRowCount())
        m_rows[static_cast<std::size_t>(row)].info = {ideal, minimum};
}

void CBitmapSplitterWnd::SetColumnInfo(int column, int ideal, int minimum)
{
    if (column >= 0 && column < GetColumnCount())
        m_columns[static_cast<std::size_t>(column)].info = {ideal, minimum};
}

// On FALSE both outputs keep their old values. The current size is 0 until the first layout.
BOOL CBitmapSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const
{
    if (row < 0 || row >= GetRowCount())
        return FALSE;
    current = m_rows[static_cast<std::size_t>(row)].current;
    minimum = m_rows[static_cast<std::size_t>(row)].info.minimum;
    return TRUE;
}

BOOL CBitmapSplitterWnd::GetColumnInfo(int column, int& current, int& minimum) const
{
    if (column < 0 || column >= GetColumnCount())
        return FALSE;
    current = m_columns[static_cast<std::size_t>(column)].current;
    minimum = m_columns[static_cast<std::size_t>(column)].info.minimum;
    return TRUE;
}

void CBitmapSplitterWnd::SetBarBitmaps(const plat::Bitmap* vertical, const plat::Bitmap* horizontal)
{
    m_verticalBar = vertical;
    m_horizontalBar = horizontal;
}

// The area that panes and bars share. In a window narrower than two borders the width comes out
// negative and goes to the layout like that.
RECT CBitmapSplitterWnd::InsideRect() const
{
    RECT inside = ClientRect();
    inside.left += ctl::kSplitterBorder;
    inside.top += ctl::kSplitterBorder;
    inside.right -= ctl::kSplitterBorder;
    inside.bottom -= ctl::kSplitterBorder;
    return inside;
}

// All current sizes are settled before any pane is placed, because a pane's position depends on
// the sizes of those before it.
void CBitmapSplitterWnd::RecalcLayout()
{
    const RECT inside = InsideRect();
    const std::vector<int> widths = ctl::LayoutPaneTrack(Infos(m_columns), inside.Width());
    const std::vector<int> heights = ctl::LayoutPaneTrack(Infos(m_rows), inside.Height());
    for (std::size_t i = 0; i < widths.size(); ++i)
        m_columns[i].current = widths[i];
    for (std::size_t i = 0; i < heights.size(); ++i)
        m_rows[i].current = heights[i];

    for (int row = 0; row < GetRowCount(); ++row) {
        for (int column = 0; column < GetColumnCount(); ++column) {
            QWidget* pane = GetPane(row, column);
            if (!pane)
                continue;
            const int w = m_columns[static_cast<std::size_t>(column)].current;
            const int h = m_rows[static_cast<std::size_t>(row)].current;
            QRect place(PaneStart(m_columns, column, inside.left),
                        PaneStart(m_rows, row, inside.top), w, h);
            // A nested splitter's own border lies on this one's.
            if (dynamic_cast<CBitmapSplitterWnd*>(pane))
                place.adjust(-1, -1, 1, 1);
            // A pane already in its place is left alone.
            if (pane->geometry() != place)
                pane->setGeometry(place);
            // Tested on the track sizes and not on the rectangle: a nested splitter of width 0 has
            // just been grown to 2 px and must still be hidden.
            pane->setVisible(w > 0 && h > 0);
        }
    }
    // Without a context the bars are only invalidated; OnDraw paints them later.
    for (const RECT& bar : BarRects())
        OnDrawSplitter(nullptr, splitBar, bar);
}

// One bar follows each column and row but the last. With the inside starting at 1, a first column
// of 100 and a gap of 5, the bar covers x from 101 up to 106. OnLButtonDown relies on the vertical
// bars coming first.
std::vector<RECT> CBitmapSplitterWnd::BarRects() const
{
    const RECT inside = InsideRect();
    std::vector<RECT> bars;
    for (int column = 0; column + 1 < GetColumnCount(); ++column) {
        const int left = PaneStart(m_columns, column, inside.left) +
                         m_columns[static_cast<std::size_t>(column)].current;
        bars.push_back({left, inside.top, left + ctl::kSplitterGap, inside.bottom});
    }
    for (int row = 0; row + 1 < GetRowCount(); ++row) {
        const int top =
            PaneStart(m_rows, row, inside.top) + m_rows[static_cast<std::size_t>(row)].current;
        bars.push_back({inside.left, top, inside.right, top + ctl::kSplitterGap});
    }
    return bars;
}

void CBitmapSplitterWnd::OnDraw(plat::Dc& dc, const RECT& dirty)
{
    // What no pane covers (a hidden pane's place, the border in styles without one) is face.
    dc.FillSolidRect(dirty, ctl::GetSysColor(ctl::COLOR_BTNFACE));
    OnDrawSplitter(&dc, splitBorder, ClientRect());
    for (const RECT& bar : BarRects())
        OnDrawSplitter(&dc, splitBar, bar);
}

void CBitmapSplitterWnd::OnSize(int, int)
{
    RecalcLayout();
}

void CBitmapSplitterWnd::DrawPart(plat::Dc& dc, ESplitType type, const RECT& rect)
{
    if (type == splitBorder)
        return; // the border is the style's alone
    dc.FillSolidRect(rect, ctl::GetSysColor(ctl::COLOR_BTNFACE));
}

void CBitmapSplitterWnd::TileOver(plat::Dc& dc, const RECT& rect, const plat::Bitmap* bitmap)
{
    if (!bitmap || bitmap->Width() == 0 || bitmap->Height() == 0)
        return;
    // Tiles lie on a grid anchored at the client origin: the context's logical origin.
    dc.Tile(rect, *bitmap);
}

void CBitmapSplitterWnd::OnDrawSplitter(plat::Dc* dc, ESplitType type, const RECT& rect)
{
    if (!dc) {
        Invalidate(&rect);
        return;
    }
    // The direction is read from the shape alone: wider than high counts as a horizontal bar.
    const bool horizontal = rect.Width() > rect.Height();
    if (type == splitBorder) {
        switch (m_style) {
        case 0:
            dc->Draw3dRect(rect, ctl::GetSysColor(ctl::COLOR_BTNSHADOW),
                           ctl::GetSysColor(ctl::COLOR_BTNHIGHLIGHT));
            break;
        case 1:
            dc->Draw3dRect(rect, ctl::GetSysColor(ctl::COLOR_GRAYTEXT),
                           ctl::GetSysColor(ctl::COLOR_BTNHIGHLIGHT));
            break;
        case 4:
            dc->FrameRect(rect, m_barColour);
            break;
        // Styles 2 and 3 end here too and get no border.
        default:
            break;
        }
        return;
    }
    if (m_style < 0 || m_style > 4)
        return;
    // The face colour goes down first, so a bar has a ground in style 0 and where styles 2 and 3
    // have no bitmap to tile.
    DrawPart(*dc, type, rect);
    if (type != splitBar)
        return;
    switch (m_style) {
    case 1:
    case 4:
        dc->FillSolidRect(rect, m_barColour);
        break;
    case 2:
    case 3:
        TileOver(*dc, rect, horizontal ? m_horizontalBar : m_verticalBar);
        if (m_style == 3 && m_grip)
            dc->BitBlt(rect.left, rect.top, m_grip->Width(), m_grip->Height(), *m_grip, 0, 0);
        break;
    default:
        break;
    }
}

void CBitmapSplitterWnd::UpdateCursor(POINT point)
{
    for (const RECT& bar : BarRects()) {
        if (bar.Contains(point)) {
            // A wide bar lies between two rows and moves up and down, hence the vertical split
            // cursor. Where bars cross, the column bar is found first, just as in OnLButtonDown.
            setCursor(bar.Width() > bar.Height() ? Qt::SplitVCursor : Qt::SplitHCursor);
            return;
        }
    }
    unsetCursor();
}

void CBitmapSplitterWnd::OnLButtonDown(UINT, POINT point)
{
    const std::vector<RECT> bars = BarRects();
    // Splits the list into its two kinds: with 3 columns and 2 rows, bars 0 and 1 are column bars
    // and bar 2 is row bar 0.
    const int verticalBars = std::max(0, GetColumnCount() - 1);
    for (int i = 0; i < static_cast<int>(bars.size()); ++i) {
        if (!bars[static_cast<std::size_t>(i)].Contains(point))
            continue;
        m_tracking = true;
        m_trackColumn = i < verticalBars;
        m_trackIndex = m_trackColumn ? i : i - verticalBars;
        // Remembers how far inside the bar the grab was, so that the bar does not jump to the
        // pointer on the first move.
        m_trackOffset = m_trackColumn ? point.x - bars[static_cast<std::size_t>(i)].left
                                      : point.y - bars[static_cast<std::size_t>(i)].top;
        return;
    }
}

void CBitmapSplitterWnd::OnMouseMove(UINT, POINT point)
{
    if (!m_tracking) {
        UpdateCursor(point);
        return;
    }
    const RECT inside = InsideRect();
    auto& tracks = m_trackColumn ? m_columns : m_rows;
    const int origin = m_trackColumn ? inside.left : inside.top;
    // The bar's new left or top edge. If the pane starts at 1 and the bar was grabbed 2 px in, a
    // pointer at 153 puts the edge at 151 and the ideal size at 150.
    const int at = (m_trackColumn ? point.x : point.y) - m_trackOffset;
    // Only the pane before the bar gets a new ideal size, never below 0; the minimum is left to
    // the layout.
    tracks[static_cast<std::size_t>(m_trackIndex)].info.ideal =
        std::max(0, at - PaneStart(tracks, m_trackIndex, origin));
    RecalcLayout();
}

// The layout is already up to date from the last move, and the ideal size set by the drag stays.
void CBitmapSplitterWnd::OnLButtonUp(UINT, POINT)
{
    m_tracking = false;
}
