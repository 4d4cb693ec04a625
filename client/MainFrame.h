#pragma once

#include <cstdint>
#include <span>

#include "client/FrameViews.h"
#include "framework/GameFrameWnd.h"
#include "platform/gui/Bitmap.h"

class CBitmapSplitterWnd;
class CChatView;
class CChatView2;
class CGameSender;
class CMainApp;
class COperateView2;
class CPlayerInfoDlg;
class CPlayerView;
class CServerNotify;
class CSkinSettings;
class CTableView;
class CTableView2;

// The game's main window. Layout (client::FramePaneSizesFor at creation, FramePaneSizesForWindow
// on every resize):
//
//   +-------------------+--------------------+
//   |                   | COperateView2  50  |
//   |                   +--------------------+
//   |    CTableView     | CTableView2   250  |
//   |  (13/18 of the    +--------------------+
//   |   window width)   | CPlayerView   170  |
//   |                   +--------------------+
//   |                   | CChatView  (rest)  |
//   +-------------------+--------------------+
//
// above them a dialog bar of no height. The splitters own the panes; the chat pane may be the
// empty CChatView2, and then the game writes no chat lines. The frame carries out the operation
// pane's commands, guards leaving a running game and shows the player card.
class CMainFrame : public CGameFrameWnd, public client::FrameViews
{
public:
    static constexpr int kDialogBarId = 141;
    static constexpr int kDialogBarButtonId = 1046;
    static constexpr int kRulesCommand = 1001;
    static constexpr int kSettingsCommand = 1002;
    static constexpr int kUnusedCommand = 1003;
    static constexpr int kExitCommand = 1004;
    static constexpr int kPlayerInfoGap = 5;

    CMainFrame();
    ~CMainFrame() override;

    // The framework's creation, then the dialog bar.
    BOOL Create() override;

    plat::Wnd* GetDialogBar() override;
    CGameTableView* GetTableView() override;
    fw::ChatNotifySink* GetChatView() override;
    plat::WindowHandle GetChatViewWindow() override;
    fw::PlayerListNotifySink* GetPlayerView() override;
    void AdjustSilverTo(int amount) override;
    void OnSkinChanged() override;
    BOOL ConfirmExit() override;
    CSkinSettings* GetSkinSettings() const;
    CServerNotify* GetServerNotify() const;
    CGameSender* GetGameSender() const;

    // client::FrameViews
    client::TableViewSink* GameTableView() override;
    client::SidePanelSink* SidePanel() override;
    client::PlayerPaneSink* PlayerPane() override;

    CTableView* TableViewPane() const { return m_tableView; }
    CTableView2* SidePanelPane() const { return m_sidePanel; }
    CPlayerView* PlayerViewPane() const { return m_playerView; }
    CChatView* ChatViewPane() const { return m_chatView; }
    COperateView2* OperatePane() const { return m_operateView; }
    CPlayerInfoDlg* PlayerInfo() const { return m_playerInfo; }
    CBitmapSplitterWnd* OuterSplitter() const { return m_outer; }
    CBitmapSplitterWnd* RightSplitter() const { return m_right; }

    void OnRules();
    void OnSettings();
    void OnExit();
    // The hall's 320-byte player record.
    void ShowPlayerInfo(std::span<const std::uint8_t> record);

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

protected:
    struct ScreenInfo {
        int width = 0;
        bool small = false;
    };

    BOOL OnCreateClient() override;
    void OnSize(int cx, int cy) override;
    bool OnCommand(int id, UINT code, LPARAM control) override;
    // What the layout is made for: the screen at start.
    virtual ScreenInfo Screen() const;
    // The player and chat panes; the chat pane is null when it cannot be made.
    virtual CPlayerView* MakePlayerView(QWidget* parent);
    virtual CChatView* MakeChatView(QWidget* parent);
    // The exit request dialog, modal; true when the player leaves by force.
    virtual bool RunExitRequestDialog();

private:
    void OnRoomEntered();
    // The game's application; null under another one.
    CMainApp* Game() const;

    // Qt children of the frame and its splitters.
    plat::Wnd* m_dialogBar = nullptr;
    CBitmapSplitterWnd* m_outer = nullptr;
    CBitmapSplitterWnd* m_right = nullptr;
    CTableView* m_tableView = nullptr;
    CTableView2* m_sidePanel = nullptr;
    CPlayerView* m_playerView = nullptr;
    CChatView* m_chatView = nullptr;
    CChatView2* m_chatFallback = nullptr;
    COperateView2* m_operateView = nullptr;
    CPlayerInfoDlg* m_playerInfo = nullptr;
    // The splitters' bar pictures of the current skin.
    plat::Bitmap m_verticalBar;
    plat::Bitmap m_horizontalBar;
};
