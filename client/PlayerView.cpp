/*
 * Runs the player list pane: it decides when the menu item that lets a looker-on see the own cards
 * is live, carries that choice out, and answers look-on and exit requests. The menu choice and the
 * answers meet in HandleMessage: OnCommand sends WM_GAME_LOOKONREPLY to the pane's own window,
 * which leads to OnAllowSeeCards, while WM_GAME_EXITREPLY leads to OnExitReply. The app, table
 * view, connection and chat pane are looked up when needed instead of being kept, and a null among
 * them ends the action quietly.
 */
#include "client/PlayerView.h"

#include <QApplication>
#include <QPalette>

#include "client/ChatView.h"
#include "client/ExitAnswer.h"
#include "client/ExitReplyPopup.h"
#include "client/GameSender.h"
#include "client/MainApp.h"
#include "client/PaneLayout.h"
#include "client/TableView.h"
#include "controls/ColumnListCtrl.h"
#include "controls/OwnerDrawMenu.h"
#include "framework/GameFrameWnd.h"
#include "framework/RoomState.h"
#include "platform/core/ByteIo.h"
#include "platform/core/Text.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Sound.h"

namespace
{

constexpr int kRequestSound = 29015;
constexpr int kExitPopupWidth = 200;
constexpr int kExitPopupHeight = 105;
constexpr int kExitPopupSeconds = 30;

} // namespace

namespace client
{

bool MayToggleSeeCards(const fw::RoomState& room, int userId, bool ownHandHasCards)
{
    // The null test must come first, as the later conditions read through the pointer. With my
    // chair 2, cards in hand and myself playing, a looker-on at chair 2 gives true and one at
    // chair 1 gives false.
    const fw::PlayerRecord* record = room.FindPlayer(userId);
    // A seated player shares no chair with me; my own record does, but is no looker-on.
    return record != nullptr && record->lookOn != 0 && room.GetLookOnFlag() == 0 &&
           ownHandHasCards && record->chair == room.GetMyChair();
}

} // namespace client

CPlayerView::CPlayerView(QWidget* parent)
    : CGamePlayerView(parent)
{
}

CPlayerView::~CPlayerView() = default;

void CPlayerView::OnInitialUpdate()
{
    CGamePlayerView::OnInitialUpdate();
    if (List() == nullptr)
        return;
    // The list and the text behind its rows.
    QPalette palette = List()->palette();
    // A COLORREF holds red in its lowest byte, so 0xFFFFF0 is red F0, green FF, blue FF; ToQRgb
    // puts the bytes into Qt's order, without which red and blue would change places.
    palette.setColor(QPalette::Base, QColor::fromRgb(plat::ToQRgb(kListColour)));
    List()->setPalette(palette);
}

bool CPlayerView::OwnHandHasCards() const
{
    const CGameApp* app = GetApp();
    // A dynamic_cast of null gives null, so no app, no table view and a view of another type all
    // end in the same answer: no cards in hand.
    const auto* table =
        dynamic_cast<const CTableView*>(app != nullptr ? app->GetTableView() : nullptr);
    return table != nullptr && table->OwnHandHasCards();
}

CGameSender* CPlayerView::Sender() const
{
    CGameApp* app = GetApp();
    return app != nullptr ? dynamic_cast<CGameSender*>(app->GetConnection()) : nullptr;
}

CChatView* CPlayerView::ChatPane() const
{
    const CGameApp* app = GetApp();
    CGameFrameWnd* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    return frame != nullptr ? dynamic_cast<CChatView*>(frame->GetChatView()) : nullptr;
}

