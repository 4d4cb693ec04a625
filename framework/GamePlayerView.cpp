/*
 * Keeps the list of people at the table in step with the room's player records and offers the
 * clicks and the context menu on its rows. Entering the room sets the columns and fills the rows;
 * later notifications insert, delete or refill rows or refresh their figures, nearly always from
 * RoomState. Rows carry the user id as item data and are looked up by it, since any insert or
 * delete moves positions. InsertUser is the path by which rows come in, so its checks and its
 * ordering hold for the whole list. The menu remembers the chosen user, and OnCommand later acts
 * on that user rather than on a row.
 */
#include "framework/GamePlayerView.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "controls/ColumnListCtrl.h"
#include "controls/MenuTemplates.h"
#include "controls/OwnerDrawMenu.h"
#include "framework/GameApp.h"
#include "framework/GameChatView.h"
#include "framework/GameConnection.h"
#include "framework/GameFrameWnd.h"
#include "framework/Helpers.h"
#include "framework/LookOnRequestDlg.h"
#include "framework/RoomState.h"
#include "platform/core/ByteIo.h"
#include "platform/core/Text.h"
#include "platform/gui/Font.h"
#include "platform/gui/Sound.h"

namespace
{

constexpr int kCallSound = 29013;
constexpr int kLookOnSound = 29015;
// The comparison is strict, so a screen 600 pixels high still counts as small and one of 601 does
// not.
constexpr int kSmallScreenHeight = 601;
constexpr std::size_t kCallRecordSize = 40;

std::string Text(const char* field, std::size_t size)
{
    return std::string(plat::FieldText(field, size));
}

bool IsSmallScreen()
{
    // Without a primary screen the answer is false, which selects the 32 pixel icons and the
    // larger portraits.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr && screen->geometry().height() < kSmallScreenHeight;
}

} // namespace

CGamePlayerView::CGamePlayerView(QWidget* parent)
    : CGameFormView(parent)
{
}

// Defined here and not in the header, because the unique_ptr members need the complete plat::Font
// to destroy it and the header only declares that class.
CGamePlayerView::~CGamePlayerView() = default;

// Null as long as there is no application; callers test for it before they touch a record.
const fw::RoomState* CGamePlayerView::Room() const
{
    const CGameApp* app = GetApp();
    return app != nullptr ? &app->Room() : nullptr;
}

int CGamePlayerView::OnCreate()
{
    // The list has to exist before the fonts, since CreateFonts hands the normal font to it.
    if (!CreateList())
        return -1;
    CreateFonts();
    return 0;
}

void CGamePlayerView::OnInitialUpdate()
{
    const CGameApp* app = GetApp();
    // Without an application the colours are read from the path of user 0.
    m_colours = fw::ReadPlayerColours(fw::GetUserDataPath(app != nullptr ? app->GetUserId() : 0));
}

BOOL CGamePlayerView::CreateList()
{
    // The view is the list's Qt parent and deletes it, so the handlers below may capture this and
    // m_list stays a plain pointer.
    m_list = new CColumnListCtrl(this);
    plat::SetControlIdOf(m_list, kListId);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->AddExtendedStyle(LVS_EX_FULLROWSELECT);
    const int side = IsSmallScreen() ? 16 : 32;
    m_list->setIconSize(QSize(side, side));
    m_list->SetClickHandler([this](int row) {
        // A click counts only when it hit a row and the list has a focused item; a click on empty
        // space arrives with a negative row and writes nothing into the chat.
        if (row >= 0 && m_list->GetNextItem(-1, LVNI_FOCUSED) >= 0)
            OnItemClick(row);
    });
    m_list->SetDoubleClickHandler([this](int row) {
        // The focused row is used, not the one passed in; the passed row only tells whether a row
        // was hit at all. The user is remembered first, so ChosenRow and ChosenUser are already
        // right when an override of OnItemDblClick runs.
        const int focused = m_list->GetNextItem(-1, LVNI_FOCUSED);
        if (row < 0 || focused < 0)
            return;
        Remember(focused);
        OnItemDblClick(focused);
    });
    m_list->SetContextMenuHandler([this](QPoint screen) { OnContextMenu(screen); });
    m_list->show();
    return TRUE;
}

