/*
 * Provides a flat, report-style list addressed by row and column numbers on top of a tree widget,
 * with GBK text converted at the border. The column spec sets titles, widths and alignments;
 * m_formats keeps the alignments so that rows inserted later get them, and m_locked keeps width
 * locks by column position even while no columns exist. Methods that take a row number find the
 * item through Row, which turns a bad index into null, and they then report failure or an empty
 * value. The header class draws its sections itself once an arrow column is set, and clicks are
 * passed to the owner's handlers as row numbers.
 */
#include "controls/ColumnListCtrl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QPainter>

#include "controls/SysColours.h"
#include "platform/core/Text.h"
#include "platform/gui/Bitmap.h"

namespace
{

// The owner's value lies under its own role in column 0, apart from the text, icon and colours of
// the cell.
constexpr int kDataRole = Qt::UserRole + 1;

QString FromGbk(std::string_view gbk)
{
    return QString::fromStdString(plat::GbkToUtf8(gbk));
}

Qt::Alignment AlignmentOf(int format)
{
    // Only the low two bits hold the alignment, so other format bits do no harm: 5 & 3 is 1, which
    // is right. Both 0 and 3 end up left-aligned.
    switch (format & 3) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QColor Q(COLORREF colour)
{
    return QColor(plat::ToQRgb(colour));
}

} // namespace

CArrowHeaderCtrl::CArrowHeaderCtrl(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CArrowHeaderCtrl::SetArrow(int column, bool up)
{
    m_arrowColumn = column;
    m_arrowUp = up;
    // The whole header is repainted, since both the column that loses the arrow and the one that
    // gains it change.
    viewport()->update();
}

void CArrowHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // With an arrow set, every section is drawn by the code below, not just the one with the
    // arrow, so that all titles share the same look and margins.
    if (m_arrowColumn < 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // Margins of two blanks a side (six more on the arrow column's right); the title shifts
    // 1 px right and 2 px down while its section is pressed.
    painter->save();
    painter->fillRect(rect, Q(ctl::GetSysColor(ctl::COLOR_BTNFACE)));
    painter->setPen(Q(ctl::GetSysColor(ctl::COLOR_BTNSHADOW)));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    // Margins and triangle are multiples of this width, so it must not be 0. With a blank of 4 px,
    // a section 100 px wide leaves 84 px for its title, or 60 px when it also holds the arrow.
    const int blank = std::max(1, fontMetrics().horizontalAdvance(u' '));
    const bool arrow = logicalIndex == m_arrowColumn;
    // The pressed state is worked out from the mouse at paint time: the left button is down and
    // the pointer is over this section.
    const bool pressed = (QApplication::mouseButtons() & Qt::LeftButton) &&
                         logicalIndexAt(mapFromGlobal(QCursor::pos())) == logicalIndex;
    QRect text = rect.adjusted(2 * blank, 0, -2 * blank - (arrow ? 6 * blank : 0), 0);
    if (pressed)
        text.translate(1, 2);
    const QVariant align =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole)
                : QVariant();
    // Without a model or a stored alignment the title is left-aligned. Only the horizontal part is
    // used when drawing; vertically the title is always centred.
    const Qt::Alignment alignment =
        align.isValid() ? Qt::Alignment(align.toInt()) : Qt::AlignLeft | Qt::AlignVCenter;
    const QString title =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->setPen(Q(ctl::GetSysColor(ctl::COLOR_BTNTEXT)));
    painter->drawText(
        text, int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
        fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    if (arrow) {
        // A small triangle sized from the blank: lit on the left edge, shaded on the right.
        const int size = 2 * blank;
        const int right = rect.right() - 2 * blank;
        const int left = right - size;
        const int mid = (left + right) / 2;
        const int top = rect.center().y() - size / 2;
        const int bottom = top + size;
        const QPoint apex(mid, m_arrowUp ? top : bottom);
        const QPoint a(left, m_arrowUp ? bottom : top);
        const QPoint b(right, m_arrowUp ? bottom : top);
        painter->setPen(Q(ctl::GetSysColor(ctl::COLOR_BTNHIGHLIGHT)));
        painter->drawLine(apex, b);
        // The base is drawn once, in the light colour when the arrow points up and in the shadow
        // colour when it points down.
        if (m_arrowUp)
            painter->drawLine(a, b);
        painter->setPen(Q(ctl::GetSysColor(ctl::COLOR_BTNSHADOW)));
        painter->drawLine(a, apex);
        if (!m_arrowUp)
            painter->drawLine(a, b);
    }
    painter->restore();
}

CColumnListCtrl::CColumnListCtrl(QWidget* parent)
    : QTreeWidget(parent)
    , m_header(new CArrowHeaderCtrl(this))
{
    setHeader(m_header);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // A new tree widget starts with one column; the list is to have none until a column spec is
    // applied.
    setColumnCount(0);
    // A stretched last section would fill the remaining width and override the width given for
    // that column.
    m_header->setStretchLastSection(false);
    // The handler is tested at the time of the click, so it can be set or replaced at any time
    // after construction.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        if (m_onClick)
            m_onClick(indexOfTopLevelItem(item));
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (m_onDoubleClick)
            m_onDoubleClick(indexOfTopLevelItem(item));
    });
}

