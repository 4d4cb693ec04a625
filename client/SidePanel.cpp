/*
 * Shows the cards each seat has taken as miniatures in columns under the seat headers, and a list
 * of the players' total and deal scores. TakenCardGrid holds the cards and their places by view
 * position, and the view's methods change it and repaint. Entering the room drives the setup: a
 * watched or resumed game is restored from the deal state, then the list gets its size and columns
 * and is filled. Pictures and seat names come from the table given to SetTable, without which only
 * the background is drawn. The layout depends on the header pictures, so it is worked out again at
 * each draw.
 */
#include "client/SidePanel.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <QPixmap>

#include "client/CardArea.h"
#include "client/CardAreaModel.h"
#include "client/GameState.h"
#include "client/MainApp.h"
#include "controls/ColumnListCtrl.h"
#include "net/OxtLog.h"
#include "platform/core/Text.h"
#include "platform/gui/Blit.h"
#include "platform/gui/Font.h"
#include "platform/gui/SkinLib.h"

using client::CardSlot;
using client::TakenCardGrid;

namespace
{

using Snapshot = rules::GameSnapshotRecord;

constexpr int kRoomPigSheep = 0x10; // pig and sheep holders lit; king and ace of hearts marked
constexpr int kSeparatorLength = 300;
constexpr int kNameColumnMin = 75;
constexpr int kNameColumnPerByte = 7;
constexpr int kTotalColumnWidth = 75;
constexpr int kDealColumnWidth = 60;
constexpr int kListRowHeight = 18;
// The list is as wide as the panel and shows seven rows: a height at which the row height that
// the filling derives (height / 7 - 1) is the one the room entry sets.
constexpr int kListRows = 7;
constexpr int kListHeight = kListRows * (kListRowHeight + 1);
constexpr DWORD kGridLines = 0x1; // LVS_EX_GRIDLINES
constexpr COLORREF kMiniKey = 0xFFFFFF;
constexpr int kHeartKing = 37;
constexpr int kHeartAce = 38;
constexpr int kClubSymbol = 267;
constexpr int kAceMark = 268;
constexpr int kKingMark = 269;

bool IsCard(int card)
{
    return card >= 0 && card < 52;
}

bool IsChair(int chair)
{
    return chair >= 0 && chair < 4;
}

// Null when there is no application object or it is not a CMainApp, so callers check it.
CMainApp* MainApp()
{
    return dynamic_cast<CMainApp*>(CGameApp::Get());
}

int RoomOptions()
{
    const CGameApp* app = CGameApp::Get();
    return app ? app->Room().GetRoomOptions() : 0;
}

std::string Gbk(const char* utf8)
{
    return plat::Utf8ToGbk(utf8);
}

std::string Number(int n)
{
    return std::to_string(n);
}

// Byte offset of a chair's i-th taken card in the snapshot, which gives each chair 16 consecutive
// entries: chair 2, card 3 is entry 35, 140 bytes into the array.
std::size_t TakenOffset(int chair, int i)
{
    return offsetof(Snapshot, taken) +
           sizeof(std::int32_t) * static_cast<std::size_t>(16 * chair + i);
}

std::size_t TakenCountOffset(int chair)
{
    return offsetof(Snapshot, takenCount) + sizeof(std::int32_t) * static_cast<std::size_t>(chair);
}

} // namespace