void CGamePlayerView::CreateFonts()
{
    plat::LogFont desc = plat::DefaultGuiFont();
    m_normalFont = std::make_unique<plat::Font>(desc);
    // The same description is reused, so the bold font differs from the normal one in its weight
    // alone.
    desc.weight = 700;
    m_boldFont = std::make_unique<plat::Font>(desc);
    if (m_list != nullptr)
        m_list->setFont(m_normalFont->QtFont());
}

void CGamePlayerView::SetColumns()
{
    const fw::RoomState* room = Room();
    // The column set depends on the kind of room, so this waits until the room is known. It also
    // turns row colouring off; whoever wants colours calls SetColouring again afterwards.
    m_list->SetColumnSpec(fw::PlayerColumnSpec(room != nullptr && room->IsSilverRoom()));
    m_list->ApplyColumnSpec();
    m_colouring = false;
}

void CGamePlayerView::SetColouring(bool on)
{
    // The flag is set before the loop because ApplyRowLook reads it. When switching off, the loop
    // itself has to clear each background, as ApplyRowLook then leaves backgrounds alone.
    m_colouring = on;
    for (int row = 0; m_list != nullptr && row < m_list->GetItemCount(); ++row) {
        if (!on)
            m_list->SetRowBackground(row, CLR_INVALID);
        ApplyRowLook(row);
    }
}

int CGamePlayerView::FindRow(int userId) const
{
    // The cast must be the same as the one InsertUser stores the id with, or the lookup would
    // miss. A missing list gives -1 too, so a row of 0 or more also proves that m_list is set.
    return m_list != nullptr ? m_list->FindItemByData(static_cast<DWORD_PTR>(userId)) : -1;
}

std::string CGamePlayerView::RowName(int row) const
{
    // The name is GBK as it stands in the list; convert it before it goes to the chat input. The
    // column is found by its title, since positions may differ between column sets.
    return m_list->GetItemText(row, m_list->FindColumn(fw::ColumnName()));
}

void CGamePlayerView::ApplyRowLook(int row)
{
    const fw::RoomState* room = Room();
    // The user comes from the item data, so a new row must have its data set before this is
    // called.
    const int user = static_cast<int>(m_list->GetItemData(row));
    m_list->SetRowBold(row, room != nullptr && user == room->GetUserId());
    if (m_colouring && room != nullptr)
        m_list->SetRowBackground(row, fw::RowColour(*room, m_colours, user));
}

void CGamePlayerView::ShowFigures(int userId)
{
    // The figures are taken from the room's record, not from a message, so the record has to be up
    // to date first. A user without a row or without a record is passed over.
    const fw::RoomState* room = Room();
    const int row = FindRow(userId);
    const fw::PlayerRecord* r = room != nullptr ? room->FindPlayer(userId) : nullptr;
    if (row < 0 || r == nullptr)
        return;
    m_list->SetItemText(row, m_list->FindColumn(fw::ColumnLevel()),
                        Text(r->titleText, sizeof r->titleText));
    m_list->SetItemText(row, m_list->FindColumn(fw::ColumnPoints()), fw::IntToString(r->points));
    m_list->SetItemText(row, m_list->FindColumn(fw::ColumnSilver()), fw::IntToString(r->silver));
}

void CGamePlayerView::AddUser(const fw::PlayerRecord& record)
{
    InsertUser(record);
}

