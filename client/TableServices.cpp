/*
 * Connects the table view to the running application. The adapter class forwards each request to
 * the application object, apart from the few it answers from Qt or the system clock. The room and
 * the side panel are both reached through the host, so an implementation that supplies another
 * host changes them too.
 */
#include "client/TableServices.h"

#include <chrono>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "client/ClientViews.h"
#include "client/MainApp.h"
#include "framework/GameFrameWnd.h"
#include "framework/Helpers.h"
#include "platform/gui/MessageBox.h"

namespace client
{

const fw::RoomState& TableServices::Room()
{
    return Host().GameRoom();
}

SidePanelSink* TableServices::SidePanel()
{
    return Host().SidePanel();
}

namespace
{

// Compared with a strict less-than, so a screen 600 high still counts as small and one 601 high
// does not.
constexpr int kSmallScreenHeight = 601;

// Holds only a reference, so the application object must outlive it.
class AppTableServices : public TableServices
{
public:
    explicit AppTableServices(CMainApp& app)
        : m_app(app)
    {
    }
    CGameState& State() override { return m_app.State(); }
    CGameSender& Sender() override { return m_app.Sender(); }
    ClientHost& Host() override { return m_app; }
    CServerNotify* Notify() override { return &m_app.Notify(); }
    bool IsNoHallMode() const override { return m_app.IsNoHallMode() != 0; }
    bool IsResumingGame() const override { return m_app.IsResumingGame() != 0; }
    bool IsSmallScreen() const override
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen && screen->geometry().height() < kSmallScreenHeight;
    }
    std::string SkinDir() const override { return fw::GetAppDir() + "skins/skin1/"; }
    std::int64_t NowSeconds() const override
    {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    bool IsMainWindowActive() const override
    {
        const plat::Wnd* main = m_app.GetMainFrame();
        return main && main->isActiveWindow();
    }
    void FlashMainWindow() override
    {
        if (plat::Wnd* main = m_app.GetMainFrame())
            QApplication::alert(main);
    }
    void Restart() override
    {
        // The restart flag is set first, so it is already in place when the connection and the
        // window are closed.
        m_app.SetRestartOnExit();
        m_app.CloseConnection();
        m_app.CloseMainWindow();
    }
    void FailAndClose(const std::string& text) override
    {
        const plat::Wnd* main = m_app.GetMainFrame();
        MessageBox(main ? main->Handle() : 0, text, "", MB_ICONINFORMATION);
        m_app.CloseMainWindow();
    }

private:
    CMainApp& m_app;
};

} // namespace

std::unique_ptr<TableServices> MakeAppTableServices()
{
    // The cast gives null both when there is no application object and when it is of another
    // class, so one test covers both cases.
    auto* app = dynamic_cast<CMainApp*>(CGameApp::Get());
    if (!app)
        return nullptr;
    return std::make_unique<AppTableServices>(*app);
}

} // namespace client
