/*
 * Runs the client's life from start to exit: settings, the hall channel, the command line, the
 * communication thread and the server connection are brought up in a fixed order, then the message
 * loop runs, then everything is torn down. Main calls InitInstance and, whatever that returns,
 * ExitInstance, so the teardown copes with members that were never made. Room facts such as the
 * server host, chair and options live in m_room, which the hall reports, relaunch and connection
 * code read. Status texts travel as posted messages to the communication thread, which drives the
 * wait window. The view accessors go through the main window and give null while there is none.
 */
#include "framework/GameApp.h"

#include <functional>

#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "framework/CommWaitDlg.h"
#include "framework/GameCommThread.h"
#include "framework/GameConnection.h"
#include "framework/GameFrameWnd.h"
#include "framework/GameNotify.h"
#include "framework/GameSkinManager.h"
#include "framework/GameTableView.h"
#include "framework/HallDelivery.h"
#include "framework/HallLink.h"
#include "framework/Helpers.h"
#include "framework/Launch.h"
#include "framework/MachineId.h"
#include "net/OxtLog.h"
#include "platform/core/HallChannel.h"
#include "platform/core/Hold.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"
#include "platform/core/Text.h"
#include "platform/core/Tick.h"
#include "platform/core/Timer.h"
#include "platform/core/WindowHandle.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Sound.h"
#include "platform/gui/UiPump.h"
#include "platform/gui/WindowCalls.h"

namespace
{

// The one application object: set by the constructor and cleared by the destructor only if it
// still points to that object, so a newer instance is not lost.
CGameApp* g_app = nullptr;

constexpr std::uint32_t kLogFlags = 0xA001D;
constexpr char kStartHallText[] = "该程序必须从游戏大厅中启动,是否启动游戏大厅？";

// Ends a box that runs on the user-interface thread, as WM_QUIT ends every modal loop, once the
// hall has gone or the time is up.
class StartupBoxEnd : public plat::Receiver
{
public:
    // The end is a tick value that may wrap past zero; HandleMessage compares by difference for
    // that reason.
    StartupBoxEnd(std::function<bool()> hallGone, DWORD timeoutMs)
        : m_hallGone(std::move(hallGone))
        , m_end(GetTickCount() + timeoutMs)
    {
        ::SetTimer(m_handle.Get(), 1, kCheckMs);
    }

    bool HandleMessage(plat::WindowHandle, UINT message, WPARAM, LPARAM, LRESULT& result) override
    {
        result = 0;
        if (message != WM_TIMER)
            return false;
        // The signed difference survives a wrap of the tick count: with m_end at 5 and the tick at
        // 0xFFFFFFF0 it is -21, so the box still waits; a plain comparison would end it at once.
        // This holds for time-outs below 2^31 ms.
        if (m_hallGone() || static_cast<std::int32_t>(GetTickCount() - m_end) >= 0) {
            ::KillTimer(m_handle.Get(), 1);
            // The timer is stopped first, so that a later tick cannot post a second quit.
            PostQuitMessage(0);
        }
        return true;
    }

private:
    static constexpr UINT kCheckMs = 100;
    std::function<bool()> m_hallGone;
    DWORD m_end;
    // Declared last, so it is made after the members HandleMessage reads and destroyed before
    // them.
    plat::ReceiverHandle m_handle{this};
};

// The format must hold exactly one %s. The result is cut to 511 bytes.
std::string Printf(const char* format, const std::string& a)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, a.c_str());
    return buffer;
}

} // namespace

CGameApp::CGameApp(std::string shortName, int defaultPort, int clientMajor, int clientMinor)
    : m_shortName(std::move(shortName))
    , m_defaultPort(defaultPort)
    , m_clientMajor(clientMajor)
    , m_clientMinor(clientMinor)
{
    g_app = this;
    // The screen is asked only under a GUI application; otherwise m_smallScreen keeps its initial
    // value. A height of 600 counts as small, 601 does not.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            m_smallScreen = screen->geometry().height() < 601 ? 1 : 0;
    }
}