void CColumnListCtrl::ApplyColumnSpec()
{
    // Only columns are dropped here. Existing rows stay, and InsertColumns gives them the new
    // alignments.
    DeleteAllColumns();
    InsertColumns(ctl::ParseColumnSpec(m_spec));
}

void CColumnListCtrl::InsertColumns(const std::vector<ctl::ColumnDef>& columns)
{
    // Sets the total number of columns rather than adding to it, so earlier columns are replaced.
    // This has to come first, because the header can only size sections that exist.
    setColumnCount(static_cast<int>(columns.size()));
    m_formats.clear();
    QTreeWidgetItem* head = headerItem();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int column = static_cast<int>(i);
        head->setText(column, FromGbk(columns[i].title));
        head->setTextAlignment(column, AlignmentOf(columns[i].format));
        m_header->resizeSection(column, std::max(0, columns[i].width));
        // Locks belong to the position, not to the title: a lock set on column 2 applies to
        // whatever column 2 is after the replacement.
        m_header->setSectionResizeMode(column, IsColumnLocked(column) ? QHeaderView::Fixed
                                                                      : QHeaderView::Interactive);
        m_formats.push_back(columns[i].format);
    }
    // Alignment is stored in each item, so rows that were there before the change must be updated
    // one by one.
    for (int row = 0; row < GetItemCount(); ++row)
        ApplyFormat(*Row(row));
}

void CColumnListCtrl::DeleteAllColumns()
{
    m_formats.clear();
    setColumnCount(0);
}

int CColumnListCtrl::FindColumn(std::string_view titleGbk) const
{
    // The search runs over the stored spec, not over the header. The index fits the visible
    // columns only when ApplyColumnSpec has been called since the spec was last set.
    return ctl::FindColumnInSpec(m_spec, titleGbk);
}

void CColumnListCtrl::AddExtendedStyle(DWORD bits)
{
    m_extendedStyle |= bits;
    // Bits accumulate and are never taken away here. The constructor starts with whole-row
    // selection, but this line decides by the accumulated bits alone: adding just 0x1 to a new
    // list switches it to selecting single cells.
    setSelectionBehavior((m_extendedStyle & LVS_EX_FULLROWSELECT) ? SelectRows : SelectItems);
}

void CColumnListCtrl::SetColumnLock(int column, bool locked)
{
    if (column < 0 || column >= kMaxLockedColumns)
        return;
    // The lock is recorded even if the column does not exist yet; InsertColumns applies it later.
    // Columns from 256 on cannot be locked.
    m_locked[static_cast<std::size_t>(column)] = locked;
    if (column < columnCount())
        m_header->setSectionResizeMode(column,
                                       locked ? QHeaderView::Fixed : QHeaderView::Interactive);
}

bool CColumnListCtrl::IsColumnLocked(int column) const
{
    return column >= 0 && column < kMaxLockedColumns && m_locked[static_cast<std::size_t>(column)];
}

QTreeWidgetItem* CColumnListCtrl::Row(int row) const
{
    return row >= 0 && row < GetItemCount() ? topLevelItem(row) : nullptr;
}

void CColumnListCtrl::ApplyFormat(QTreeWidgetItem& item) const
{
    for (std::size_t i = 0; i < m_formats.size(); ++i)
        item.setTextAlignment(static_cast<int>(i), AlignmentOf(m_formats[i]));
}

int CColumnListCtrl::InsertItem(int row, std::string_view textGbk, const QPixmap& image)
{
    // The item is created without a parent, since a parent would append it at once, and is filled
    // before it goes in at its place.
    auto* item = new QTreeWidgetItem(); // the list owns its items
    item->setText(0, FromGbk(textGbk));
    if (!image.isNull())
        item->setIcon(0, QIcon(image));
    // A new row starts with data 0, which FindItemByData(0) will match.
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
    ApplyFormat(*item);
    // A negative row or one beyond the end appends. In a list of 3 rows, both -1 and 7 give index
    // 3, while 1 moves the later rows down.
    const int at = row < 0 || row > GetItemCount() ? GetItemCount() : row;
    insertTopLevelItem(at, item);
    return at;
}

BOOL CColumnListCtrl::SetItemText(int row, int column, std::string_view textGbk)
{
    QTreeWidgetItem* item = Row(row);
    // Column 0 is accepted even when the list has no columns, in line with InsertItem, which
    // writes its text there.
    if (!item || column < 0 || column >= std::max(1, columnCount()))
        return FALSE;
    item->setText(column, FromGbk(textGbk));
    return TRUE;
}

std::string CColumnListCtrl::GetItemText(int row, int column) const
{
    const QTreeWidgetItem* item = Row(row);
    // An unknown row gives the same empty string as an empty cell, so callers that must tell them
    // apart have to check the row first.
    return item ? plat::Utf8ToGbk(item->text(column).toStdString()) : std::string();
}

