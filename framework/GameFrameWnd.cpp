/*
 * Runs the game's main window, from the hall's room record to the leave request that ends a game.
 * Entry is a chain of posted messages: accepted room data leads to WM_GAME_ROOMDATA, which loads
 * the portraits, and then to WM_GAME_ENTER, which asks the server for entry. Server notifications
 * arrive as WM_OXT_NOTIFY, go to the application's notify handler and are freed here. A failed
 * entry, a player's quit and the user's own close meet in WM_CLOSE, where OnClose may refuse; a
 * vanished hall ends the program without it. Room, connection and skin manager belong to the
 * application and are fetched anew in each handler.
 */
#include "framework/GameFrameWnd.h"

#include <cstdio>
#include <filesystem>

#include <QGuiApplication>
#include <QScreen>

#include "framework/CommWaitDlg.h"
#include "framework/GameApp.h"
#include "framework/GameChatView.h"
#include "framework/GameConnection.h"
#include "framework/GameNotify.h"
#include "framework/GameSkinManager.h"
#include "framework/GameTableView.h"
#include "framework/HallPayloads.h"
#include "net/OxtSocket.h"
#include "platform/core/ByteIo.h"
#include "platform/core/HallChannel.h"
#include "platform/core/Hold.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/gui/SkinLib.h"

namespace
{

constexpr int kSkinFrameFlags = 128;
constexpr int kNoStartBoxSeconds = 10;
constexpr int kDroppedExtraHeight = 16;

// Room and player names are GBK, while the literals here are UTF-8, so names pass through this
// before the two are joined.
std::string Utf8(const std::string& gbk)
{
    return plat::GbkToUtf8(gbk);
}

} // namespace

CGameFrameWnd::CGameFrameWnd()
    : plat::Wnd(nullptr)
{
}

CGameFrameWnd::~CGameFrameWnd() = default;

// Dereferences without a check: the application object must exist before the frame handles its
// first message.
CGameApp& CGameFrameWnd::App() const
{
    return *CGameApp::Get();
}

BOOL CGameFrameWnd::Create()
{
    SetDeleteOnDestroy(true);
    // Registered before the panes are built, so code running during their creation already finds a
    // main window.
    plat::SetMainWindow(Handle());
    if (!OnCreateClient())
        return FALSE;
    SkinAttachFrame(Handle(), kSkinFrameFlags);
    m_hallTimer = SetTimer(kHallTimer, 1000);
    return m_hallTimer != 0 ? TRUE : FALSE;
}

// A case that returns true ends the message here with `result`; one that breaks hands it on to the
// base class as well.
bool CGameFrameWnd::HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam,
                                  LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case WM_COPYDATA:
        if (const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam))
            OnCopyData(*cds);
        return true;
    case WM_CLOSE:
        // A refusal swallows WM_CLOSE and the window stays open; consent falls through to the base
        // handler.
        if (!OnClose())
            return true;
        break;
    case WM_DESTROY:
        KillFrameTimer(m_hallTimer);
        KillFrameTimer(m_noticeTimer);
        KillFrameTimer(m_quitTimer);
        KillFrameTimer(m_statsTimer);
        break;
    case WM_GAME_ROOMDATA:
        OnRoomData();
        return true;
    case WM_GAME_ENTER:
        OnEnterGame();
        return true;
    case WM_GAME_SKINMENU:
        result = OnSkinMenu(wParam);
        return true;
    case WM_GAME_SKINCMD:
        OnSkinCommand(static_cast<int>(wParam));
        return true;
    case WM_GAME_NOTICEREADY:
        if (const auto text = m_notices.OnReady(wParam))
            ShowNotice(GetChatView(), *text);
        return true;
    case WM_GAME_URLDONE:
        App().OnUrlDone(wParam, lParam);
        App().ShowStatusText("", FALSE);
        return true;
    case WM_OXT_NOTIFY:
        OnNetNotify(wParam, lParam);
        return true;
    default:
        break;
    }
    return plat::Wnd::HandleMessage(self, message, wParam, lParam, result);
}

// Clears the caller's id, so a second call does nothing. The quit timer relies on this: it is
// killed when it fires and again on WM_DESTROY.
void CGameFrameWnd::KillFrameTimer(UINT_PTR& id)
{
    if (id != 0)
        KillTimer(id);
    id = 0;
}