namespace client
{

// Empties the cells but keeps their coordinates, which only Layout sets.
void TakenCardGrid::Clear()
{
    for (Column& column : m_cells)
        for (CardSlot& cell : column) {
            cell.card = -1;
            cell.visible = 0;
        }
}

void TakenCardGrid::Layout(int clientWidth, SIZE header)
{
    // The width and header must be stored first, because ColumnRect works from them. Cards in the
    // cells are untouched, so a new size can be laid out at any time.
    m_width = clientWidth;
    m_header = header;
    for (int a = 0; a < kColumns; ++a) {
        const RECT r = ColumnRect(a);
        for (int k = 0; k < kCells; ++k) {
            m_cells[a][k].x = r.left + (r.right - r.left - kMiniWidth) / 2;
            m_cells[a][k].y = m_header.cy + kCellStep * k;
        }
    }
}

// A gap precedes each column: with headers 40 wide and a gap of 10, column 1 runs from 60 to 100.
RECT TakenCardGrid::ColumnRect(int column) const
{
    const int gap = Gap();
    const int bw = m_header.cx;
    return RECT{gap + column * (bw + gap), 0, (column + 1) * (bw + gap), m_header.cy};
}

// Takes the first free cell and then sorts the run up to it, so the new card may end up further
// up. Filled cells stay together from cell 0. False means a bad column or card, or a full column,
// and nothing has changed.
bool TakenCardGrid::Add(int column, int card)
{
    if (column < 0 || column >= kColumns || !IsCard(card))
        return false;
    Column& cells = m_cells[column];
    for (int k = 0; k < kCells; ++k) {
        if (cells[k].visible)
            continue;
        cells[k].card = card;
        cells[k].visible = 1;
        CardAreaModel::SortSlotRange(cells.data(), 0, k);
        return true;
    }
    return false;
}

// Gives the place of the next free cell, not necessarily the one the card keeps once Add has
// sorted the column. On -1, x and y are not written.
int TakenCardGrid::FreeCell(int column, int& x, int& y) const
{
    if (column < 0 || column >= kColumns)
        return -1;
    for (int k = 0; k < kCells; ++k) {
        if (!m_cells[column][k].visible) {
            x = m_cells[column][k].x;
            y = m_cells[column][k].y;
            return k;
        }
    }
    return -1;
}

// The result is the index within a column; which column it was is not reported.
int TakenCardGrid::Find(int card) const
{
    for (const Column& cells : m_cells)
        for (int k = 0; k < kCells; ++k)
            if (cells[k].visible && cells[k].card == card)
                return k;
    return -1;
}

// Replaces the whole column: cards beyond kCells are dropped and leftover cells emptied. Neither
// sorts nor checks the cards, so the caller does both.
void TakenCardGrid::Set(int column, std::span<const int> cards)
{
    if (column < 0 || column >= kColumns)
        return;
    const std::size_t n = std::min<std::size_t>(cards.size(), kCells);
    for (std::size_t k = 0; k < kCells; ++k) {
        CardSlot& cell = m_cells[column][k];
        cell.visible = k < n ? 1 : 0;
        cell.card = k < n ? cards[k] : -1;
    }
}

// The column is not checked here, so it must be a valid index.
int TakenCardGrid::Count(int column) const
{
    int n = 0;
    for (const CardSlot& cell : m_cells[column])
        n += cell.visible != 0;
    return n;
}

// The list shows deals 1 to this number less one, so a finished deal needs one more to be
// included: count 3 gives 4 between deals and 3 during one. Counts of 0 and 1 stay as they are,
// and INT_MAX is left alone because adding to it would overflow.
int ResultsDealNumber(int gameCount, bool gameRunning)
{
    return gameCount > 1 && gameCount < INT_MAX && !gameRunning ? gameCount + 1 : gameCount;
}

// Room for the deals FillResultsList shows, never fewer than four: deal number 3 gives 4 columns
// and 8 gives 7, as long as kMaxDeals allows it.
int ResultsDealColumns(int dealNumber)
{
    return dealNumber < 5 ? 4 : std::min(dealNumber - 1, CTableView2::kMaxDeals - 1);
}

} // namespace client

CTableView2::CTableView2(QWidget* parent)
    : CGameFormView(parent)
    , m_list(new CColumnListCtrl(this))
{
    plat::SetControlIdOf(m_list, kListId);
    m_list->setHeaderHidden(true); // the titles are row 0's texts
    m_list->setFont(plat::Font(plat::DefaultGuiFont()).QtFont());
    // The list takes its place once the room is entered and it has rows.
    m_list->setGeometry(0, 0, 0, 0);
}

CTableView2::~CTableView2() = default;

void CTableView2::OnInitialUpdate()
{
    m_pigHolder = -1;
    m_sheepHolder = -1;
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, QColor(plat::ToQRgb(kListBackground)));
    m_list->setPalette(palette);
}

// The cells are laid out again because their columns take their width from the table's header
// picture.
void CTableView2::SetTable(client::SidePanelTable* table)
{
    m_table = table;
    LayoutCells();
    Invalidate();
}

bool CTableView2::HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT& result)
{
    if (message == WM_GAME_ROOMENTERED) {
        OnRoomEntered();
        result = 0;
        return true;
    }
    return CGameFormView::HandleMessage(self, message, wParam, lParam, result);
}

