/*
 * Wires the sender, the notify handler and the deal state together and gives the model its way to
 * the main frame. Settings are read before the framework starts and written before it ends. The
 * views are looked up on the frame at each call, not kept, so they are null while there is no
 * frame that offers them.
 */
#include "client/MainApp.h"

#include <QGuiApplication>
#include <QScreen>

#include "client/FrameViews.h"
#include "client/MainFrame.h"
#include "framework/GameFrameWnd.h"
#include "platform/core/MessageIds.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Text.h"
#include "platform/gui/Sound.h"

CSkinSettings::~CSkinSettings() = default;

CMainApp::CMainApp()
    : CGameApp("ruvo", 21211, 4, 1)
{
    // m_state is declared after the sender and the handler and so is destroyed before them;
    // neither may use it in its destructor.
    m_sender.SetGameState(&m_state);
    m_notify.SetClient(this, &m_state);
    m_state.SetHost(this);
}

CMainApp::~CMainApp() = default;

BOOL CMainApp::InitInstance()
{
    ReadGameSettings();
    if (!CGameApp::InitInstance())
        return FALSE;
    return CreateMainWindow();
}

int CMainApp::ExitInstance()
{
    WriteGameSettings();
    return CGameApp::ExitInstance();
}

CGameFrameWnd* CMainApp::MakeMainFrame()
{
    return new CMainFrame;
}

BOOL CMainApp::CreateMainWindow()
{
    // The frame owns itself from here: it is freed once destroyed.
    CGameFrameWnd* frame = MakeMainFrame();
    if (!frame || !frame->Create())
        return FALSE;
    // The hall is given the window's handle, so this can only follow Create.
    NotifyHallWindow(frame->Handle());
    frame->setWindowTitle(QString::fromStdString(plat::GbkToUtf8(Room().GetCaption())));
    // Without a window manager nobody honours the maximise: the window takes the work area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frame->setGeometry(screen->availableGeometry());
    frame->showMaximized();
    frame->raise();
    frame->activateWindow();
    return TRUE;
}

void CMainApp::ReadGameSettings()
{
    m_gameSet.Read(GetGameIniPath());
}

void CMainApp::WriteGameSettings()
{
    m_gameSet.Write(GetGameIniPath());
}

void CMainApp::PlayGameSound(int soundId, int flags)
{
    // Silence returns at once for kSoundWait too, so a caller must not count on the wait as a
    // delay.
    if (m_gameSet.silence != 0)
        return;
    PlaySoundResource(soundId, flags);
}

void CMainApp::PlaySoundResource(int soundId, int flags)
{
    PlayResSoundEx(soundId, static_cast<UINT>(flags));
}

namespace
{

client::FrameViews* Views(const CGameApp& app)
{
    // Gives null both for a missing frame and for one that does not implement FrameViews, so the
    // three getters below need just one test.
    return dynamic_cast<client::FrameViews*>(app.GetMainFrame());
}

} // namespace

client::TableViewSink* CMainApp::TableView()
{
    client::FrameViews* views = Views(*this);
    return views ? views->GameTableView() : nullptr;
}

client::SidePanelSink* CMainApp::SidePanel()
{
    client::FrameViews* views = Views(*this);
    return views ? views->SidePanel() : nullptr;
}

client::PlayerPaneSink* CMainApp::PlayerPane()
{
    client::FrameViews* views = Views(*this);
    return views ? views->PlayerPane() : nullptr;
}

bool CMainApp::HasChatPane() const
{
    CGameFrameWnd* frame = GetMainFrame();
    return frame && frame->GetChatViewWindow() != 0;
}

int CMainApp::TimedMessageBox(const std::string& text, int seconds, int style)
{
    return ShowMessageModal(text, "确定", "取消", seconds, style, 0, 0, FALSE, FALSE);
}

void CMainApp::BringMainToFront()
{
    if (CGameFrameWnd* frame = GetMainFrame()) {
        frame->raise();
        frame->activateWindow();
    }
}

void CMainApp::CloseMainWindow()
{
    // Posted, not sent: the caller, such as CGameState::OnAutoPlayed, goes on without waiting for
    // the frame to handle WM_CLOSE.
    if (const plat::WindowHandle frame = MainFrameWindow())
        PostMessage(frame, WM_CLOSE, 0, 0);
}