void CPlayerView::OnPrepareContextMenu(int row, COwnerDrawMenu& menu)
{
    // Greyed before anything is tested, so that each early return below leaves the item disabled.
    menu.EnableMenuItem(kSeeCardsCommand, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
    const CGameApp* app = GetApp();
    if (app == nullptr || List() == nullptr || row < 0 || row >= List()->GetItemCount())
        return;
    const int user = static_cast<int>(List()->GetItemData(row));
    if (!client::MayToggleSeeCards(app->Room(), user, OwnHandHasCards()))
        return;
    menu.EnableMenuItem(kSeeCardsCommand, MF_BYCOMMAND | MF_ENABLED);
    // The item names the action a click would take, the opposite of the present permission. The
    // pattern becomes GBK before the name from column 0 goes in; "%s" is plain ASCII and survives
    // the conversion, so find hits it at byte 4, after two double-byte characters.
    std::string text = plat::Utf8ToGbk(IsSeeCardsAllowed(user) ? "禁止%s看牌" : "允许%s看牌");
    text.replace(text.find("%s"), 2, List()->GetItemText(row, 0));
    menu.SetItemText(kSeeCardsCommand, text);
}

bool CPlayerView::OnCommand(int id, UINT code, LPARAM control)
{
    const CGameApp* app = GetApp();
    const int user = ChosenUser();
    // Both own commands do nothing for a user without a row, yet still return true, so the base
    // class doesn't see them.
    const bool listed = FindRow(user) >= 0;
    switch (id) {
    case kNameCommand:
        if (listed && app != nullptr)
            SendChatInput(plat::GbkToUtf8(app->Room().GetPlayerFullName(user)));
        return true;
    case kSeeCardsCommand:
        if (listed)
            SendMessage(Handle(), WM_GAME_LOOKONREPLY, static_cast<WPARAM>(user),
                        IsSeeCardsAllowed(user) ? 0 : 1);
        return true;
    default:
        return CGamePlayerView::OnCommand(id, code, control);
    }
}

void CPlayerView::OnAllowSeeCards(int lookerOn, int allow)
{
    CGameSender* sender = Sender();
    // The send comes first: if there is no sender or it fails, the local permission and the chat
    // stay as they were, and the menu text doesn't claim a change that was never sent.
    if (sender == nullptr || !sender->SendAllowSeeCards(lookerOn, allow))
        return;
    if (allow != 0)
        AllowSeeCards(lookerOn);
    else
        ForbidSeeCards(lookerOn);
    CChatView* chat = ChatPane();
    const CGameApp* app = GetApp();
    if (chat == nullptr || app == nullptr)
        return;
    const fw::RoomState& room = app->Room();
    std::vector<std::uint8_t> record;
    plat::ByteWriter out(record);
    // Six 32-bit values, 24 bytes, in the order in which AddSeeCardsLine is handed them: own user,
    // room, table, own chair, looker-on, allow.
    for (const int value : {room.GetUserId(), room.GetRoomId(), room.GetTableNo(),
                            room.GetMyChair(), lookerOn, allow})
        out.WriteI32(value);
    chat->AddSeeCardsLine(record);
}

void CPlayerView::OnExitReply(int requester, int agree)
{
    auto* app = dynamic_cast<CMainApp*>(GetApp());
    if (CGameSender* sender = Sender(); sender != nullptr && app != nullptr)
        client::AnswerExitRequest(*sender, *app, requester, agree);
}

void CPlayerView::UpdateSeatedScores(std::span<const std::uint8_t> body)
{
    CGamePlayerView::UpdateSeatedScores(body);
}

void CPlayerView::ShowLookOnRequestPopup(int userId)
{
    CGamePlayerView::ShowLookOnRequestPopup(userId);
}

void CPlayerView::ShowExitRequestPopup(int userId, const char* reason)
{
    PlayResSound(kRequestSound);
    // The pane's handle goes to the popup because WM_GAME_EXITREPLY is handled by this window. A
    // null reason becomes an empty text.
    auto* popup = new CExitReplyPopup(Handle(), userId, reason != nullptr ? reason : "");
    popup->SetBkColour(kExitPopupColour);
    popup->SetGradientColour(kExitPopupColour);
    const CornerFacts c = MainWindowCorner();
    const client::CornerPopup place = client::CornerPopupFor(
        kExitPopupWidth, kExitPopupHeight, c.right, c.bottom, c.workBottom, c.dpiX, c.dpiY);
    popup->SetSize(place.width, place.height);
    popup->SetLeft(place.left);
    popup->RaiseBottom(place.raise);
    popup->SetShowSeconds(kExitPopupSeconds);
    popup->Show(kExitPopupTemplate, QApplication::activeWindow());
}

bool CPlayerView::HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT& result)
{
    switch (message) {
    case WM_GAME_LOOKONREPLY:
        // Any non-zero lParam is reduced to 1, so the handlers see just 0 or 1.
        OnAllowSeeCards(static_cast<int>(wParam), lParam != 0 ? 1 : 0);
        return true;
    case WM_GAME_EXITREPLY:
        OnExitReply(static_cast<int>(wParam), lParam != 0 ? 1 : 0);
        return true;
    default:
        return CGamePlayerView::HandleMessage(self, message, wParam, lParam, result);
    }
}
