#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QTextDocument>

#include "client/ChatView.h"
#include "client/MainApp.h"
#include "client/MainFrame.h"
#include "client/PlayerView.h"
#include "controls/ChatRichEdit.h"
#include "controls/OwnerDrawMenu.h"
#include "framework/HallCommandLine.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/core/WindowHandle.h"
#include "platform/gui/UiPump.h"
#include "tests/client/RecordingClient.h"
#include "tests/framework/RoomBytes.h"
#include "tests/platform/core/TempDir.h"

// The game's main window with its real panes, over an application whose boxes, requests and
// exit dialog are recorded: user 11 ("me") plays at chair 1 of table 4; 10 ("a") sits at chair 0,
// 13 ("d") at chair 3; 20 ("w") looks on at chair 1 and 21 ("x") at chair 0.
namespace clienttest
{

class FakeApp : public CMainApp
{
public:
    FakeApp()
    {
        sender.SetApp(this);
        sender.SetGameState(&State());
    }
    struct Box {
        std::string text;
        int seconds;
        int style;
    };
    int ShowMessageModal(const std::string& text, const std::string& okText,
                         const std::string& cancelText, int& seconds, int style, int extraHeight,
                         int extraWidth, BOOL hideCancel, BOOL focusOk) override
    {
        if (realBoxes)
            return CMainApp::ShowMessageModal(text, okText, cancelText, seconds, style, extraHeight,
                                              extraWidth, hideCancel, focusOk);
        boxes.push_back({text, seconds, style});
        return boxAnswer;
    }
    CGameConnection* GetConnection() override { return &sender; }

    std::vector<Box> boxes;
    int boxAnswer = 1;
    bool realBoxes = false;
    RecordingSender sender;

protected:
    void PlaySoundResource(int, int) override {}
};

// A chat pane that notes what the frame forwards to it.
class NotingChatView : public CChatView
{
public:
    using CChatView::CChatView;
    void AdjustSilverTo(int target) override { adjusted.push_back(target); }
    std::vector<int> adjusted;
};

// A player list whose hand is set by the test and whose context menu is prepared, not shown.
class TestPlayerView : public CPlayerView
{
public:
    using CPlayerView::CPlayerView;
    bool OwnHandHasCards() const override { return handHasCards; }
    void ShowContextMenu(int row, QPoint) override
    {
        COwnerDrawMenu menu;
        COwnerDrawMenu* popup = PrepareContextMenu(menu, row);
        if (popup == nullptr)
            return;
        OnPrepareContextMenu(row, *popup);
        int position = -1;
        const COwnerDrawMenu* level = popup->FindItem(kSeeCardsCommand, position);
        seeCardsEnabled =
            (popup->GetMenuState(kSeeCardsCommand, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
        seeCardsText = level != nullptr ? level->GetItem(position)->text.toStdString() : "";
    }

    bool handHasCards = true;
    bool seeCardsEnabled = false;
    std::string seeCardsText;
};

class TestFrame : public CMainFrame
{
public:
    ScreenInfo Screen() const override { return screen; }
    CPlayerView* MakePlayerView(QWidget* parent) override { return new TestPlayerView(parent); }
    CChatView* MakeChatView(QWidget* parent) override
    {
        return withChat ? new NotingChatView(parent) : nullptr;
    }
    bool RunExitRequestDialog() override
    {
        ++exitDialogs;
        return exitDialogAnswer;
    }

    ScreenInfo screen{1024, false};
    bool withChat = true;
    int exitDialogs = 0;
    bool exitDialogAnswer = false;
};

class FrameFixture : public testing::Test
{
protected:
    FrameFixture()
    {
        plat::SetProgramDir(m_dir.Path());
        fw::HallCommandLine line;
        line.userId = 11;
        line.roomId = 7;
        line.tableNo = 4;
        line.chair = 1;
        m_app.Room().SetCommandLine(line);
        m_app.Room().TakeRoomData(roombytes::RoomDataBytes(
            {.seated = {{10, 0, 0, "a"}, {11, 1, 0, "me"}, {13, 3, 0, "d"}},
             .others = {{20, 1, 1, "w"}, {21, 0, 1, "x"}}}));
    }
    ~FrameFixture() override { Close(); }

    // Builds the frame for a screen and gives it that screen's size.
    TestFrame& Open(int screenWidth = 1024, int screenHeight = 768, bool withChat = true)
    {
        m_frame = new TestFrame;
        m_frame->screen = {screenWidth, screenHeight <= 600};
        m_frame->withChat = withChat;
        EXPECT_TRUE(m_frame->Create());
        m_frame->resize(screenWidth, screenHeight);
        m_frame->show(); // a hidden window takes its size only once shown
        return *m_frame;
    }
    void Close()
    {
        if (m_frame == nullptr)
            return;
        plat::SetMainWindow(0); // no quit for the loops of later cases
        m_frame->DestroyWindow();
        m_frame = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TestPlayerView& Players() const
    {
        return *static_cast<TestPlayerView*>(m_frame->PlayerViewPane());
    }
    NotingChatView* Chat() const { return static_cast<NotingChatView*>(m_frame->ChatViewPane()); }
    // A seated player's name (GBK).
    void Rename(int chair, const char* gbk)
    {
        fw::PlayerRecord* seat = m_app.Room().MutablePlayer(chair);
        std::fill(std::begin(seat->name), std::end(seat->name), '\0');
        std::memcpy(seat->name, gbk, std::strlen(gbk));
    }
    // Types of the requests sent, in order.
    std::vector<int> Sent() const
    {
        std::vector<int> types;
        for (const auto& s : m_app.sender.sent)
            types.push_back(s.type);
        return types;
    }
    std::string ChatText() const
    {
        return Chat()->Display()->document()->toPlainText().toStdString();
    }

    plat::UiPump m_pump; // our queue inside modal loops
    TempDir m_dir;
    FakeApp m_app;
    TestFrame* m_frame = nullptr;
};

} // namespace clienttest
