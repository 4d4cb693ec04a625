/*
 * Builds the game's main window from two nested splitters, keeps their proportions on resize, and
 * passes messages between the framework, the panes and the game's application. OnCreateClient
 * makes the panes and stores them in members, which the getters, skin changes and room entry read
 * later. Commands of the operation pane arrive in OnCommand, the room and player card messages in
 * HandleMessage; what neither knows goes on to CGameFrameWnd. State, settings and senders that
 * belong to CMainApp are reached through Game(), which can be null.
 */
#include "client/MainFrame.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "client/ChatView.h"
#include "client/ChatView2.h"
#include "client/ExitRequestDlg.h"
#include "client/GameSetDlg.h"
#include "client/MainApp.h"
#include "client/OperateView2.h"
#include "client/PaneLayout.h"
#include "client/PlayerInfoDlg.h"
#include "client/PlayerView.h"
#include "client/SidePanel.h"
#include "client/TableView.h"
#include "controls/BitmapSplitterWnd.h"
#include "framework/HallRecords.h"
#include "platform/core/ByteIo.h"
#include "platform/gui/SkinLib.h"
#include "platform/gui/Sound.h"

namespace
{

constexpr int kRequestSound = 29015;
constexpr int kSplitterStyle = 2;

// The frame's dialog bar: no height, and one small button the game does not use.
class CDialogBar : public plat::Wnd
{
public:
    explicit CDialogBar(QWidget* parent)
        : plat::Wnd(parent)
    {
        SetControlId(CMainFrame::kDialogBarId);
        auto* button = new QPushButton(this);
        button->setGeometry(0, 0, 6, 6);
        plat::SetControlIdOf(button, CMainFrame::kDialogBarButtonId);
    }
};

} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::Create()
{
    if (!CGameFrameWnd::Create())
        return FALSE;
    m_dialogBar = new CDialogBar(this);
    // The bar takes the full width but no height, so it covers none of the panes; OnSize repeats
    // this for each new width.
    m_dialogBar->setGeometry(0, 0, width(), 0);
    return TRUE;
}

CMainApp* CMainFrame::Game() const
{
    // The pointer form of the cast gives null instead of throwing, so callers test the result
    // before using it.
    return dynamic_cast<CMainApp*>(&App());
}

CMainFrame::ScreenInfo CMainFrame::Screen() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the frame's own width stands in. The small flag comes from the
    // application here, while a resize judges it by the window's height.
    return {screen != nullptr ? screen->geometry().width() : width(), App().IsSmallScreen() != 0};
}

CPlayerView* CMainFrame::MakePlayerView(QWidget* parent)
{
    return new CPlayerView(parent);
}

CChatView* CMainFrame::MakeChatView(QWidget* parent)
{
    return new CChatView(parent);
}