void CGameFrameWnd::OnCopyData(const COPYDATASTRUCT& data)
{
    // The link deciphered the record and checked its length; a short one never gets here, but
    // the length is checked again before any field is read.
    const std::optional<std::size_t> minimum = fw::MinHallRecordSize(data.dwData);
    // A code for which no minimum comes back is dropped together with the short records.
    if (!minimum || data.lpData == nullptr || data.cbData < *minimum)
        return;
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data.lpData),
                                              data.cbData);
    CGameApp& app = App();
    switch (data.dwData) {
    case plat::COPYDATA_ROOMDATA:
        // Posted, so this handler returns before the portraits load and the enter request waits
        // for the server. A record that is not accepted starts nothing.
        if (app.Room().TakeRoomData(bytes) == fw::RoomState::TakeResult::Accepted)
            PostMessage(Handle(), WM_GAME_ROOMDATA, 0, 0);
        break;
    case plat::COPYDATA_LOOKONJOIN: {
        fw::PlayerRecord record{};
        plat::ByteReader in(bytes);
        // The views hear of an onlooker after the room state has taken the record, so they do not
        // show a player the room refused.
        if (!fw::PlayerRecord::Read(in, record) || !app.Room().AddOtherPlayer(record))
            break;
        if (fw::PlayerListNotifySink* players = GetPlayerView())
            players->InsertUser(record);
        if (fw::ChatNotifySink* chat = GetChatView())
            chat->OnLookerOnEnter(record);
        break;
    }
    case plat::COPYDATA_PLAYERQUIT: {
        fw::HallPlayerQuit quit;
        // The quit must concern a running game at this very table under this very hall window; any
        // mismatch drops it.
        if (!fw::HallPlayerQuit::Read(bytes, quit) || m_gameRunning == 0 ||
            quit.tableNo != app.Room().GetTableNo() ||
            quit.hallWindow != app.Room().GetHallWindow())
            break;
        if (app.Room().GetLookOnFlag() == 0) {
            if (CGameConnection* connection = app.GetConnection())
                connection->SendLeave(quit.userId, quit.chair);
        }
        if (CGameTableView* view = GetTableView())
            view->ResetTable();
        OnPlayerQuit(quit);
        break;
    }
    case plat::COPYDATA_PLAYERINFO:
        // Sent, not posted: wParam points into the caller's record, so the receiver must copy what
        // it wants to keep before it returns.
        SendMessage(Handle(), WM_GAME_PLAYERINFO, reinterpret_cast<WPARAM>(data.lpData), 0);
        break;
    case plat::COPYDATA_HALLHOOK:
        OnHallHook(bytes);
        break;
    default:
        break;
    }
}

void CGameFrameWnd::OnRoomData()
{
    CGameApp& app = App();
    // A period of 0 or less never downloads notices, rather than at the timer's shortest period.
    const int period = app.Room().Room().noticePeriod;
    // The upper bound, 2147483 seconds, keeps the product in milliseconds within a signed 32-bit
    // value. A period of 60 gives 60000; one above the bound starts no timer.
    if (period > 0 && period <= 0x7FFFFFFF / 1000)
        m_noticeTimer = SetTimer(kNoticeTimer, static_cast<UINT>(period) * 1000);
    app.LoadSeatedPortraits();
    PostMessage(Handle(), WM_GAME_ENTER, 0, 0);
}

void CGameFrameWnd::OnEnterGame()
{
    CGameApp& app = App();
    CGameConnection* connection = app.GetConnection();
    std::string error;
    if (connection != nullptr && connection->EnterGame(error)) {
        SendMessage(Handle(), WM_GAME_ROOMENTERED, 0, 0);
        StartStatsTimer();
        return;
    }
    // EnterGame can fail without giving a text; CommonResultText then supplies one, so the player
    // sees a reason.
    if (error.empty() && connection != nullptr)
        connection->CommonResultText(error, 0);
    app.ShowStatusText(error, TRUE);
    // Keeps the reason readable for a while before the close, which then takes the normal way
    // through OnClose.
    plat::PauseWithHold(kEnterFailShowMs);
    PostMessage(Handle(), WM_CLOSE, 0, 0);
}

