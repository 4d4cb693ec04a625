#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QHeaderView>
#include <QTreeWidget>

#include "controls/ColumnSpec.h"
#include "platform/core/WinTypes.h"
#include "platform/gui/GdiTypes.h"

// Column formats, item states and the one extended style the program uses, with the system's
// values.
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
inline constexpr UINT LVIS_FOCUSED = 0x1;
inline constexpr UINT LVIS_SELECTED = 0x2;
inline constexpr UINT LVNI_ALL = 0x0;
inline constexpr UINT LVNI_FOCUSED = 0x1;
inline constexpr UINT LVNI_SELECTED = 0x2;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;

// The list's header: the platform's header, with an arrow on one column when one is set.
class CArrowHeaderCtrl : public QHeaderView
{
public:
    explicit CArrowHeaderCtrl(QWidget* parent = nullptr);

    // The column that shows the arrow (-1: none) and whether it points up.
    void SetArrow(int column, bool up);
    int ArrowColumn() const { return m_arrowColumn; }
    bool ArrowUp() const { return m_arrowUp; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_arrowColumn = -1;
    bool m_arrowUp = true;
};

// The report-style list of the player list: columns from one column spec text, lookup of a row by
// its item data, per-row colour and bold font set by the owner. Texts in and out are GBK.
class CColumnListCtrl : public QTreeWidget
{
public:
    static constexpr int kMaxLockedColumns = 256;

    explicit CColumnListCtrl(QWidget* parent = nullptr);

    CArrowHeaderCtrl& Header() { return *m_header; }

    // Keeps a copy of the column spec; changes no column.
    void SetColumnSpec(std::string_view specGbk) { m_spec.assign(specGbk); }
    const std::string& GetColumnSpec() const { return m_spec; }
    // Replaces every column by the column spec's columns.
    void ApplyColumnSpec();
    void InsertColumns(const std::vector<ctl::ColumnDef>& columns);
    void DeleteAllColumns();
    // Index of the column spec's first column with that title, without regard to case; -1 when
    // none.
    int FindColumn(std::string_view titleGbk) const;
    void AddExtendedStyle(DWORD bits);
    DWORD GetExtendedStyle() const { return m_extendedStyle; }
    // A locked column keeps its width: the user cannot drag its edge.
    void SetColumnLock(int column, bool locked);
    bool IsColumnLocked(int column) const;

    // Rows.
    int GetItemCount() const { return topLevelItemCount(); }
    // Inserts a row at `row` (clamped to the end); its index, or -1.
    int InsertItem(int row, std::string_view textGbk, const QPixmap& image = {});
    BOOL SetItemText(int row, int column, std::string_view textGbk);
    std::string GetItemText(int row, int column) const;
    BOOL SetItemImage(int row, const QPixmap& image);
    BOOL SetItemData(int row, DWORD_PTR data);
    DWORD_PTR GetItemData(int row) const;
    BOOL DeleteItem(int row);
    BOOL DeleteAllItems();
    // The first row after `start` (-1: from the top) with the state; -1 when none.
    int GetNextItem(int start, UINT flags) const;
    UINT GetItemState(int row, UINT mask) const;
    BOOL SetItemState(int row, UINT state, UINT mask);
    // Clears the selection of every row, keeping the focus; the row count.
    int ClearSelection();
    // The first row from the top whose item data equals the value; -1 when none.
    int FindItemByData(DWORD_PTR data) const;
    // CLR_INVALID gives the row back the list's own background.
    BOOL SetRowBackground(int row, COLORREF colour);
    BOOL SetRowBold(int row, bool bold);

    // NM_CLICK and NM_DBLCLK with the row; the context menu with the screen point of a right
    // click, or (-1, -1) from the keyboard.
    void SetClickHandler(std::function<void(int row)> handler) { m_onClick = std::move(handler); }
    void SetDoubleClickHandler(std::function<void(int row)> handler)
    {
        m_onDoubleClick = std::move(handler);
    }
    void SetContextMenuHandler(std::function<void(QPoint screen)> handler)
    {
        m_onContextMenu = std::move(handler);
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTreeWidgetItem* Row(int row) const;
    void ApplyFormat(QTreeWidgetItem& item) const;

    CArrowHeaderCtrl* m_header;
    std::string m_spec;
    std::vector<int> m_formats;
    std::array<bool, kMaxLockedColumns> m_locked{};
    DWORD m_extendedStyle = 0;
    std::function<void(int)> m_onClick;
    std::function<void(int)> m_onDoubleClick;
    std::function<void(QPoint)> m_onContextMenu;
};