// Works from the outside in: the outer splitter, the table and right splitter in its two columns,
// then the four panes of the right column. Each step needs the parent made before it, and the
// first refusal ends the creation with FALSE.
BOOL CMainFrame::OnCreateClient()
{
    const ScreenInfo screen = Screen();
    const client::FramePaneSizes sizes = client::FramePaneSizesFor(screen.width, screen.small);
    const auto& rows = sizes.rightRows;
    // Every pane is a Qt child of its splitter from the start, so a refusal leaks nothing.
    m_outer = new CBitmapSplitterWnd(this);
    if (!m_outer->CreateStatic(this, 1, 2))
        return FALSE;
    m_tableView = new CTableView(m_outer);
    m_right = new CBitmapSplitterWnd(m_outer);
    // The right splitter is no view: it becomes the outer one's second column by taking the id
    // that IdFromRowCol gives for cell (0, 1).
    if (!m_outer->CreateView(0, 0, m_tableView, SIZE{sizes.tableWidth, 0}) ||
        !m_right->CreateStatic(m_outer, 4, 1, 0, m_outer->IdFromRowCol(0, 1)))
        return FALSE;
    m_operateView = new COperateView2(m_right);
    m_sidePanel = new CTableView2(m_right);
    m_playerView = MakePlayerView(m_right);
    // The tests run left to right, so the player view's OnCreate is called only once the view has
    // its place in row 2; a negative result refuses the whole frame.
    if (!m_right->CreateView(0, 0, m_operateView, SIZE{0, rows[0]}) ||
        !m_right->CreateView(1, 0, m_sidePanel, SIZE{0, rows[1]}) ||
        !m_right->CreateView(2, 0, m_playerView, SIZE{0, rows[2]}) || m_playerView->OnCreate() < 0)
        return FALSE;
    m_chatView = MakeChatView(m_right);
    if (m_chatView != nullptr) {
        if (!m_right->CreateView(3, 0, m_chatView, SIZE{0, rows[3]}))
            return FALSE;
    } else {
        // Without chat lines the game still plays; the empty pane keeps the layout.
        App().SetChatFallback(1);
        // m_chatView stays null on this path, and that is how the rest of the frame knows there is
        // no chat pane.
        m_chatFallback = new CChatView2(m_right);
        if (!m_right->CreateView(3, 0, m_chatFallback, SIZE{0, rows[3]}))
            return FALSE;
    }
    // The side panel gets its table before any pane's OnInitialUpdate runs.
    m_sidePanel->SetTable(m_tableView);
    m_tableView->OnInitialUpdate();
    m_sidePanel->OnInitialUpdate();
    m_playerView->OnInitialUpdate();
    m_operateView->OnInitialUpdate();
    if (m_chatView != nullptr)
        m_chatView->OnInitialUpdate();
    // Comes after the panes exist, because OnSkinChanged passes over those that are still null.
    OnSkinChanged();
    m_outer->setGeometry(0, 0, width(), height());
    return TRUE;
}

void CMainFrame::OnSize(int cx, int cy)
{
    CGameFrameWnd::OnSize(cx, cy);
    if (m_dialogBar != nullptr)
        m_dialogBar->setGeometry(0, 0, cx, 0);
    // A size that arrives before both splitters exist has nothing to lay out yet.
    if (m_outer == nullptr || m_right == nullptr)
        return;
    // The proportions follow the window, not the screen the frame was made on.
    const client::FramePaneSizes sizes = client::FramePaneSizesForWindow(cx, cy);
    m_outer->SetColumnInfo(0, sizes.tableWidth, 0);
    for (int row = 0; row < 4; ++row)
        m_right->SetRowInfo(row, sizes.rightRows[static_cast<std::size_t>(row)], 0);
    m_outer->setGeometry(0, 0, cx, cy);
    // The outer splitter goes first, since the right one sits in its second column and divides the
    // space it is given there.
    m_outer->RecalcLayout();
    m_right->RecalcLayout();
}

plat::Wnd* CMainFrame::GetDialogBar()
{
    return m_dialogBar;
}

CGameTableView* CMainFrame::GetTableView()
{
    return m_tableView;
}

fw::ChatNotifySink* CMainFrame::GetChatView()
{
    // Null when the empty fallback pane is in use, so a caller must test it; GetChatViewWindow
    // gives 0 in the same case.
    return m_chatView;
}

plat::WindowHandle CMainFrame::GetChatViewWindow()
{
    return m_chatView != nullptr ? m_chatView->Handle() : 0;
}

fw::PlayerListNotifySink* CMainFrame::GetPlayerView()
{
    return m_playerView;
}

client::TableViewSink* CMainFrame::GameTableView()
{
    return m_tableView;
}

client::SidePanelSink* CMainFrame::SidePanel()
{
    return m_sidePanel;
}

client::PlayerPaneSink* CMainFrame::PlayerPane()
{
    return m_playerView;
}

CSkinSettings* CMainFrame::GetSkinSettings() const
{
    CMainApp* app = Game();
    // Null in two cases: another application is running, or its skin manager is not a
    // CSkinSettings.
    return app != nullptr ? dynamic_cast<CSkinSettings*>(app->GetSkinManager()) : nullptr;
}