CGameApp::~CGameApp()
{
    // Covers an application whose Main never ran; after Main, m_exited is already set.
    if (!m_exited)
        ExitInstance();
    // The delivery sends to our windows, which are all gone by now; the link goes after it.
    m_delivery.reset();
    m_hall.reset();
    if (g_app == this)
        g_app = nullptr;
}

CGameApp* CGameApp::Get()
{
    return g_app;
}

int CGameApp::Main()
{
    // Stays 1 when the start fails, so the process reports an error without entering the loop.
    int code = 1;
    if (InitInstance())
        code = m_pump->Run();
    ExitInstance();
    return code;
}

BOOL CGameApp::InitInstance()
{
    m_pump = std::make_unique<plat::UiPump>();
    plat::SetHallDirProvider(fw::GetHallDir);
    // The hall's end of the channel is taken before any thread runs.
    std::unique_ptr<plat::HallChannel> channel = plat::HallChannel::FromEnvironment();

    OxtLogInit("Game", kLogFlags);
    const plat::SettingsResult settings =
        plat::LoadDeploymentSettings(plat::DeploymentSettingsPath(), m_settings);
    // Created is accepted like Ok. The channel still belongs to this function here, so it is
    // handed to the message box, which could not learn through m_hall that the hall has gone.
    if (settings != plat::SettingsResult::Ok && settings != plat::SettingsResult::Created) {
        OxtLogWrite("deployment settings: %s", plat::DescribeSettingsResult(settings));
        ShowStartupMessage(plat::DescribeSettingsResult(settings), MB_OK | MB_ICONSTOP,
                           channel.get());
        return FALSE;
    }
    // The link owns the channel from here on and the local pointer is null; later startup boxes
    // watch the hall through m_hall.
    m_hall = std::make_unique<fw::CHallLink>(std::move(channel), m_settings.hallKey);
    if (CGameNotify* notify = GetNotifyHandler())
        notify->SetHost(this);

    if (CGameSkinManager* skins = GetSkinManager()) {
        skins->SetGameIniPath(GetGameIniPath());
        skins->Load();
    }
    // Has to come before RegisterHall, which takes the hall's window number from the room data
    // filled here.
    if (!ReadHallCommandLine())
        return FALSE;
    RegisterHall();
    if (!StartCommThread())
        return FALSE;
    return ConnectGameServer();
}

BOOL CGameApp::ReadHallCommandLine()
{
    // Without a hall there is no command line to parse, and the room data stay as they are.
    if (m_noHall != 0)
        return TRUE;
    fw::HallCommandLine line;
    if (!fw::ParseHallCommandLine(m_commandLine, m_defaultPort, line)) {
        if (ShowStartupMessage(kStartHallText, MB_YESNO | MB_ICONINFORMATION) == IDYES)
            StartHall();
        return FALSE;
    }
    m_room.SetCommandLine(line);
    return TRUE;
}

void CGameApp::RegisterHall()
{
    // The hall's window number shares the handle table with ours, so it is claimed before any
    // window of ours exists.
    if (!m_hall->RegisterHallWindow(m_room.GetHallWindow()))
        OxtLogWrite("hall window %u not registered", m_room.GetHallWindow());
    // The delivery exists before the reader starts, since the reader is given its handler.
    m_delivery = std::make_unique<fw::CHallDelivery>();
    m_hall->StartReader(m_delivery->Handler());
}

