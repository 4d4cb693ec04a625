#pragma once

#include <vector>

#include "controls/SplitterLayout.h"
#include "platform/gui/Wnd.h"

namespace plat
{
class Bitmap;
class Dc;
} // namespace plat

// A static splitter of rows x columns panes with 5-px bars and a 1-px border. Styles: 0 sunken
// border, 1 grey border and bar colour, 2 bars tiled with the skin's bar bitmaps and no border,
// 3 as 2 with a grip, 4 everything in the bar colour; any other style draws nothing. Bar tiles are
// anchored to the splitter's origin, so bars of one direction continue one pattern.
class CBitmapSplitterWnd : public plat::Wnd
{
public:
    enum ESplitType : int { splitBox = 0, splitBar = 1, splitIntersection = 2, splitBorder = 3 };

    static constexpr UINT kFirstPaneId = 0xE900;

    explicit CBitmapSplitterWnd(QWidget* parent = nullptr);
    ~CBitmapSplitterWnd() override;

    // Makes the splitter a child of `parent`, or the pane `id` of a parent splitter.
    BOOL CreateStatic(QWidget* parent, int rows, int columns, DWORD style = 0,
                      UINT id = kFirstPaneId);
    // Puts a view in a pane; the splitter owns it from now on. The size is the ideal size.
    BOOL CreateView(int row, int column, QWidget* view, SIZE size);
    QWidget* GetPane(int row, int column) const;
    UINT IdFromRowCol(int row, int column) const;
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }

    void SetRowInfo(int row, int ideal, int minimum);
    void SetColumnInfo(int column, int ideal, int minimum);
    // Current and minimum size; FALSE for a bad index.
    BOOL GetRowInfo(int row, int& current, int& minimum) const;
    BOOL GetColumnInfo(int column, int& current, int& minimum) const;

    void SetStyle(int style) { m_style = style; }
    int GetStyle() const { return m_style; }
    // The bitmaps tiled over the bars in styles 2 and 3; the caller keeps them alive.
    void SetBarBitmaps(const plat::Bitmap* vertical, const plat::Bitmap* horizontal);

    virtual void RecalcLayout();
    // dc null: only invalidate the part.
    virtual void OnDrawSplitter(plat::Dc* dc, ESplitType type, const RECT& rect);

    // The bars between panes, vertical ones first, as the last layout placed them.
    std::vector<RECT> BarRects() const;

protected:
    void OnDraw(plat::Dc& dc, const RECT& dirty) override;
    void OnSize(int cx, int cy) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;

private:
    struct Track {
        ctl::PaneTrack info;
        int current = 0;
    };
    // The platform's drawing of a part.
    void DrawPart(plat::Dc& dc, ESplitType type, const RECT& rect);
    void TileOver(plat::Dc& dc, const RECT& rect, const plat::Bitmap* bitmap);
    RECT InsideRect() const;
    QWidget*& PaneAt(int row, int column);
    void UpdateCursor(POINT point);

    std::vector<Track> m_rows;
    std::vector<Track> m_columns;
    std::vector<QWidget*> m_panes; // row by row; children of this window
    int m_style = 0;
    COLORREF m_barColour;
    const plat::Bitmap* m_verticalBar = nullptr;
    const plat::Bitmap* m_horizontalBar = nullptr;
    const plat::Bitmap* m_grip = nullptr;
    // The bar being dragged: true for a column bar, its index, and the grab offset.
    bool m_tracking = false;
    bool m_trackColumn = false;
    int m_trackIndex = -1;
    int m_trackOffset = 0;
};