CServerNotify* CMainFrame::GetServerNotify() const
{
    CMainApp* app = Game();
    return app != nullptr ? &app->Notify() : nullptr;
}

CGameSender* CMainFrame::GetGameSender() const
{
    CMainApp* app = Game();
    return app != nullptr ? &app->Sender() : nullptr;
}

void CMainFrame::AdjustSilverTo(int amount)
{
    if (m_chatView != nullptr)
        m_chatView->AdjustSilverTo(amount);
}

void CMainFrame::OnSkinChanged()
{
    // Both pictures are loaded before the loop, because the splitters are given the addresses of
    // these members.
    m_verticalBar = skinppGetBitmapRes("SplitterVerBK");
    m_horizontalBar = skinppGetBitmapRes("SplitterHorBK");
    for (CBitmapSplitterWnd* splitter : {m_outer, m_right}) {
        if (splitter == nullptr)
            continue;
        splitter->SetBarBitmaps(&m_verticalBar, &m_horizontalBar);
        splitter->SetStyle(kSplitterStyle);
        splitter->Invalidate();
    }
    if (m_tableView != nullptr)
        m_tableView->LoadSkinImages();
    if (m_operateView != nullptr)
        m_operateView->LoadSkin();
}

void CMainFrame::OnRoomEntered()
{
    // The game state is put right before any pane hears of the room, so that the panes' handlers
    // meet the corrected state.
    if (CMainApp* app = Game())
        app->State().EntryFixUp();
    for (plat::Wnd* pane :
         std::array<plat::Wnd*, 4>{m_chatView, m_playerView, m_tableView, m_sidePanel}) {
        // SendMessage returns only after the pane has handled the message, so the panes react in
        // the order of the array. The dialog bar's message below is posted and waits in the queue
        // instead.
        if (pane != nullptr)
            SendMessage(pane->Handle(), WM_GAME_ROOMENTERED, 0, 0);
    }
    if (m_dialogBar != nullptr)
        PostMessage(m_dialogBar->Handle(), WM_GAME_ROOMENTERED, 0, 0);
}

void CMainFrame::OnRules()
{
    CGameApp& app = App();
    std::string root = app.Settings().hallWebRoot;
    if (root.empty())
        root = plat::kDefaultHallWebRoot;
    char url[1024];
    // Nothing is put between the root and "rules/", so the root must end with its own slash. A
    // short name of abc gives rules/abc.html below it, and the buffer holds at most 1023
    // characters.
    std::snprintf(url, sizeof url, "%srules/%s.html", root.c_str(), app.GetShortName().c_str());
    app.OpenUrl(url, 0);
}

void CMainFrame::OnSettings()
{
    CMainApp* app = Game();
    if (app == nullptr)
        return;
    client::GameSettings& settings = app->Settings();
    // The dialog saves through the callback it is given, so it needs no knowledge of CMainApp.
    CGameSetDlg dialog(
        settings, settings, [app] { app->WriteGameSettings(); }, this);
    if (dialog.DoModal(this) != IDOK)
        return;
    // Reached only after OK; any other ending returns above and leaves the banker colour and the
    // panes as they were.
    settings.bankerColor = dialog.BankerColor();
    if (m_tableView != nullptr)
        m_tableView->Invalidate();
    if (m_sidePanel != nullptr) {
        m_sidePanel->Invalidate();
        m_sidePanel->UpdateWindow();
    }
}

void CMainFrame::OnExit()
{
    // Leaving by the button takes the same way as closing the window, instead of destroying the
    // frame here.
    SendMessage(Handle(), WM_CLOSE, 0, 0);
}

bool CMainFrame::RunExitRequestDialog()
{
    CExitRequestDlg dialog(this);
    return dialog.DoModal(this) == IDOK;
}