void CGameFrameWnd::OnNetNotify(WPARAM wParam, LPARAM lParam)
{
    auto* info = plat::FromParam<OxtDeliveryInfo>(wParam);
    auto* message = plat::FromParam<OxtMessage>(lParam);
    CGameApp& app = App();
    CGameConnection* connection = app.GetConnection();
    // Messages may still be queued from a connection that has since been closed or replaced;
    // comparing the ids drops them.
    if (info != nullptr && message != nullptr && connection != nullptr &&
        info->connectionId == connection->GetConnectionId()) {
        const std::uint32_t id = message->head.Number();
        if (id == OXT_MSG_CLOSED || id == OXT_MSG_ERROR) {
            OnDisconnected();
        } else if (CGameNotify* handler = app.GetNotifyHandler()) {
            // A handler may open a box; the next notification waits until this one is done.
            plat::DeferScope noNesting(Handle(), WM_OXT_NOTIFY);
            // A negative length becomes 0 here, since the cast alone would turn it into a huge
            // size.
            const std::size_t length =
                message->bodyLength > 0 ? static_cast<std::size_t>(message->bodyLength) : 0;
            handler->OnNotify(static_cast<int>(id), message->body.get(), length);
        }
    }
    // Reached on every path, dropped messages included. The handler reads the body in place, so
    // freeing has to come after it.
    OxtFreeNotify(wParam, lParam);
}

void CGameFrameWnd::OnDisconnected()
{
    CGameApp& app = App();
    const int running = app.IsGameRunning();
    app.SetDroppedWhilePlaying(running);
    app.CloseConnection();
    std::string text = "与服务器连接断开。";
    int extraHeight = 0;
    // A seated player in a running game is told to come back and where the seat is; onlookers and
    // idle players get the short text.
    if (running != 0 && app.Room().GetLookOnFlag() == 0) {
        char buffer[512];
        std::snprintf(
            buffer, sizeof buffer, "断线了！请尽快重入房间续玩。\r\n\r\n您的位置【%s_%s】。",
            Utf8(app.Room().GetRoomName()).c_str(), Utf8(app.Room().GetPlaceName()).c_str());
        text = buffer;
        extraHeight = kDroppedExtraHeight;
    }
    if (CGameTableView* view = GetTableView())
        view->ResetTable();
    if (plat::GetMainWindow() != 0)
        app.ShowMessage(text, "确定", "取消", m_disconnectSeconds, 65, extraHeight, 0, FALSE,
                        FALSE);
}

// Shows who left, then gives the player three seconds to read it before kQuitTimer posts the
// close.
void CGameFrameWnd::OnPlayerQuit(const fw::HallPlayerQuit& quit)
{
    CGameApp& app = App();
    app.PostStatusText(Utf8(app.Room().GetChairPlayerFullName(quit.chair)) + "已经退出,游戏结束。",
                       3);
    m_quitTimer = SetTimer(kQuitTimer, 3000);
}

BOOL CGameFrameWnd::ConfirmExit()
{
    CGameApp& app = App();
    int seconds = 5;
    if (app.Room().IsLeaveForbidden()) {
        app.ShowMessageModal("生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您"
                             "等待2分钟后再退出)",
                             "确定", "取消", seconds, 0);
        return FALSE;
    }
    // Any answer other than 2, the Cancel button, counts as consent to leave.
    return app.ShowMessageModal("游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？",
                                "确定", "取消", seconds, 33) != 2
               ? TRUE
               : FALSE;
}

bool CGameFrameWnd::OnClose()
{
    CGameApp& app = App();
    const fw::RoomState& room = app.Room();
    CGameConnection* connection = app.GetConnection();
    // The tests run left to right: onlookers skip the server query, and the question appears when
    // the server says a game is running.
    if (room.GetLookOnFlag() == 0 && connection != nullptr && connection->QueryRunning() &&
        !ConfirmExit())
        return false;
    if (room.IsRandomSeatRoom()) {
        std::string refusal;
        // In a random-seat room TRUE keeps the window open and shows the text the call filled in;
        // FALSE lets the close go on. Other rooms just announce the leave and ignore its result.
        if (connection != nullptr &&
            connection->AskLeave(refusal, room.GetUserId(), room.GetMyChair())) {
            int seconds = 5;
            app.ShowMessageModal(refusal, "确定", "取消", seconds, 0);
            return false;
        }
    } else if (connection != nullptr) {
        connection->SendLeave(room.GetUserId(), room.GetMyChair());
    }
    app.ReportToHall(Handle());
    // Comes after the leave request and the report, when no further refusal can keep the window
    // open.
    app.StopCommThread();
    return true;
}

// Zero or less changes nothing: it neither starts a timer nor stops a running one.
void CGameFrameWnd::SetStatsTimer(int seconds)
{
    if (seconds > 0)
        m_statsTimer = SetTimer(kStatsTimer, static_cast<UINT>(seconds) * 1000);
}

void CGameFrameWnd::OnNoticeTimer()
{
    m_notices.StartForRoom(Handle(), App().Room()); // refused while the last fetch still runs
}