void CGamePlayerView::InsertUser(const fw::PlayerRecord& record)
{
    const fw::RoomState* room = Room();
    const std::string name = Text(record.name, sizeof record.name);
    // Empty seats are filtered here: a record with user 0 or no name adds no row, which lets
    // InsertSeated and OnRoomEntered pass every slot without looking. It also means that no row
    // ever carries user 0.
    if (m_list == nullptr || room == nullptr || record.userId == 0 || name.empty())
        return;
    // An existing row of the same user goes first, so inserting twice refreshes the row instead of
    // doubling it. The ids are collected only after that, because InsertPosition must see the rows
    // as they are at the moment of insertion.
    DeleteUser(record);
    std::vector<int> users;
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        users.push_back(static_cast<int>(m_list->GetItemData(row)));
    const bool lookOn = record.lookOn != 0;
    QPixmap portrait;
    const CGameApp* app = GetApp();
    // Lookers-on get no portrait. For a seated player an index outside the loaded images leaves
    // the pixmap empty, and the row is still inserted.
    if (!lookOn && app != nullptr) {
        const int index = app->GetPortraitIndex(record.portraitId);
        const auto& images = app->Portraits(IsSmallScreen());
        if (index >= 0 && index < static_cast<int>(images.size()))
            portrait = QPixmap::fromImage(images[static_cast<std::size_t>(index)]);
    }
    const int row = m_list->InsertItem(fw::InsertPosition(users, *room, record), name, portrait);
    if (row < 0)
        return;
    m_list->SetItemText(row, m_list->FindColumn(fw::ColumnLevel()),
                        Text(record.titleText, sizeof record.titleText));
    m_list->SetItemText(row, m_list->FindColumn(fw::ColumnPoints()),
                        fw::IntToString(record.points));
    m_list->SetItemText(row, m_list->FindColumn(fw::ColumnSilver()),
                        fw::IntToString(record.silver));
    // Must come before ApplyRowLook, which reads the user back from the item data to choose bold
    // type and colour.
    m_list->SetItemData(row, static_cast<DWORD_PTR>(record.userId));
    // For a looker-on, the chair in the record names the player being watched, whose name fills
    // the watching column.
    if (lookOn)
        m_list->SetItemText(row, m_list->FindColumn(fw::ColumnWatching()),
                            room->GetChairPlayerName(record.chair));
    ApplyRowLook(row);
}

void CGamePlayerView::DeleteUser(const fw::PlayerRecord& record)
{
    const int row = FindRow(record.userId);
    // A user who has no row is no error; InsertUser relies on this when it deletes before every
    // insertion.
    if (row >= 0)
        m_list->DeleteItem(row);
}

void CGamePlayerView::RemoveUser(fw::PlayerRecord& record)
{
    // The order matters: the row and the permission to see cards are both found by record.userId,
    // which the last step wipes. The caller's record is empty afterwards, so nothing of it may be
    // read after this call.
    DeleteUser(record);
    m_allowed.erase(record.userId);
    record = fw::PlayerRecord{};
}

void CGamePlayerView::UpdateScores(std::span<const std::uint8_t> body)
{
    // The body only tells which users changed; the numbers come from the records through
    // ShowFigures, so those must be updated before this call.
    for (const int user : fw::ScoreUpdateUsers(body))
        ShowFigures(user);
}

void CGamePlayerView::UpdateSeatedScores(std::span<const std::uint8_t> result)
{
    CGameApp* app = GetApp();
    if (app == nullptr)
        return;
    // Unlike UpdateScores, this writes the result into the room's records itself and then
    // refreshes the rows of the users it returns.
    for (const int user : fw::ApplySeatedResult(app->Room(), result))
        ShowFigures(user);
}

void CGamePlayerView::InsertSeated()
{
    const fw::RoomState* room = Room();
    if (m_list == nullptr || room == nullptr)
        return;
    // Every row goes, those of lookers-on included, and only the seats are filled again. Callers
    // that want the lookers-on listed add them afterwards, as OnRoomEntered does.
    m_list->DeleteAllItems();
    for (int chair = 0; chair < fw::RoomState::kSeats; ++chair)
        InsertUser(*room->Player(chair));
}

void CGamePlayerView::OnRandomSeated()
{
    InsertSeated();
}

void CGamePlayerView::OnTableChanged(std::span<const std::uint8_t> /*body*/)
{
    InsertSeated();
}