void CTableView2::OnSize(int cx, int cy)
{
    if (CheckSize(cx, cy) == 0)
        return;
    LayoutCells();
    // A height of 0 means the room has not been entered yet, and the list must stay collapsed
    // until then.
    if (m_list->height() > 0)
        m_list->resize(cx, kListHeight);
    Invalidate();
}

// The unlit header of seat 0 sets the size for all columns, and DrawHeaders draws every header at
// that size. Without a table or picture the size is empty.
void CTableView2::LayoutCells()
{
    const plat::Bitmap* header = m_table ? m_table->SeatHeader(0, false) : nullptr;
    m_grid.Layout(width(), header ? header->Size() : SIZE{});
}

// UpdateWindow makes the repaint happen now rather than with a later paint message.
void CTableView2::Refresh()
{
    Invalidate();
    UpdateWindow();
}

void CTableView2::ClearTakenCards()
{
    m_grid.Clear();
    Refresh();
}

void CTableView2::AddTakenCard(int viewPos, int card)
{
    if (m_grid.Add(viewPos, card))
        Refresh();
}

int CTableView2::GetFreeCell(int viewPos, int& x, int& y) const
{
    return m_grid.FreeCell(viewPos, x, y);
}

int CTableView2::FindTakenCard(int card) const
{
    return m_grid.Find(card);
}

// Converts the chair to its column and silently skips values that are not cards, as well as those
// beyond the column's capacity. The order is kept as given, so callers sort first.
void CTableView2::SetTakenCards(int chair, std::span<const int> cards)
{
    std::vector<int> kept;
    for (const int card : cards)
        if (IsCard(card) && kept.size() < TakenCardGrid::kCells)
            kept.push_back(card);
    m_grid.Set(CTableBase::ChairToViewPos(chair), kept);
    Refresh();
}

// Anything outside 0 to 3 becomes -1, which lights no header. Nothing is repainted here;
// RedrawHeaders shows the change.
void CTableView2::SetPigHolder(int viewPos)
{
    m_pigHolder = viewPos >= 0 && viewPos < 4 ? viewPos : -1;
}

void CTableView2::SetSheepHolder(int viewPos)
{
    m_sheepHolder = viewPos >= 0 && viewPos < 4 ? viewPos : -1;
}

void CTableView2::RedrawHeaders()
{
    const RECT band{0, 0, width(), m_grid.Header().cy};
    PaintNow(&band);
}

// The deal state may be a snapshot copied whole from the enter reply, so each chair's list is
// checked here: a chair whose count or cards are out of range keeps an empty column.
void CTableView2::RestoreFromGameState()
{
    CMainApp* app = MainApp();
    if (app == nullptr)
        return;
    CGameState& state = app->State();
    for (int chair = 0; chair < 4; ++chair) {
        const int count = state.Get(TakenCountOffset(chair));
        bool valid = count >= 0 && count <= TakenCardGrid::kCells;
        std::array<CardSlot, TakenCardGrid::kCells> sorted{};
        // The count is checked before the loop and each card inside it, so reading stops at the
        // first bad value and never writes past sorted.
        for (int i = 0; valid && i < count; ++i) {
            sorted[i].card = state.Get(TakenOffset(chair, i));
            valid = IsCard(sorted[i].card);
        }
        if (!valid) {
            OxtLogWrite("taken cards of chair %d dropped: count %d or a card out of range", chair,
                        count);
            continue;
        }
        client::CardAreaModel::SortSlotRange(sorted.data(), 0, count - 1);
        std::vector<int> cards;
        for (int i = 0; i < count; ++i) {
            // The sorted order is written back, so the deal state lists the cards in the same
            // order as the column.
            state.Set(TakenOffset(chair, i), sorted[i].card);
            cards.push_back(sorted[i].card);
        }
        SetTakenCards(chair, cards);
    }
    if ((RoomOptions() & kRoomPigSheep) == 0)
        return;
    if (const int queen = state.GetQueenPlayer(); IsChair(queen)) {
        SetPigHolder(CTableBase::ChairToViewPos(queen));
        if (m_table) {
            // Passes on the member that was just range-checked, so the table and this panel name
            // the same seat.
            m_table->SetTablePigHolder(m_pigHolder);
            m_table->RedrawPigSheepMarks();
        }
    }
    if (const int jack = state.GetJackPlayer(); IsChair(jack)) {
        SetSheepHolder(CTableBase::ChairToViewPos(jack));
        if (m_table) {
            m_table->SetTableSheepHolder(m_sheepHolder);
            m_table->RedrawPigSheepMarks();
        }
    }
    Refresh();
}