BOOL CMainFrame::ConfirmExit()
{
    CMainApp* app = Game();
    // With 0 or 1 requests counted for the own chair, the exit request dialog decides alone. From
    // 2 on, or without a CMainApp, the base class is asked.
    if (app != nullptr && app->State().GetExitRequests(app->GetMyChair()) < 2) {
        PlayResSound(kRequestSound);
        return RunExitRequestDialog() ? TRUE : FALSE;
    }
    // With the requests used up, the framework's two boxes decide.
    return CGameFrameWnd::ConfirmExit();
}

void CMainFrame::ShowPlayerInfo(std::span<const std::uint8_t> record)
{
    if (record.size() < fw::PlayerRecord::kSize)
        return;
    // The card gets a private copy, because the watching field may be overwritten below and the
    // caller's bytes must stay unchanged.
    std::array<std::uint8_t, fw::PlayerRecord::kSize> shown{};
    std::copy_n(record.begin(), shown.size(), shown.begin());
    // A looker-on's card names whom he watches.
    constexpr std::size_t kChair = offsetof(fw::PlayerRecord, chair);
    constexpr std::size_t kLookOn = offsetof(fw::PlayerRecord, lookOn);
    constexpr std::size_t kWatching = offsetof(fw::PlayerRecord, watching);
    constexpr std::size_t kWatchingSize = sizeof(fw::PlayerRecord::watching);
    // The fields are read and written by byte offset, so a changed record layout stops the build
    // here instead of showing wrong data.
    static_assert(kChair == 144 && kLookOn == 148 && kWatching == 192);
    if (plat::GetU32LE(shown.data() + kLookOn) != 0) {
        const auto chair = static_cast<std::int32_t>(plat::GetU32LE(shown.data() + kChair));
        const std::string name = App().Room().GetChairPlayerName(chair);
        std::fill_n(shown.begin() + kWatching, kWatchingSize, 0);
        // At most kWatchingSize - 1 bytes are copied over the zeros just written, so a long name
        // is cut and the field still ends in a zero.
        std::copy_n(name.begin(), std::min(name.size(), kWatchingSize - 1),
                    shown.begin() + kWatching);
    }
    // Made at the first use as a child of the frame and reused afterwards; PlayerInfo() is null
    // until then.
    if (m_playerInfo == nullptr)
        m_playerInfo = new CPlayerInfoDlg(this);
    m_playerInfo->SetPlayer(shown);
    m_playerInfo->show();
    // Beside the player pane, at the table's top, once shown at its own size.
    if (m_playerView != nullptr && m_tableView != nullptr) {
        // The card's right edge ends kPlayerInfoGap left of the player pane: with the pane at x
        // 900 and a card 300 wide, its left edge comes to 900 - 5 - 300 = 595.
        const int right = m_playerView->mapToGlobal(QPoint(0, 0)).x() - kPlayerInfoGap;
        const int top = m_tableView->mapToGlobal(QPoint(0, 0)).y();
        m_playerInfo->move(right - m_playerInfo->frameGeometry().width(), top);
    }
    m_playerInfo->raise();
    m_playerInfo->PaintNow();
}

bool CMainFrame::OnCommand(int id, UINT code, LPARAM control)
{
    switch (id) {
    case kRulesCommand:
        OnRules();
        return true;
    case kSettingsCommand:
        OnSettings();
        return true;
    case kUnusedCommand:
        // Counts as handled although nothing happens, so the base class does not see this command.
        return true;
    case kExitCommand:
        OnExit();
        return true;
    default:
        return CGameFrameWnd::OnCommand(id, code, control);
    }
}

bool CMainFrame::HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                               LRESULT& result)
{
    switch (message) {
    case WM_GAME_ROOMENTERED:
        OnRoomEntered();
        result = 0;
        return true;
    case WM_GAME_PLAYERINFO:
        // The sender's record, checked for its length on the way in.
        if (wParam != 0)
            ShowPlayerInfo(
                std::span(reinterpret_cast<const std::uint8_t*>(wParam), fw::PlayerRecord::kSize));
        result = 0;
        return true;
    default:
        return CGameFrameWnd::HandleMessage(self, message, wParam, lParam, result);
    }
}