void CGamePlayerView::OnCofferTransfer(std::span<const std::uint8_t> body)
{
    CGameApp* app = GetApp();
    if (app == nullptr)
        return;
    // The record is updated even when the user has no row; a returned user of 0 means that no row
    // is to change. The new silver is then read straight from bytes 16 to 19 of the body, so the
    // body must be at least 20 bytes long.
    const int user = fw::ApplyCofferSilver(app->Room(), body);
    const int row = user != 0 ? FindRow(user) : -1;
    if (row >= 0)
        m_list->SetItemText(
            row, m_list->FindColumn(fw::ColumnSilver()),
            fw::IntToString(static_cast<std::int32_t>(plat::GetU32LE(body.data() + 16))));
}

void CGamePlayerView::OnRoomEntered()
{
    const fw::RoomState* room = Room();
    if (m_list == nullptr || room == nullptr)
        return;
    // Columns come first, because InsertUser looks them up by title for each text it sets. The
    // seats are filled next and the slots from kSeats up to kPlayers, the lookers-on, after them.
    SetColumns();
    InsertSeated();
    for (int i = fw::RoomState::kSeats; i < fw::RoomState::kPlayers; ++i)
        InsertUser(*room->Player(i));
}

void CGamePlayerView::SendChatInput(const std::string& textUtf8)
{
    CGameApp* app = GetApp();
    CGameFrameWnd* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    // SendMessage returns only when the chat view has handled the message, so the pointer to the
    // text stays valid throughout. A posted message would arrive after the string may have gone.
    if (frame != nullptr && frame->GetChatViewWindow() != 0)
        SendMessage(frame->GetChatViewWindow(), WM_CHAT_SETINPUT,
                    reinterpret_cast<WPARAM>(textUtf8.c_str()), 0);
}

void CGamePlayerView::PostHallUserInfo(int userId)
{
    const CGameApp* app = GetApp();
    if (app == nullptr)
        return;
    const plat::WindowHandle frame = app->MainFrameWindow();
    // Posted, so the view doesn't wait for the hall; both parameters are plain values, and nothing
    // has to outlive the call.
    PostMessage(app->Room().GetHallWindow(), WM_HALL_USERINFO, frame, static_cast<LPARAM>(userId));
}

void CGamePlayerView::OnItemClick(int row)
{
    // A row named "abc" puts "abc," into the input, ready for the message to that player.
    SendChatInput(plat::GbkToUtf8(RowName(row)) + ",");
}

void CGamePlayerView::OnItemDblClick(int row)
{
    PostHallUserInfo(static_cast<int>(m_list->GetItemData(row)));
}

void CGamePlayerView::Remember(int row)
{
    // The row is only right for the moment; the user id is what OnCommand goes by, as rows can
    // move while the menu is open.
    m_chosenRow = row;
    m_chosenUser = static_cast<int>(m_list->GetItemData(row));
}

void CGamePlayerView::OnContextMenu(QPoint screen)
{
    if (m_list == nullptr)
        return;
    int row = -1;
    // The keyboard gives no point, so the menu opens at the selected row, half a row height in
    // from its left and top. A row at left 0 and top 40 with a height of 20 gives (10, 50) in the
    // viewport, which is then mapped to the screen.
    if (screen == QPoint(-1, -1)) {
        row = m_list->GetNextItem(-1, LVNI_SELECTED);
        if (row < 0)
            return;
        const QRect rect = m_list->visualItemRect(m_list->topLevelItem(row));
        screen = m_list->viewport()->mapToGlobal(
            QPoint(rect.left() + rect.height() / 2, rect.top() + rect.height() / 2));
    } else {
        const QPoint inList = m_list->mapFromGlobal(screen);
        // A point outside the list drops the selection and opens no menu; one on the header opens
        // none either but keeps the selection.
        if (!m_list->rect().contains(inList)) {
            m_list->ClearSelection();
            return;
        }
        if (inList.y() < m_list->Header().height())
            return;
        // The point is mapped a second time because itemAt expects viewport coordinates, which
        // begin below the header, while the header test above needs those of the whole list.
        QTreeWidgetItem* item = m_list->itemAt(m_list->viewport()->mapFromGlobal(screen));
        if (item == nullptr)
            return;
        row = m_list->indexOfTopLevelItem(item);
    }
    Remember(row);
    ShowContextMenu(row, screen);
}

