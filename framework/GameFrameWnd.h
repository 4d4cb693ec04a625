#pragma once

#include <cstdint>
#include <span>

#include "framework/NoticeDownload.h"
#include "framework/NotifyTargets.h"
#include "platform/gui/Wnd.h"

class CGameApp;
class CGameTableView;
namespace fw
{
struct HallPlayerQuit;
}

// The framework's main frame, the base of the game's: where the hall's records and the server's
// notifications reach the user-interface thread. It enters the table once the room data came,
// hands notifications to the application's handler (dropping those of an earlier connection),
// handles a dropped connection, decides how the client may close, runs the frame's timers and
// switches skins. The game's frame builds the panes and returns them through the getters.
// It owns itself: made with new, it is freed once destroyed.
class CGameFrameWnd : public plat::Wnd
{
public:
    static constexpr UINT_PTR kHallTimer = 1;
    static constexpr UINT_PTR kNoticeTimer = 2;
    static constexpr UINT_PTR kQuitTimer = 3;
    static constexpr UINT_PTR kSkinTimer = 4;
    static constexpr UINT_PTR kStatsTimer = 5;
    static constexpr UINT_PTR kNoStartTimer = 1005;
    static constexpr int kDisconnectSeconds = 30;
    static constexpr int kEnterFailShowMs = 3000;

    CGameFrameWnd();
    ~CGameFrameWnd() override;

    // Makes it the thread's main window, builds the panes (OnCreateClient) and starts the hall
    // watchdog (WM_CREATE's work). The game's frame adds its own steps after these.
    virtual BOOL Create();

    // Panes of the game's frame; null (0) when it has none.
    virtual plat::Wnd* GetDialogBar() { return nullptr; }
    virtual CGameTableView* GetTableView() { return nullptr; }
    virtual fw::ChatNotifySink* GetChatView() { return nullptr; }
    virtual plat::WindowHandle GetChatViewWindow() { return 0; }
    virtual fw::PlayerListNotifySink* GetPlayerView() { return nullptr; }
    // The chat view's coffer step of the silver questions: bring the carried silver to `amount`.
    virtual void AdjustSilverTo(int /*amount*/) {}
    // COPYDATA_HALLHOOK, deciphered.
    virtual void OnHallHook(std::span<const std::uint8_t> /*payload*/) {}
    virtual void OnSkinChanged() {}
    virtual void OnDisconnected();
    virtual void OnPlayerQuit(const fw::HallPlayerQuit& quit);
    virtual BOOL ConfirmExit();
    virtual void SetStatsTimer(int seconds);
    void StartStatsTimer() { SetStatsTimer(60); }

    int IsGameRunningFlag() const { return m_gameRunning; }
    void SetGameRunningFlag(int running) { m_gameRunning = running; }
    // How long the disconnect notice counts down before it closes the client.
    void SetDisconnectSeconds(int seconds) { m_disconnectSeconds = seconds; }

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

protected:
    // The panes; FALSE ends the creation. The framework's frame has none.
    virtual BOOL OnCreateClient() { return TRUE; }
    void OnTimer(UINT_PTR id) override;
    // WM_CLOSE: the close rules; true when the window may close.
    virtual bool OnClose();
    // Timer 2: the notice download's turn; the default fetches the room's notice, which goes to
    // the chat view when it arrives (WM_GAME_NOTICEREADY).
    virtual void OnNoticeTimer();

    CGameApp& App() const;

private:
    void OnCopyData(const COPYDATASTRUCT& data);
    void OnRoomData();
    void OnEnterGame();
    void OnNetNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnSkinMenu(WPARAM offset);
    void OnSkinCommand(int id);
    void ApplySkin();
    void OnNoStartTimeout();
    void KillFrameTimer(UINT_PTR& id);

    fw::CNoticeDownloader m_notices;
    UINT_PTR m_hallTimer = 0;
    UINT_PTR m_noticeTimer = 0;
    UINT_PTR m_quitTimer = 0;
    UINT_PTR m_statsTimer = 0;
    int m_gameRunning = 1;
    int m_disconnectSeconds = kDisconnectSeconds;
};
