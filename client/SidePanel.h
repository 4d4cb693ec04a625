#pragma once

#include <array>
#include <span>

#include "client/CardLayout.h"
#include "client/ClientViews.h"
#include "framework/GameFormView.h"

class CColumnListCtrl;
class CGameState;

namespace client
{

// The side panel's four columns of taken scoring cards, by view position, 16 cells each. A
// column's visible cells come first and stay in descending card order. Cells sit under the seat
// headers: column a spans [gap + a (bw + gap), (a + 1)(bw + gap)) for headers of bw x bh, with
// gap = (width - 4 bw) / 5, and cell k of a column at (centred 20 px miniature, bh + 15 k).
class TakenCardGrid
{
public:
    static constexpr int kColumns = 4;
    static constexpr int kCells = 16;
    static constexpr int kCellStep = 15;
    static constexpr int kMiniWidth = 20;
    using Column = std::array<CardSlot, kCells>;

    TakenCardGrid() { Clear(); }

    void Clear();
    void Layout(int clientWidth, SIZE header);
    SIZE Header() const { return m_header; }
    int Gap() const { return (m_width - kColumns * m_header.cx) / 5; }
    RECT ColumnRect(int column) const;

    // Into the first free cell, the visible cells then sorted; false (nothing changed) for a full
    // column, a column outside 0-3 or a card outside 0-51.
    bool Add(int column, int card);
    // The first free cell and its origin; -1 when the column is full or unknown.
    int FreeCell(int column, int& x, int& y) const;
    // The cell of the first column (0 to 3) that shows the card; -1 when none does.
    int Find(int card) const;
    // The column shows exactly these cards (at most 16, each 0-51; others are the caller's to
    // refuse), in the given order.
    void Set(int column, std::span<const int> cards);
    const Column& Cells(int column) const { return m_cells[column]; }
    int Count(int column) const;

private:
    std::array<Column, kColumns> m_cells{};
    int m_width = 0;
    SIZE m_header{};
};

// The results list's deal number: the deal state's, one more once a later deal has ended.
int ResultsDealNumber(int gameCount, bool gameRunning);
// Deal columns for that number: four until the fifth deal, then one per completed deal, never
// more than the score table holds.
int ResultsDealColumns(int dealNumber);

} // namespace client

// The taken scoring cards of each seat and the results list: the second pane of the right column.
class CTableView2 : public CGameFormView, public client::SidePanelSink
{
public:
    static constexpr int kListId = 1071;
    static constexpr int kMaxDeals = 100;
    static constexpr COLORREF kBackground = 0x8DC3AD;
    static constexpr COLORREF kSeparator = 0x68A687;
    static constexpr COLORREF kListBackground = 0xFFFFF0;

    explicit CTableView2(QWidget* parent = nullptr);
    ~CTableView2() override;

    virtual void OnInitialUpdate();
    // The table view it reads headers, card pictures and names from; the frame sets it.
    void SetTable(client::SidePanelTable* table);

    // client::SidePanelSink
    void ClearTakenCards() override;
    void AddTakenCard(int viewPos, int card) override;
    int GetFreeCell(int viewPos, int& x, int& y) const override;
    int FindTakenCard(int card) const override;
    void SetTakenCards(int chair, std::span<const int> cards) override;
    void SetPigHolder(int viewPos) override;
    void SetSheepHolder(int viewPos) override;
    void RedrawHeaders() override;
    void RestoreFromGameState() override;

    RECT GetColumnRect(int viewPos) const { return m_grid.ColumnRect(viewPos); }
    const client::TakenCardGrid& Grid() const { return m_grid; }
    int PigHolder() const { return m_pigHolder; }
    int SheepHolder() const { return m_sheepHolder; }
    CColumnListCtrl* ResultsList() const { return m_list; }

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

protected:
    void OnDraw(plat::Dc& dc, const RECT& dirty) override;
    void OnSize(int cx, int cy) override;

private:
    void OnRoomEntered();
    void LayoutCells();
    void DrawHeaders(plat::Dc& dc) const;
    void DrawTakenCards(plat::Dc& dc) const;
    void DrawMiniature(plat::Dc& dc, const CCardArea& cards, int card, int x, int y,
                       int roomOptions) const;
    void FillResultsList();
    void SetListRowHeight(int height);
    void Refresh();

    client::SidePanelTable* m_table = nullptr;
    client::TakenCardGrid m_grid;
    CColumnListCtrl* m_list = nullptr; // a Qt child
    // Shown in the results list; nothing in the program scores into them yet.
    std::array<std::array<int, kMaxDeals>, 4> m_dealScores{};
    std::array<int, 4> m_totalScores{};
    int m_pigHolder = -1;
    int m_sheepHolder = -1;
};