COwnerDrawMenu* CGamePlayerView::PrepareContextMenu(COwnerDrawMenu& menu, int row)
{
    const fw::RoomState* room = Room();
    if (room == nullptr || !menu.LoadMenu(ctl::IDR_PLAYER_MENU))
        return nullptr;
    // The popup is part of the caller's menu, so that menu has to live as long as the popup is
    // used.
    COwnerDrawMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr)
        return nullptr;
    const int user = static_cast<int>(m_list->GetItemData(row));
    const fw::PlayerRecord* record = room->FindPlayer(user);
    QPixmap icon;
    const CGameApp* app = GetApp();
    if (record != nullptr && app != nullptr) {
        const int index = app->GetPortraitIndex(record->portraitId);
        // The menu takes the small portraits on every screen, whereas the rows choose by screen
        // height.
        const auto& images = app->Portraits(true);
        if (index >= 0 && index < static_cast<int>(images.size()))
            icon = QPixmap::fromImage(images[static_cast<std::size_t>(index)]);
    }
    const std::string fullName = room->GetPlayerFullName(user);
    popup->ModifyItem(fullName.c_str(), kNameCommand, record != nullptr ? &icon : nullptr);
    if (room->IsSilverRoom()) {
        // In a silver room the silver item moves up in front of the level item. Its grey state is
        // read before the removal, as it can't be asked for afterwards, and the text given here is
        // only a filler that the figure calls below replace.
        const UINT state = popup->GetMenuState(kSilverCommand, MF_BYCOMMAND);
        popup->RemoveMenu(kSilverCommand, MF_BYCOMMAND);
        popup->InsertMenu(kLevelCommand, MF_BYCOMMAND | (state & MF_GRAYED), kSilverCommand,
                          plat::Utf8ToGbk("银子"));
    }
    const auto figure = [&](UINT id, const char* pattern, const std::string& column) {
        std::string text = plat::Utf8ToGbk(pattern);
        // Pattern and cell are joined as GBK. The byte of '%' never occurs inside a GBK character,
        // so the search finds the real placeholder; with "120" in the points column the item reads
        // "积分：120分".
        text.replace(text.find("%s"), 2, m_list->GetItemText(row, m_list->FindColumn(column)));
        popup->SetItemText(id, text);
    };
    figure(kLevelCommand, "级别：%s", fw::ColumnLevel());
    figure(kPointsCommand, "积分：%s分", fw::ColumnPoints());
    figure(kSilverCommand, "银子：%s两", fw::ColumnSilver());
    if (!fw::MayCallPlayer(*room, user))
        popup->EnableMenuItem(kCallCommand, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
    popup->SetBoldItem(kDetailsCommand);
    return popup;
}

void CGamePlayerView::ShowContextMenu(int row, QPoint screen)
{
    COwnerDrawMenu menu;
    COwnerDrawMenu* popup = PrepareContextMenu(menu, row);
    if (popup == nullptr)
        return;
    // Derived views change the menu here, after all standard items are set and before it is shown,
    // so their changes are not overwritten.
    OnPrepareContextMenu(row, *popup);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x(), screen.y(), Handle(), this);
}

