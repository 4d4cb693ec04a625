#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "client/ClientViews.h"
#include "client/GameSender.h"
#include "client/GameSettings.h"
#include "client/GameState.h"
#include "client/ServerNotify.h"
#include "framework/GameApp.h"
#include "framework/GameSkinManager.h"

class CGameFrameWnd;

// The framework's skin settings as this game keeps them (skin.ini); nothing of its own.
class CSkinSettings : public CGameSkinManager
{
public:
    CSkinSettings() = default;
    ~CSkinSettings() override;
};

// The card game's application: identity ("ruvo", port 21211, version 4.1), the four game-side
// services the framework asks for, the main window and the game's settings. Members are made in
// the order below and destroyed in reverse.
class CMainApp : public CGameApp, public client::ClientHost
{
public:
    static constexpr int kSoundBackground = 5; // play and return at once
    static constexpr int kSoundWait = 4;       // return when the sound has ended

    CMainApp();
    ~CMainApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    CGameNotify* GetNotifyHandler() override { return &m_notify; }
    CGameSkinManager* GetSkinManager() override { return &m_skins; }
    CGameConnection* GetConnection() override { return &m_sender; }
    int GetEnterParam() const override { return 0; }
    std::span<std::uint8_t> GetGameData() override { return m_state.Data(); }
    // Muted while Silence is set; the framework's prompt sounds do not come this way.
    void PlayGameSound(int soundId, int flags) override;

    // The main frame, maximised whatever the command line asked.
    virtual BOOL CreateMainWindow();
    // The game's frame (CMainFrame); tests may make another.
    virtual CGameFrameWnd* MakeMainFrame();

    void ReadGameSettings();
    void WriteGameSettings();
    client::GameSettings& Settings() { return m_gameSet; }
    const client::GameSettings& Settings() const { return m_gameSet; }

    CGameSender& Sender() { return m_sender; }
    CServerNotify& Notify() { return m_notify; }
    CGameState& State() { return m_state; }

    // client::ClientHost
    const fw::RoomState& GameRoom() const override { return CGameApp::Room(); }
    client::TableViewSink* TableView() override;
    client::SidePanelSink* SidePanel() override;
    client::PlayerPaneSink* PlayerPane() override;
    bool HasChatPane() const override;
    void AppendChatText(const std::string& markup) override { CGameApp::AppendChatText(markup); }
    int GetRejectKanPaiAsk() const override { return m_gameSet.rejectKanPaiAsk; }
    // "确定"/"取消", Cancel shown, no default focus on OK; 1 OK, 2 Cancel.
    int TimedMessageBox(const std::string& text, int seconds, int style) override;
    void LeaveGame() override { CGameApp::LeaveGame(); }
    void BringMainToFront() override;
    void CloseMainWindow() override;

protected:
    // Where the sounds go; the resource player by default.
    virtual void PlaySoundResource(int soundId, int flags);

private:
    CSkinSettings m_skins;
    CGameSender m_sender;
    CServerNotify m_notify;
    CGameState m_state;
    client::GameSettings m_gameSet;
};