BOOL CColumnListCtrl::SetItemImage(int row, const QPixmap& image)
{
    QTreeWidgetItem* item = Row(row);
    if (!item)
        return FALSE;
    item->setIcon(0, image.isNull() ? QIcon() : QIcon(image));
    return TRUE;
}

BOOL CColumnListCtrl::SetItemData(int row, DWORD_PTR data)
{
    QTreeWidgetItem* item = Row(row);
    if (!item)
        return FALSE;
    // Stored as a 64-bit number, so a value of pointer size fits without loss.
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

DWORD_PTR CColumnListCtrl::GetItemData(int row) const
{
    const QTreeWidgetItem* item = Row(row);
    // 0 is returned for an unknown row as well as for a row whose data was never set.
    return item ? static_cast<DWORD_PTR>(item->data(0, kDataRole).toULongLong()) : 0;
}

BOOL CColumnListCtrl::DeleteItem(int row)
{
    QTreeWidgetItem* item = Row(row);
    if (!item)
        return FALSE;
    // Taking the item out hands its ownership to the caller, so it must be deleted here. Later
    // rows move up by one, and a loop that deletes several rows should therefore run from the
    // bottom.
    delete takeTopLevelItem(row);
    return TRUE;
}

BOOL CColumnListCtrl::DeleteAllItems()
{
    // Removes the rows only; columns, alignments and locks stay for the next filling.
    clear();
    return TRUE;
}

UINT CColumnListCtrl::GetItemState(int row, UINT mask) const
{
    const QTreeWidgetItem* item = Row(row);
    if (!item)
        return 0;
    UINT state = 0;
    if (item->isSelected())
        state |= LVIS_SELECTED;
    // The focused row is the widget's current item, which need not be selected.
    if (currentItem() == item)
        state |= LVIS_FOCUSED;
    return state & mask;
}

BOOL CColumnListCtrl::SetItemState(int row, UINT state, UINT mask)
{
    QTreeWidgetItem* item = Row(row);
    if (!item)
        return FALSE;
    // Only bits in the mask are touched. State 2 with mask 3 takes the focus from this row, if it
    // has it, and then selects the row; with mask 2 the focus would stay. NoUpdate moves the focus
    // without changing the selection.
    if (mask & LVIS_FOCUSED) {
        if (state & LVIS_FOCUSED)
            setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        else if (currentItem() == item)
            setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    }
    if (mask & LVIS_SELECTED)
        item->setSelected((state & LVIS_SELECTED) != 0);
    return TRUE;
}

int CColumnListCtrl::GetNextItem(int start, UINT flags) const
{
    // The search begins after `start`, so passing the last result back in walks through all
    // matches.
    for (int row = start + 1; row < GetItemCount(); ++row) {
        const UINT wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
        UINT state = 0;
        if (flags & LVNI_SELECTED)
            state |= GetItemState(row, LVIS_SELECTED) ? LVNI_SELECTED : 0;
        if (flags & LVNI_FOCUSED)
            state |= GetItemState(row, LVIS_FOCUSED) ? LVNI_FOCUSED : 0;
        // All requested states must hold at once, and states that were not asked for do not
        // prevent a match. With LVNI_ALL both sides are 0, so the very next row is returned.
        if (state == wanted)
            return row;
    }
    return -1;
}

int CColumnListCtrl::ClearSelection()
{
    for (int row = 0; row < GetItemCount(); ++row)
        Row(row)->setSelected(false);
    return GetItemCount();
}

int CColumnListCtrl::FindItemByData(DWORD_PTR data) const
{
    for (int row = 0; row < GetItemCount(); ++row) {
        // Rows are compared one by one, so the cost grows with the length of the list.
        if (GetItemData(row) == data)
            return row;
    }
    return -1;
}

BOOL CColumnListCtrl::SetRowBackground(int row, COLORREF colour)
{
    QTreeWidgetItem* item = Row(row);
    if (!item)
        return FALSE;
    // The colour is set cell by cell for the columns present now; columns added later need another
    // call. An empty brush removes the row's own colour.
    for (int column = 0; column < std::max(1, columnCount()); ++column)
        item->setBackground(column, colour == CLR_INVALID ? QBrush() : QBrush(Q(colour)));
    return TRUE;
}

BOOL CColumnListCtrl::SetRowBold(int row, bool bold)
{
    QTreeWidgetItem* item = Row(row);
    if (!item)
        return FALSE;
    for (int column = 0; column < std::max(1, columnCount()); ++column) {
        // Each call starts from the list's own font, so turning bold off brings back the rest of
        // that font unchanged.
        QFont font = this->font();
        font.setBold(bold);
        item->setFont(column, font);
    }
    return TRUE;
}

void CColumnListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_onContextMenu) {
        QTreeWidget::contextMenuEvent(event);
        return;
    }
    // The handler gets only a point, not a row, and is also called for clicks beside the rows.
    m_onContextMenu(event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1)
                                                                   : event->globalPos());
    event->accept();
}