bool CGamePlayerView::OnCommand(int id, UINT code, LPARAM control)
{
    CGameApp* app = GetApp();
    // Looked up afresh from the remembered user; if that user has left since the menu opened, the
    // row is -1 and the name and details commands do nothing but still count as handled.
    const int row = FindRow(m_chosenUser);
    switch (id) {
    case kNameCommand:
        if (row >= 0)
            SendChatInput(plat::GbkToUtf8(RowName(row)) + ",");
        return true;
    case kDetailsCommand:
        if (row >= 0)
            PostHallUserInfo(m_chosenUser);
        return true;
    case kCallCommand: {
        const fw::PlayerRecord* target =
            app != nullptr ? app->Room().FindPlayer(m_chosenUser) : nullptr;
        // A call needs a record, not a row: without one there is no request, no sound and no chat
        // line.
        if (target == nullptr)
            return true;
        if (CGameConnection* connection = app->GetConnection())
            connection->CallPlayer(m_chosenUser);
        PlayResSound(kCallSound);
        std::vector<std::uint8_t> call;
        plat::ByteWriter out(call);
        const fw::RoomState& room = app->Room();
        // The chat view gets the same layout that BuildCallBody produces: the caller's user, room,
        // table and chair, then the called user and his chair. These six numbers take 24 bytes,
        // and the resize fills the other 16 with zeros.
        for (const int value : {room.GetUserId(), room.GetRoomId(), room.GetTableNo(),
                                room.GetMyChair(), m_chosenUser, room.GetPlayerChair(m_chosenUser)})
            out.WriteI32(value);
        call.resize(kCallRecordSize, 0);
        CGameFrameWnd* frame = app->GetMainFrame();
        if (auto* chat = frame != nullptr ? frame->GetChatView() : nullptr)
            chat->OnCallPlayer(call);
        return true;
    }
    default:
        return CGameFormView::OnCommand(id, code, control);
    }
}

CGamePlayerView::CornerFacts CGamePlayerView::MainWindowCorner() const
{
    const CGameApp* app = GetApp();
    const CGameFrameWnd* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    // Without a main frame the view's own top-level window serves as the reference.
    const QWidget* main = frame != nullptr ? static_cast<const QWidget*>(frame) : window();
    const QRect mainRect = main->frameGeometry();
    const QScreen* screen = QGuiApplication::primaryScreen();
    CornerFacts c;
    // QRect::right() is the last pixel inside, so one is added to get the edge: a window at 100
    // with a width of 800 gives 899 and thus 900. The same goes for both bottoms.
    c.right = mainRect.right() + 1;
    c.bottom = mainRect.bottom() + 1;
    // Without a screen the window's own bottom stands in for the work area's, and the resolution
    // stays at the default of 96.
    c.workBottom = screen != nullptr ? screen->availableGeometry().bottom() + 1 : c.bottom;
    if (screen != nullptr) {
        c.dpiX = static_cast<int>(screen->logicalDotsPerInchX());
        c.dpiY = static_cast<int>(screen->logicalDotsPerInchY());
    }
    return c;
}

void CGamePlayerView::ShowLookOnRequestPopup(int requester)
{
    PlayResSound(kLookOnSound);
    auto* popup = new CLookOnRequestDlg(Handle(), requester);
    popup->SetGradientColour(kPopupColour);
    popup->SetBkColour(kPopupColour);
    const CornerFacts c = MainWindowCorner();
    // Place and size are worked out from the main window's corner and the screen's resolution, and
    // everything is set before Show, which brings the popup up for 30 seconds.
    const fw::PopupPlace place =
        fw::LookOnPopupPlace(c.right, c.bottom, c.workBottom, c.dpiX, c.dpiY);
    popup->SetPopupSize(place.width, place.height);
    popup->SetLeft(place.left);
    popup->RaiseBottom(place.raise);
    popup->SetShowSeconds(30);
    popup->Show(kLookOnTemplate, QApplication::activeWindow());
}

bool CGamePlayerView::HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam,
                                    LPARAM lParam, LRESULT& result)
{
    if (message == WM_GAME_ROOMENTERED) {
        // The room's records must be filled before this message is sent, since the whole list is
        // built from them here.
        OnRoomEntered();
        return true;
    }
    return CGameFormView::HandleMessage(self, message, wParam, lParam, result);
}

void CGamePlayerView::OnSize(int cx, int cy)
{
    CGameFormView::OnSize(cx, cy);
    // The list covers the whole view; a size change can come before CreateList has run, hence the
    // test.
    if (m_list != nullptr)
        m_list->setGeometry(0, 0, cx, cy);
}