int CGameApp::ExitInstance()
{
    if (m_exited)
        return 0;
    // Set before any teardown, so a nested or second call returns at once.
    m_exited = true;
    // A frame the loop left behind (the hall's watchdog quits without closing it) ends while the
    // application it calls is still here; its end asks no loop to quit.
    if (CGameFrameWnd* frame = GetMainFrame()) {
        plat::SetMainWindow(0);
        frame->DestroyWindow();
    }
    if (CGameSkinManager* skins = GetSkinManager())
        skins->Unload();
    // The connection's worker writes to the log: it is joined before the log closes.
    CloseConnection();
    StopCommThread();
    // Only the reader stops. The link itself stays, because RelaunchSelf below may still duplicate
    // its channel for the new copy.
    if (m_hall != nullptr)
        m_hall->StopReader();
    OxtLogClose();
    // Here rather than in the destructor, so that a game's own launch hook is still there.
    if (m_restartOnExit != 0)
        RelaunchSelf();
    return 0;
}

// The result is the table view's clock timer id, not a plain 0 or 1; callers can rely only on zero
// against non-zero.
int CGameApp::IsGameRunning() const
{
    const CGameTableView* view = GetTableView();
    return view != nullptr ? static_cast<int>(view->ClockTimerId()) : 0;
}

