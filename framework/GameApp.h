#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "framework/GameHost.h"
#include "framework/NotifyTargets.h"
#include "framework/RoomState.h"
#include "platform/core/DeploymentSettings.h"

class CCommWaitDlg;
class CGameCommThread;
class CGameConnection;
class CGameFrameWnd;
class CGameNotify;
class CGameSkinManager;
class CGameTableView;
namespace fw
{
class CHallDelivery;
class CHallLink;
} // namespace fw
namespace plat
{
class HallChannel;
class UiPump;
} // namespace plat

// The framework's application, the base of every game client of the hall: the hall's command
// line and room data, the start-up (log, skin, command line, communication thread, connection and
// version check), the messages to the hall, relaunch, links, portraits and the hooks the game
// overrides. One object per process; it belongs to the user-interface thread. Texts are UTF-8
// unless said otherwise.
class CGameApp : public fw::GameHost, public fw::NotifyHost
{
public:
    static constexpr int kFailureShowMs = 3000;
    static constexpr int kStatusSeconds = 15;

    CGameApp(std::string shortName, int defaultPort, int clientMajor, int clientMinor);
    ~CGameApp() override;
    CGameApp(const CGameApp&) = delete;
    CGameApp& operator=(const CGameApp&) = delete;

    // The running application; null before one is made.
    static CGameApp* Get();

    // The process's arguments as the hall gave them (fw::JoinArguments of argv).
    void SetCommandLine(std::string line) { m_commandLine = std::move(line); }
    // Start-up, the loop and the exit; the process's exit code.
    int Main();
    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Hooks the game overrides.
    int IsGameRunning() const override;
    virtual CGameNotify* GetNotifyHandler() { return nullptr; }
    virtual CGameSkinManager* GetSkinManager() { return nullptr; }
    virtual CGameConnection* GetConnection() { return nullptr; }
    void PlayGameSound(int, int) override {}
    virtual void RelaunchSelf();
    virtual void StartHall();
    virtual void LeaveGame();
    virtual void LaunchSelf(const std::string& arguments);
    virtual void ListSoundFolders(std::vector<std::string>& zeros, std::vector<std::string>& ones);
    bool ApplyRandomSeat(std::span<const std::uint8_t> body) override;
    bool ApplyTableChange(std::span<const std::uint8_t> body) override;
    virtual std::string BuildUrl(const std::string& url, int signFlag);
    bool CanUseCoffer() const override;
    void AskTooLittleSilver(std::span<const std::uint8_t> reply) override;
    void AskTooMuchSilver(std::span<const std::uint8_t> reply) override;
    // The system box of the start-up failures (IDYES, IDNO, IDOK...).
    virtual int ShowSystemMessage(const std::string& text, UINT type);

    // Operations.
    BOOL StartCommThread();
    void StopCommThread();
    void CloseConnection() override;
    BOOL ConnectGameServer();
    void ShowStatusText(const std::string& text, BOOL show) override;
    void PostStatusText(const std::string& text, int seconds);
    void SetRestartOnExit() { m_restartOnExit = 1; }
    int IsRestartOnExit() const { return m_restartOnExit; }
    void SetResumingGame(int resuming) override { m_resumingGame = resuming; }
    int IsResumingGame() const { return m_resumingGame; }
    void NotifyHallWindow(plat::WindowHandle frame);
    void ReportToHall(plat::WindowHandle window);
    BOOL SendToHall(const std::string& text, int value);
    std::string RequestSign();
    // Opens an http(s) address in the user's browser on a short-lived thread; others are refused.
    void OpenUrl(const std::string& url, int signFlag);
    // The link block that WM_GAME_URLDONE brings back with the opener's exit status: a failure
    // is told in the chat; the block is freed.
    void OnUrlDone(WPARAM block, LPARAM status);
    void AppendChatText(const std::string& markup) override;
    // Part of the message boxes: 1 OK, 2 Cancel; the seconds left are written back.
    virtual int ShowMessageModal(const std::string& text, const std::string& okText,
                                 const std::string& cancelText, int& seconds, int style,
                                 int extraHeight = 0, int extraWidth = 0, BOOL hideCancel = FALSE,
                                 BOOL focusOk = FALSE);
    void ShowMessage(const std::string& text, const std::string& okText,
                     const std::string& cancelText, int seconds, int style, int extraHeight,
                     int extraWidth, BOOL hideCancel, BOOL focusOk) override;
    void ShowMessageUrl(const std::string& text, const std::string& okText,
                        const std::string& cancelText, const std::string& url, int signFlag,
                        int seconds, int style, int extraHeight, int extraWidth, BOOL hideCancel,
                        BOOL focusOk) override;
    void LoadPortrait(int portraitId) override;
    int GetPortraitIndex(int portraitId) const;
    const std::vector<QImage>& Portraits(bool small) const;
    void LoadSeatedPortraits() override;
    std::string GetLevelName(int titleIndex) const { return m_room.GetLevelName(titleIndex); }