void CTableView2::OnDraw(plat::Dc& dc, const RECT&)
{
    LayoutCells(); // the headers may have come with a new skin since the last size
    dc.FillSolidRect(ClientRect(), kBackground);
    if (m_table) {
        DrawTakenCards(dc);
        DrawHeaders(dc);
    }
    // Comes last, when the panel's picture is complete in dc.
    skinppSetBackgroundDC(Handle(), dc);
}

// Needs m_table, which OnDraw has checked. The pig holder's header is lit in any room, the sheep
// holder's only with the pig and sheep option.
void CTableView2::DrawHeaders(plat::Dc& dc) const
{
    const bool sheepLit = (RoomOptions() & kRoomPigSheep) != 0;
    const int gap = m_grid.Gap();
    const SIZE size = m_grid.Header();
    for (int a = 0; a < TakenCardGrid::kColumns; ++a) {
        const RECT r = m_grid.ColumnRect(a);
        const bool lit = a == m_pigHolder || (sheepLit && a == m_sheepHolder);
        if (const plat::Bitmap* header = m_table->SeatHeader(a, lit))
            TransparentBltDC(dc, r.left, r.top, size.cx, size.cy, *header, 0, 0, 0);
        if (a == 0)
            continue;
        dc.SelectPen(kSeparator);
        // The line stands in the middle of the gap before the column: with a left edge of 60 and a
        // gap of 10, at x 55. The first column has none.
        dc.MoveTo(r.left - gap / 2, size.cy);
        dc.LineTo(r.left - gap / 2, size.cy + kSeparatorLength);
    }
}

void CTableView2::DrawTakenCards(plat::Dc& dc) const
{
    const CCardArea* cards = m_table->Cards();
    if (cards == nullptr)
        return;
    const int options = RoomOptions();
    for (int a = 0; a < TakenCardGrid::kColumns; ++a)
        for (const CardSlot& cell : m_grid.Cells(a))
            if (cell.visible)
                DrawMiniature(dc, *cards, cell.card, cell.x, cell.y, options);
}

// A miniature is the face's rank corner and suit symbol side by side; the pictures' white is
// their background.
void CTableView2::DrawMiniature(plat::Dc& dc, const CCardArea& cards, int card, int x, int y,
                                int roomOptions) const
{
    // The two hearts are replaced by a ready-made 20 x 15 mark in these rooms, so their special
    // crops further down apply to other rooms only.
    if ((roomOptions & kRoomPigSheep) && (card == kHeartKing || card == kHeartAce)) {
        const plat::Bitmap& mark = cards.OwnBitmap(card == kHeartKing ? kKingMark : kAceMark);
        TransparentBltDC(dc, x, y, 20, 15, mark, 0, 0, kMiniKey);
        return;
    }
    const plat::Bitmap& face = cards.FaceImage(client::DrawnImageIndex(card, roomOptions));
    // For these cards only the rank comes from the face; the suit symbol is a separate picture.
    if (card >= 13 && card <= 25) {
        TransparentBltDC(dc, x, y, 9, 15, face, 3, 3, kMiniKey);
        TransparentBltDC(dc, x + 13, y, 10, 15, cards.OwnBitmap(kClubSymbol), 0, 0, kMiniKey);
        return;
    }
    // These two ranks are cropped wider and start further left. The ace covers x - 3 to x + 10 and
    // the king x - 2 to x + 9, so both still end before the suit symbol at x + 13.
    if (card == kHeartAce)
        TransparentBltDC(dc, x - 3, y, 13, 15, face, 1, 3, kMiniKey);
    else if (card == kHeartKing)
        TransparentBltDC(dc, x - 2, y, 11, 15, face, 1, 3, kMiniKey);
    else
        TransparentBltDC(dc, x, y, 9, 15, face, 3, 3, kMiniKey);
    TransparentBltDC(dc, x + 13, y, 10, 15, face, 2, 18, kMiniKey);
}

