/*
 * Builds chat lines from the game state, the room and message bytes, and passes each one to the
 * window through Append. Methods that need the game application fetch it through Game() and add
 * nothing when it is absent.
 */
#include "client/ChatView.h"

#include "client/GameChatLines.h"
#include "client/MainApp.h"
#include "controls/ChatRichEdit.h"
#include "rules/GameMessages.h"

namespace msg = rules::msg;

CChatView::CChatView(QWidget* parent)
    : CGameChatView(parent)
{
}

CChatView::~CChatView() = default;

void CChatView::OnInitialUpdate()
{
    CGameChatView::OnInitialUpdate();
    SetFaceButtonIcon(kFaceIcon);
    Display()->SetBackgroundColour(kDisplayColour);
}

CMainApp* CChatView::Game() const
{
    // Gives null when the application is not a CMainApp, so callers must test the result.
    return dynamic_cast<CMainApp*>(GetApp());
}

void CChatView::Append(const std::string& markupUtf8)
{
    // SendMessage returns only after the message is handled, so the pointer into the caller's
    // string stays valid for as long as it is needed.
    SendMessage(Handle(), WM_CHAT_APPEND, reinterpret_cast<WPARAM>(markupUtf8.c_str()), 0);
}

void CChatView::AddRoundHeader()
{
    if (CMainApp* app = Game())
        Append(client::RoundHeaderLine(app->State().GetGameCount(), app->State().GetBaseStake()));
}

void CChatView::AddPlayerStarted(std::span<const std::uint8_t> body)
{
    CMainApp* app = Game();
    // The player number takes the first four bytes, so a shorter body is dropped.
    if (app == nullptr || body.size() < 4)
        return;
    Append(
        client::PlayerStartedLine(client::ChatName(app->Room().GetPlayerFullName(msg::I32At(body, 0)))));
}

void CChatView::AddCallResult()
{
    CMainApp* app = Game();
    if (app == nullptr)
        return;
    const int caller = app->State().GetLastCaller();
    // A caller of -1 has no chair to look up and gets the fixed label instead.
    const fw::RoomState& room = app->Room();
    Append(client::CallResultLine(
        caller == -1 ? "系统" : client::ChatName(room.GetChairPlayerName(caller)),
        client::ChatName(room.GetChairPlayerName(app->State().GetMainChair()))));
}

void CChatView::AddSeeCardsLine(std::span<const std::uint8_t> record)
{
    CMainApp* app = Game();
    // The size is checked before the reads at offsets 0, 16 and 20.
    if (app == nullptr || record.size() < kSeeCardsRecordSize)
        return;
    const fw::RoomState& room = app->Room();
    Append(client::SeeCardsLine(client::ChatName(room.GetPlayerName(msg::I32At(record, 0))),
                                msg::I32At(record, 20),
                                client::ChatName(room.GetPlayerName(msg::I32At(record, 16)))));
}