    // State.
    fw::RoomState& Room() { return m_room; }
    const fw::RoomState& Room() const { return m_room; }
    int GetMyChair() const { return m_room.GetMyChair(); }
    int GetUserId() const { return m_room.GetUserId(); }
    const std::string& GetShortName() const { return m_shortName; }
    std::string GetGameIniPath() const;
    std::string GetSkinUrl() const;
    int GetServerMajor() const { return m_serverMajor; }
    int GetServerMinor() const { return m_serverMinor; }
    void SetDroppedWhilePlaying(int value) { m_droppedWhilePlaying = value; }
    int GetDroppedWhilePlaying() const { return m_droppedWhilePlaying; }
    void SetChatFallback(int value) { m_chatFallback = value; }
    int IsChatFallback() const { return m_chatFallback; }
    // The screen was at most 600 pixels high at start.
    int IsSmallScreen() const { return m_smallScreen; }
    int IsNoHallMode() const { return m_noHall; }
    bool IsHallWindow() const;
    const plat::DeploymentSettings& Settings() const { return m_settings; }
    CGameCommThread* CommThread() const { return m_comm.get(); }
    CCommWaitDlg* WaitDialog() const { return m_waitDlg.get(); }
    // The thread's main window as the framework frame; null when there is none.
    CGameFrameWnd* GetMainFrame() const;
    CGameTableView* GetTableView() const;

    // fw::GameHost
    const fw::RoomState& GetRoomState() const override { return m_room; }
    int GetMajorVersion() const override { return m_clientMajor; }
    int GetMinorVersion() const override { return m_clientMinor; }
    std::string GetMachineId() const override;
    void SetRoomOptions(int options) override { m_room.SetRoomOptions(options); }
    void InitNoStartTimeout() override;
    void StopNoStartTimer() override;
    void SetBusyCursor(bool busy) override;

    // fw::NotifyHost
    fw::RoomState& MutableRoomState() override { return m_room; }
    plat::WindowHandle MainFrameWindow() const override;
    void SetFrameGameRunning(int running) override;
    fw::TableNotifySink* NotifyTableView() override;
    fw::ChatNotifySink* NotifyChatView() override;
    fw::PlayerListNotifySink* NotifyPlayerView() override;

protected:
    // Starts the program with the one argument, handing it our end of the hall channel.
    void LaunchProgram(const std::string& program, const std::string& arguments);

    // How long a start-up box waits for an answer before it ends as its escape button.
    DWORD m_startupBoxMs = 60000;

private:
    // The silver questions: sign -1 for too little (limit - carried), 1 for too much.
    void AskSilver(std::span<const std::uint8_t> reply, const char* noCofferText,
                   const char* format, int sign);
    BOOL ReadHallCommandLine();
    void RegisterHall();
    // ShowSystemMessage for a start-up failure: nobody may be there to answer it, so the box also
    // ends when the hall closes the channel (channel null: ours, once the hall link has it) and
    // after m_startupBoxMs.
    int ShowStartupMessage(const std::string& text, UINT type,
                           const plat::HallChannel* channel = nullptr);

    std::string m_shortName;
    int m_defaultPort;
    int m_clientMajor;
    int m_clientMinor;
    int m_smallScreen = 0;
    int m_noHall = 0;
    int m_restartOnExit = 0;
    int m_serverMajor = 0;
    int m_serverMinor = 0;
    int m_chatFallback = 0;
    int m_droppedWhilePlaying = 0;
    int m_resumingGame = 0;
    fw::RoomState m_room;
    std::vector<QImage> m_portraits32;
    std::vector<QImage> m_portraits16;
    std::map<int, int> m_portraitIndex;
    std::string m_commandLine;
    plat::DeploymentSettings m_settings;
    std::unique_ptr<plat::UiPump> m_pump;
    std::unique_ptr<fw::CHallLink> m_hall;
    std::unique_ptr<fw::CHallDelivery> m_delivery;
    std::unique_ptr<CCommWaitDlg> m_waitDlg;
    std::unique_ptr<CGameCommThread> m_comm;
    bool m_exited = false;
};