// The order matters: the list gets its height and columns before FillResultsList, which derives
// the row height from the one and writes into the other.
void CTableView2::OnRoomEntered()
{
    CGameApp* app = CGameApp::Get();
    if (app == nullptr)
        return;
    // Someone who watches or resumes joins a deal under way, so the cards already taken have to
    // come from the deal state.
    if (app->Room().GetLookOnFlag() != 0 || app->IsResumingGame() != 0)
        RestoreFromGameState();
    m_list->setGeometry(0, 0, width(), kListHeight);
    m_list->AddExtendedStyle(kGridLines);
    SetListRowHeight(kListRowHeight);
    int longest = 0;
    for (int chair = 0; chair < 4; ++chair)
        longest =
            std::max(longest, static_cast<int>(app->Room().GetChairPlayerFullName(chair).size()));
    CMainApp* game = MainApp();
    const int deal = client::ResultsDealNumber(game ? game->State().GetGameCount() : 0,
                                               app->IsGameRunning() != 0);
    // The name column follows the longest full name in bytes: 12 bytes give 84 px, while 10 would
    // give 70 and are raised to 75.
    std::vector<ctl::ColumnDef> columns = {
        {"", std::max(kNameColumnPerByte * longest, kNameColumnMin), LVCFMT_CENTER},
        {"", kTotalColumnWidth, LVCFMT_CENTER}};
    for (int i = 0; i < client::ResultsDealColumns(deal); ++i)
        columns.push_back({"", kDealColumnWidth, LVCFMT_CENTER});
    // Old columns go first, so entering a room again does not add a second set.
    m_list->DeleteAllColumns();
    m_list->InsertColumns(columns);
    FillResultsList();
    Refresh();
}

// The height of the icon carries the row height. It is kept at 1 or more because a collapsed list
// of height 0 makes FillResultsList ask for -1.
void CTableView2::SetListRowHeight(int height)
{
    m_list->setIconSize(QSize(1, std::max(1, height)));
}

// Rebuilds all rows from the stored scores: titles in row 0, then one row for each named seat.
void CTableView2::FillResultsList()
{
    CMainApp* app = MainApp();
    const int n = client::ResultsDealNumber(app ? app->State().GetGameCount() : 0,
                                            app && app->IsGameRunning() != 0);
    // Leaves the list as it stands, and keeps the deal index k below kMaxDeals.
    if (n >= kMaxDeals)
        return;
    // At the full height of 133 this gives 18, the same as kListRowHeight.
    SetListRowHeight(m_list->height() / 7 - 1);
    m_list->move(0, 0);
    m_list->DeleteAllItems();
    // A 1-pixel-wide picture per row holds the rows at the list's row height.
    QPixmap spacer(m_list->iconSize());
    spacer.fill(Qt::transparent);
    m_list->InsertItem(0, Gbk("用户名"), spacer);
    m_list->SetItemText(0, 1, Gbk("累计积分"));
    // Chairs without a name get no row, so a chair's row is not simply its number plus one; -1
    // marks those to skip when the deal scores are written.
    std::array<int, 4> rowOf{-1, -1, -1, -1};
    for (int chair = 0; chair < 4 && m_table; ++chair) {
        const std::string name = m_table->SeatName(CTableBase::ChairToViewPos(chair));
        if (name.empty())
            continue;
        rowOf[chair] = m_list->InsertItem(m_list->GetItemCount(), name, spacer);
        m_list->SetItemText(rowOf[chair], 1, Number(m_totalScores[chair]));
    }
    char title[32];
    // The newest deal comes first: with n at 4, deals 3, 2 and 1 go to columns 2, 3 and 4, after
    // the name and the total. With n at 0 or 1 there are no deals to show.
    for (int k = n - 1; k >= 1; --k) {
        const int column = 2 + (n - 1 - k);
        std::snprintf(title, sizeof title, "第%d局", k);
        m_list->SetItemText(0, column, Gbk(title));
        for (int chair = 0; chair < 4; ++chair)
            if (rowOf[chair] >= 0)
                m_list->SetItemText(rowOf[chair], column, Number(m_dealScores[chair][k]));
    }
    m_list->update();
    Refresh();
}