// Does nothing when the thread is already there. The wait window is made first because the thread
// is given its handle; if the start fails both are dropped, so m_comm being null keeps meaning
// that no status text can be posted.
BOOL CGameApp::StartCommThread()
{
    if (m_comm != nullptr)
        return TRUE;
    m_waitDlg = std::make_unique<CCommWaitDlg>(fw::GetSkinPath(m_shortName));
    m_comm = std::make_unique<CGameCommThread>(m_waitDlg->Handle());
    if (!m_comm->Start()) {
        m_comm.reset();
        m_waitDlg.reset();
        ShowStartupMessage("通讯线程创建失败。", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    return TRUE;
}

void CGameApp::StopCommThread()
{
    if (m_comm == nullptr)
        return;
    m_comm->Stop();
    m_comm.reset();
    // The window is hidden but not destroyed, so its handle outlives the thread that posted to it.
    if (m_waitDlg != nullptr)
        m_waitDlg->Hide();
}

void CGameApp::CloseConnection()
{
    if (CGameConnection* connection = GetConnection())
        connection->Close();
}

// Needs m_comm, so StartCommThread must have succeeded. Success clears the status text and returns
// TRUE; a failed connect or version check falls through to one shared ending.
BOOL CGameApp::ConnectGameServer()
{
    if (m_noHall != 0)
        return TRUE;
    CGameConnection* connection = GetConnection();
    if (connection == nullptr)
        return FALSE;
    ShowStatusText("正在连接游戏服务器......", TRUE);
    connection->SetApp(this);
    connection->ReadProxySettings(fw::GetHallIniPath());
    connection->Init(m_settings.connectionKey);
    connection->SetNotifyThread(m_comm->ThreadId());
    std::string text;
    int why = 0;
    const std::string host = m_room.GetServerHost();
    // A why of 1 selects the proxy's text; other values give the general one. CheckVersion may
    // fill the text itself, and an empty one is replaced by the common result text.
    if (!connection->Connect("", host.c_str(), m_room.GetServerPort(), why)) {
        text = why == 1 ? Printf("无法连接代理服务器【%s】，请检查设置是否正确。",
                                 plat::GbkToUtf8(connection->GetProxyHost()))
                        : "无法连接游戏服务器，请稍后再试。";
    } else if (!connection->CheckVersion(text, m_serverMajor, m_serverMinor)) {
        if (text.empty())
            connection->CommonResultText(text, 0);
    } else {
        ShowStatusText("", FALSE);
        return TRUE;
    }
    ShowStatusText(text, TRUE);
    // Keeps the failure text visible before FALSE sends Main into ExitInstance, which hides the
    // wait window.
    plat::PauseWithHold(kFailureShowMs);
    ReportToHall(0);
    return FALSE;
}

// Dropped silently when no communication thread runs. Showing posts a text payload along with the
// function that frees it; a message with a zero wParam asks for hiding. The zero lParam sets no
// hide time, unlike PostStatusText.
void CGameApp::ShowStatusText(const std::string& text, BOOL show)
{
    if (m_comm == nullptr)
        return;
    if (show)
        plat::PostThreadOwned(m_comm->ThreadId(), WM_COMM_STATUS,
                              plat::ToWParam(plat::NewTextPayload(text)), 0, plat::FreeWParamText);
    else
        PostThreadMessage(m_comm->ThreadId(), WM_COMM_STATUS, 0, 0);
}

void CGameApp::PostStatusText(const std::string& text, int seconds)
{
    if (m_comm == nullptr)
        return;
    plat::PostThreadOwned(m_comm->ThreadId(), WM_COMM_STATUS,
                          plat::ToWParam(plat::NewTextPayload(text)), seconds,
                          plat::FreeWParamText);
}

// Both must hold: the link knows a hall window, and the number from the command line still names a
// live one.
bool CGameApp::IsHallWindow() const
{
    return m_hall != nullptr && m_hall->IsHallWindow() && IsWindow(m_room.GetHallWindow());
}

void CGameApp::NotifyHallWindow(plat::WindowHandle frame)
{
    if (m_comm != nullptr)
        PostThreadMessage(m_comm->ThreadId(), WM_COMM_SETTARGET, frame, 0);
    if (m_noHall == 0 && IsHallWindow())
        m_hall->NotifyHallWindow(frame, m_room.GetTableNo());
}

// Silent when a restart is pending, so the hall gets no exit report for a client that is about to
// relaunch itself.
void CGameApp::ReportToHall(plat::WindowHandle window)
{
    if (m_restartOnExit != 0 || m_noHall != 0 || !IsHallWindow())
        return;
    m_hall->ReportToHall(
        fw::MakeExitReport(m_room, window, m_serverMajor, m_serverMinor, m_droppedWhilePlaying));
}

BOOL CGameApp::SendToHall(const std::string& text, int value)
{
    if (!IsHallWindow())
        return FALSE;
    return m_hall->SendToHall(fw::MakeUrlRequest(m_room, MainFrameWindow(), text, value)) ? TRUE
                                                                                          : FALSE;
}

// Returns an empty text without a hall or wait window. The busy cursor is set and restored in
// pairs, as Qt stacks override cursors.
std::string CGameApp::RequestSign()
{
    if (!IsHallWindow() || m_waitDlg == nullptr)
        return {};
    SetBusyCursor(true);
    std::string sign = m_hall->RequestSign(m_waitDlg->Handle(), m_room.GetUserId());
    SetBusyCursor(false);
    return sign;
}

void CGameApp::StartHall()
{
    const std::string hall = fw::GetHallExePath();
    if (!hall.empty())
        fw::SpawnProgram(hall, {});
}

// Starts from the command line this copy was given and overwrites the options with the room's
// present values, so changes during the session carry over; looking on is always switched off.
void CGameApp::RelaunchSelf()
{
    fw::HallCommandLine line = m_room.CommandLine();
    line.lookOn = 0;
    line.field10 = 1;
    line.roomOptions = m_room.GetRoomOptions();
    line.roomOptions2 = m_room.GetRoomOptions2();
    line.field15 = m_room.Room().field15;
    LaunchSelf(fw::FormatHallCommandLine(line));
}

void CGameApp::LaunchSelf(const std::string& arguments)
{
    LaunchProgram(fw::OwnExecutablePath(), arguments);
}

void CGameApp::LaunchProgram(const std::string& program, const std::string& arguments)
{
    // The new copy talks to the same hall: it inherits a copy of our end of the channel.
    std::vector<std::string> env;
    // -1 means there is no channel to pass; the program then starts without the variable. With
    // descriptor 7 the entry ends in "=7".
    const int fd = m_hall != nullptr ? m_hall->DupChannelForChild() : -1;
    if (fd >= 0)
        env.push_back(std::string(plat::kHallFdVariable) + "=" + std::to_string(fd));
    fw::SpawnProgram(program, {arguments}, env);
    // The duplicate was for the child alone; left open here, each launch would use up one more
    // descriptor.
    if (fd >= 0)
        ::close(fd);
}

void CGameApp::LeaveGame()
{
    // The leave message goes out before CloseConnection, which would take away its way to the
    // server.
    if (CGameConnection* connection = GetConnection())
        connection->SendLeave(m_room.GetUserId(), m_room.GetMyChair());
    if (CGameTableView* view = GetTableView())
        view->ResetTable();
    CloseConnection();
}

std::string CGameApp::GetGameIniPath() const
{
    return fw::GetGameIniPath(m_shortName);
}

std::string CGameApp::GetMachineId() const
{
    return fw::GetMachineUniqueId();
}

CGameFrameWnd* CGameApp::GetMainFrame() const
{
    // Null when there is no main window or it is of another class, so callers test the result.
    return dynamic_cast<CGameFrameWnd*>(plat::Wnd::FromHandle(plat::GetMainWindow()));
}

CGameTableView* CGameApp::GetTableView() const
{
    CGameFrameWnd* frame = GetMainFrame();
    return frame != nullptr ? frame->GetTableView() : nullptr;
}

plat::WindowHandle CGameApp::MainFrameWindow() const
{
    const CGameFrameWnd* frame = GetMainFrame();
    return frame != nullptr ? frame->Handle() : 0;
}

void CGameApp::SetFrameGameRunning(int running)
{
    if (CGameFrameWnd* frame = GetMainFrame())
        frame->SetGameRunningFlag(running);
}

fw::TableNotifySink* CGameApp::NotifyTableView()
{
    return GetTableView();
}

fw::ChatNotifySink* CGameApp::NotifyChatView()
{
    CGameFrameWnd* frame = GetMainFrame();
    return frame != nullptr ? frame->GetChatView() : nullptr;
}

fw::PlayerListNotifySink* CGameApp::NotifyPlayerView()
{
    CGameFrameWnd* frame = GetMainFrame();
    return frame != nullptr ? frame->GetPlayerView() : nullptr;
}

void CGameApp::InitNoStartTimeout()
{
    if (CGameTableView* view = GetTableView())
        view->InitNoStartTimeout();
}

void CGameApp::StopNoStartTimer()
{
    if (CGameTableView* view = GetTableView())
        view->StopNoStartTimer();
}

void CGameApp::SetBusyCursor(bool busy)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

int CGameApp::ShowStartupMessage(const std::string& text, UINT type,
                                 const plat::HallChannel* channel)
{
    // Without a hall there is only the time-out.
    const bool hall = channel != nullptr || (m_hall != nullptr && m_hall->IsHallWindow());
    auto hallGone = [this, channel, hall] {
        if (channel != nullptr)
            return !channel->IsOpen();
        return hall && !m_hall->IsHallWindow();
    };
    // Lives on the stack for as long as the box runs, so its timer handler can end the box from
    // inside the modal loop.
    StartupBoxEnd end(hallGone, m_startupBoxMs);
    return ShowSystemMessage(text, type);
}

int CGameApp::ShowSystemMessage(const std::string& text, UINT type)
{
    return ::MessageBox(0, text, plat::GbkToUtf8(m_room.GetCaption()), type);
}

bool CGameApp::ApplyRandomSeat(std::span<const std::uint8_t> body)
{
    return m_room.ApplyRandomSeat(body);
}

bool CGameApp::ApplyTableChange(std::span<const std::uint8_t> body)
{
    return m_room.ApplyTableChange(body);
}

bool CGameApp::CanUseCoffer() const
{
    // Three conditions together: not looking on, a silver room, and bit 24 of the second options.
    // Options of 0x1000001 pass the last test, 0xFFFFFF does not.
    return m_room.GetLookOnFlag() == 0 && m_room.IsSilverRoom() &&
           (m_room.GetRoomOptions2() & 0x1000000) != 0;
}