void CGameFrameWnd::OnTimer(UINT_PTR id)
{
    CGameApp& app = App();
    switch (id) {
    case kHallTimer:
        // The hall has gone: end at once, without a leave request or a report.
        if (app.IsNoHallMode() == 0 && !IsWindow(app.Room().GetHallWindow()))
            PostQuitMessage(0);
        break;
    case kNoticeTimer:
        OnNoticeTimer();
        break;
    case kQuitTimer:
        // Killed before the close is posted, because OnClose may hold a question box open for
        // longer than the three-second period and the timer would post another close meanwhile.
        KillFrameTimer(m_quitTimer);
        if (m_gameRunning != 0 && plat::GetMainWindow() != 0)
            PostMessage(Handle(), WM_CLOSE, 0, 0);
        break;
    case kSkinTimer:
        KillTimer(kSkinTimer);
        ApplySkin();
        break;
    case kStatsTimer:
        if (CGameConnection* connection = app.GetConnection())
            connection->SendStatistics();
        break;
    case kNoStartTimer:
        OnNoStartTimeout();
        break;
    default:
        break;
    }
    plat::Wnd::OnTimer(id);
}

void CGameFrameWnd::OnNoStartTimeout()
{
    // Stopped before the box opens, so the timer cannot fire again behind it; the table view is
    // then told to forget it.
    KillTimer(kNoStartTimer);
    if (CGameTableView* view = GetTableView())
        view->ForgetNoStartTimer();
    App().ShowMessage("由于您长时间没有开始，系统请您离开游戏！", "确定", "取消",
                      kNoStartBoxSeconds, 65, 0, 0, FALSE, FALSE);
}

LRESULT CGameFrameWnd::OnSkinMenu(WPARAM offset)
{
    CGameSkinManager* skins = App().GetSkinManager();
    if (skins == nullptr)
        return 1;
    const QRect g = frameGeometry();
    // QRect's right and bottom are the last pixels inside, RECT's lie one past them. A frame at
    // 100 with width 800 has right() 899 and becomes 900.
    const RECT frame{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen != nullptr ? screen->geometry().width() : frame.right;
    const POINT at = CGameSkinManager::SkinMenuPoint(frame, screenWidth, offset);
    plat::Wnd* bar = GetDialogBar();
    const int command = skins->ShowSkinMenu(at.x, at.y, bar != nullptr ? bar->Handle() : Handle());
    // Posted, so the menu call has finished before the skin command runs. Zero or less means there
    // is nothing to carry out.
    if (command > 0)
        PostMessage(Handle(), WM_GAME_SKINCMD, static_cast<WPARAM>(command), 0);
    return 1;
}

void CGameFrameWnd::OnSkinCommand(int id)
{
    CGameApp& app = App();
    CGameSkinManager* skins = app.GetSkinManager();
    if (id == ID_SKIN_MORE) {
        app.OpenUrl(app.GetSkinUrl(), 0);
        return;
    }
    // The range check guards the index below: ID_SKIN_FIRST maps to skin 0. The "more" command is
    // handled earlier and so works without a skin manager.
    if (skins == nullptr || id < ID_SKIN_FIRST || id > ID_SKIN_LAST)
        return;
    const std::string path = skins->GetSkinAt(id - ID_SKIN_FIRST);
    if (path.empty() || !std::filesystem::exists(plat::ResolveNoCase(path)) ||
        skins->IsCurrentSkin(path))
        return;
    // The frame is minimised while the skin changes. The short timer returns control to the
    // message loop first, and the chosen path waits in the skin manager until ApplySkin reads it.
    showMinimized();
    skins->SetChosenSkinPath(path);
    SetTimer(kSkinTimer, 1);
}

void CGameFrameWnd::ApplySkin()
{
    CGameApp& app = App();
    if (CGameSkinManager* skins = app.GetSkinManager()) {
        const std::string path = skins->GetChosenSkinPath();
        skins->SetSkinPath(path);
        // The wait window gets its own copy of the path, passed along with the function that frees
        // it, so nothing here has to outlive the call.
        if (CCommWaitDlg* wait = app.WaitDialog())
            plat::SendOwned(wait->Handle(), WM_WAIT_SKINPATH,
                            plat::ToWParam(plat::NewTextPayload(path, 260)), 0,
                            plat::FreeWParamText);
        SkinSwitch(path, 0);
        OnSkinChanged();
    }
    // Clears the minimised flag alone, so a maximised frame comes back maximised. This also runs
    // without a skin manager.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    // Called directly because the new skin needs a fresh layout even when the size is unchanged.
    OnSize(width(), height());
}
