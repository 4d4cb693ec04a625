/*
 * Opens the main window with its real panes and checks layout, message routing and the ways to
 * leave. Messages are sent straight to the frame or a pane, and the results are read from the
 * panes, the recorded boxes and the recorded requests. The application lives for a whole test
 * while a frame may last for one round of a loop, so such loops close their frame and set the
 * application's state anew where it matters. Skins are loaded before the frame is created. Some
 * tests also save pictures of the window, which are not compared with anything.
 */
#include "client/MainFrame.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>

#include "client/ChatView2.h"
#include "client/OperateView2.h"
#include "client/PaneLayout.h"
#include "client/PlayerInfoDlg.h"
#include "client/PlayerView.h"
#include "client/SidePanel.h"
#include "client/TableView.h"
#include "controls/BitmapSplitterWnd.h"
#include "controls/ColumnListCtrl.h"
#include "framework/GameMsgBoxDlg.h"
#include "platform/core/HallChannel.h"
#include "platform/core/MessageQueue.h"
#include "platform/gui/SkinLib.h"
#include "tests/client/FrameFixture.h"
#include "tests/platform/gui/GuiTestApp.h"
#include "tests/platform/gui/Later.h"

using clienttest::FrameFixture;

namespace
{

using plat_test::Later;

int Height(const QWidget* pane)
{
    return pane->geometry().height();
}

using MainFrame = FrameFixture;

} // namespace

TEST_F(MainFrame, PaneSizesFollowTheScreen)
{
    // The division drops the fraction: 800 x 13 / 18 is 577, and the 20 extra pixels of a low
    // screen make 597. 1280 gives 924 and nothing extra, as that screen has more than 600 lines.
    struct Case {
        int width, height, table, player;
    };
    // 1024 x 13 / 18 = 739; a screen of at most 600 lines gives 20 more and a short player pane.
    for (const Case c :
         {Case{1024, 768, 739, 170}, Case{800, 600, 597, 106}, Case{1280, 1024, 924, 170}}) {
        SCOPED_TRACE(c.width);
        CMainFrame& frame = Open(c.width, c.height);
        EXPECT_EQ(frame.TableViewPane()->width(), c.table);
        EXPECT_EQ(Height(frame.OperatePane()), 50);
        EXPECT_EQ(Height(frame.SidePanelPane()), 250);
        // With 768 lines and a player pane of 170 the chat gets 281; with 600 lines and 106 it
        // gets 177.
        EXPECT_EQ(Height(frame.PlayerViewPane()), c.player);
        // The chat pane takes the rest of the column: 3 bars of 5 pixels and the border.
        EXPECT_EQ(Height(frame.ChatViewPane()), c.height - 2 - 50 - 250 - c.player - 15);
        EXPECT_EQ(frame.RightSplitter()->GetStyle(), 2);
        // The views are the getters' and the model's.
        EXPECT_EQ(frame.GetTableView(), frame.TableViewPane());
        EXPECT_EQ(frame.GameTableView(), frame.TableViewPane());
        EXPECT_EQ(frame.SidePanel(), frame.SidePanelPane());
        EXPECT_EQ(frame.PlayerPane(), frame.PlayerViewPane());
        EXPECT_EQ(frame.GetChatViewWindow(), frame.ChatViewPane()->Handle());
        EXPECT_EQ(m_app.TableView(), frame.TableViewPane());
        EXPECT_TRUE(m_app.HasChatPane());
        ASSERT_NE(frame.GetDialogBar(), nullptr);
        // The dialog bar exists but must take no room from the panes.
        EXPECT_EQ(frame.GetDialogBar()->height(), 0);
        EXPECT_EQ(frame.GetGameSender(), &m_app.Sender());
        // Open() overwrites the frame pointer, so each round has to end its own window first.
        Close();
    }
}

TEST_F(MainFrame, PanesFollowEveryResize)
{
    const std::string skin = std::string(RUVO_SKIN_DIR) + "/skin.ini";
    m_app.GetSkinManager()->SetSkinPath(skin);
    ASSERT_EQ(SkinLoad(skin, 1), 1);
    // At 640 x 480 the usual share would be 462 + 20 = 482 and leave 151 pixels for the column.
    // The expected table width instead is what remains beside the column's minimum. The last case
    // returns to the opening size, to show that shrinking leaves no trace.
    struct Case {
        int width, height, table, player;
        const char* picture;
    };
    CMainFrame& frame = Open(1280, 1024);
    SendMessage(frame.Handle(), WM_GAME_ROOMENTERED, 0, 0);
    for (const Case c :
         {Case{1024, 768, 739, 170, "main-window-1024x768.png"},
          Case{800, 600, 597, 106, "main-window-800x600.png"},
          Case{640, 480, 640 - 7 - client::kSideColumnMinWidth, 106, "main-window-640x480.png"},
          Case{1280, 1024, 924, 170, nullptr}}) {
        SCOPED_TRACE(c.width);
        // The same frame is resized throughout, so this tests the layout on a size change and not
        // the one at creation.
        frame.resize(c.width, c.height);
        EXPECT_EQ(frame.TableViewPane()->width(), c.table);
        EXPECT_EQ(Height(frame.PlayerViewPane()), c.player);
        EXPECT_EQ(Height(frame.ChatViewPane()), c.height - 2 - 50 - 250 - c.player - 15);
        const int side = frame.OperatePane()->width();
        // Seven pixels of the width belong to neither pane: 1024 - 7 - 739 leaves 278 for the
        // column.
        EXPECT_EQ(side, c.width - 7 - c.table);
        // Every pane of the column is as wide as the column, and every button that does
        // something is inside the operation pane.
        for (QWidget* pane : {static_cast<QWidget*>(frame.SidePanelPane()),
                              static_cast<QWidget*>(frame.PlayerViewPane()),
                              static_cast<QWidget*>(frame.ChatViewPane())})
            EXPECT_EQ(pane->width(), side);
        for (int id :
             {COperateView2::kRulesId, COperateView2::kSettingsId, COperateView2::kExitId}) {
            const QPushButton* button = frame.OperatePane()->Button(id);
            EXPECT_TRUE(frame.OperatePane()->rect().contains(button->geometry())) << id;
        }
        // The button without a function still exists, but has to lie wholly outside the visible
        // pane.
        EXPECT_FALSE(frame.OperatePane()->rect().intersects(
            frame.OperatePane()->Button(COperateView2::kUnusedId)->geometry()));
        if (c.picture == nullptr)
            continue;
        // Lets pending layout and paint work run, so that the picture shows the new size.
        m_pump.PumpNow();
        frame.grab().save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/" + c.picture));
    }
}

TEST_F(MainFrame, WithoutAChatPaneTheEmptyPaneStandsInAndNoLineIsWritten)
{
    // With false the frame's factory returns no chat view, which is what brings in the fallback
    // pane.
    CMainFrame& frame = Open(1024, 768, false);
    EXPECT_EQ(frame.GetChatView(), nullptr);
    EXPECT_EQ(frame.GetChatViewWindow(), 0u);
    EXPECT_EQ(m_app.IsChatFallback(), 1);
    EXPECT_FALSE(m_app.HasChatPane());
    QWidget* fallback = frame.RightSplitter()->GetPane(3, 0);
    ASSERT_NE(dynamic_cast<CChatView2*>(fallback), nullptr);
    EXPECT_GT(Height(fallback), 0);
    frame.AdjustSilverTo(500); // nowhere to go, and no fault
    SendMessage(frame.Handle(), WM_GAME_ROOMENTERED, 0, 0);
    // Three seated players and two lookers-on come from the fixture's room data.
    EXPECT_EQ(frame.PlayerViewPane()->List()->GetItemCount(), 5);
    // The answers still go to the server.
    SendMessage(frame.PlayerViewPane()->Handle(), WM_GAME_LOOKONREPLY, 20, 1);
    SendMessage(frame.PlayerViewPane()->Handle(), WM_GAME_EXITREPLY, 10, 0);
    // Looker-on 20 is allowed to see the cards and player 10's exit request is answered. The list
    // is compared whole, so entering the room must have sent nothing.
    EXPECT_EQ(Sent(), (std::vector<int>{221052, 400007}));
    EXPECT_TRUE(frame.PlayerViewPane()->IsSeeCardsAllowed(20));
}

TEST_F(MainFrame, ConfirmExitAsksByTheRequestsUsed)
{
    // Below two used requests the dialog alone decides, even where leaving is forbidden. From two
    // on the dialog is skipped: a room that forbids leaving shows a notice and keeps the player
    // whatever the answer, any other asks, and answer 1 leaves while 2 stays.
    struct Case {
        const char* name;
        int used;
        bool forbidden;
        bool dialogOk;
        int boxAnswer;
        BOOL leaves;
        int dialogs;
        int boxStyle; // -1: no box
    };
    for (const Case c : {
             Case{"none used, stays", 0, false, false, 1, FALSE, 1, -1},
             Case{"one used, forced exit", 1, true, true, 1, TRUE, 1, -1},
             Case{"used up, leaving forbidden", 2, true, true, 1, FALSE, 0, 0},
             Case{"used up, OK", 2, false, false, 1, TRUE, 0, 33},
             Case{"used up, Cancel", 3, false, true, 2, FALSE, 0, 33},
         }) {
        SCOPED_TRACE(c.name);
        clienttest::TestFrame& frame = Open();
        // Chair 1 is the player's own, as set by the fixture's command line.
        m_app.State().SetExitRequests(1, c.used);
        m_app.State().SetExitRequests(0, 0); // another chair's count does not matter
        m_app.Room().SetRoomOptions(c.forbidden ? 0x4000 : 0);
        // The application outlives the frame of each round, so boxes from the round before would
        // still be listed.
        m_app.boxes.clear();
        m_app.boxAnswer = c.boxAnswer;
        frame.exitDialogAnswer = c.dialogOk;
        EXPECT_EQ(frame.ConfirmExit(), c.leaves);
        EXPECT_EQ(frame.exitDialogs, c.dialogs);
        if (c.boxStyle < 0) {
            EXPECT_TRUE(m_app.boxes.empty());
        } else {
            ASSERT_EQ(m_app.boxes.size(), 1u);
            EXPECT_EQ(m_app.boxes[0].style, c.boxStyle);
            EXPECT_EQ(m_app.boxes[0].seconds, 5);
            // rfind with position 0 matches only at the start, so this checks how the text begins.
            EXPECT_EQ(m_app.boxes[0].text.rfind(c.forbidden ? "生命不息" : "游戏还没有结束", 0),
                      0u);
        }
        Close();
    }
}

TEST_F(MainFrame, TheQuestionTimingOutKeepsThePlayer)
{
    clienttest::TestFrame& frame = Open();
    m_app.State().SetExitRequests(1, 2);
    // Hands the question to the real modal box, whose own countdown is under test.
    m_app.realBoxes = true;
    bool seen = false;
    // Has to be set up before ConfirmExit, which does not return until its box has ended. The
    // callback finds the box among the top-level windows while that loop runs.
    Later later([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = dynamic_cast<CGameMsgBoxModalDlg*>(w);
            if (box == nullptr || !box->isVisible() || box->IsDestroyed())
                continue;
            seen = true;
            // The question is shown for five seconds, so five timer messages run it out without
            // real waiting.
            for (int i = 0; i < 5; ++i)
                SendMessage(box->Handle(), WM_TIMER, 1, 0);
        }
    });
    EXPECT_EQ(frame.ConfirmExit(), FALSE);
    // Without this the test could pass although no box had appeared.
    EXPECT_TRUE(seen);
}

TEST_F(MainFrame, RoomEnteredFixesTheDealFirstAndReachesEveryPane)
{
    CMainFrame& frame = Open();
    // Level 0 is what the entry fix-up turns into 1, so the value read after the message shows
    // that the fix-up ran.
    m_app.State().Set(offsetof(rules::GameSnapshotRecord, levelRank), 0);
    SendMessage(frame.Handle(), WM_GAME_ROOMENTERED, 0, 0);
    EXPECT_EQ(m_app.State().GetLevelRank(), 1);
    EXPECT_NE(ChatText().find("欢迎来到"), std::string::npos);
    EXPECT_EQ(frame.PlayerViewPane()->List()->GetItemCount(), 5);
    // The chat pane and the player list were made ready before: the input shows, the list is
    // in the game's colour.
    EXPECT_TRUE(Chat()->Input()->isVisible());
    EXPECT_EQ(frame.PlayerViewPane()->List()->palette().color(QPalette::Base),
              QColor(0xF0, 0xFF, 0xFF));

    // A looker-on whom the hall announces is listed and greeted in the chat.
    std::vector<std::uint8_t> record = roombytes::PlayerBytes({30, 1, 1, "late"});
    // The structure only points at the record's bytes, so the vector must live until the message
    // has been handled.
    COPYDATASTRUCT data{plat::COPYDATA_LOOKONJOIN, static_cast<DWORD>(record.size()),
                        record.data()};
    SendMessage(frame.Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    // The five from the room data and the newcomer.
    EXPECT_EQ(frame.PlayerViewPane()->List()->GetItemCount(), 6);
    EXPECT_NE(ChatText().find("late进入旁观"), std::string::npos);
}

TEST_F(MainFrame, SilverAdjustmentsGoToTheChatPane)
{
    CMainFrame& frame = Open();
    frame.AdjustSilverTo(1200);
    EXPECT_EQ(Chat()->adjusted, std::vector<int>{1200});
}

TEST_F(MainFrame, PlayerCardIsMadeOnceAndPlacedBesideThePlayerPane)
{
    CMainFrame& frame = Open();
    std::vector<std::uint8_t> record = roombytes::PlayerBytes({21, 0, 1, "x"});
    // The message carries a bare pointer to the record, which is kept in a variable and used again
    // for the second call.
    SendMessage(frame.Handle(), WM_GAME_PLAYERINFO, reinterpret_cast<WPARAM>(record.data()), 0);
    CPlayerInfoDlg* card = frame.PlayerInfo();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    const QPoint pane = frame.PlayerViewPane()->mapToGlobal(QPoint(0, 0));
    // QRect::right() is the last column inside the rectangle, so one more gives the outer edge.
    // That edge lies five pixels left of the player pane.
    EXPECT_EQ(card->frameGeometry().right() + 1, pane.x() - 5);
    EXPECT_EQ(card->frameGeometry().top(), frame.TableViewPane()->mapToGlobal(QPoint(0, 0)).y());
    card->hide();
    // With the card hidden and the window 40 pixels further on, the second message has to show the
    // same card again and place it by the pane's new position.
    frame.move(frame.x() + 40, frame.y());
    SendMessage(frame.Handle(), WM_GAME_PLAYERINFO, reinterpret_cast<WPARAM>(record.data()), 0);
    EXPECT_EQ(frame.PlayerInfo(), card);
    int cards = 0;
    // Counts the cards among all descendants of the frame, which would reveal a second one even if
    // PlayerInfo() still returned the first.
    for (QWidget* w : frame.findChildren<QWidget*>())
        cards += dynamic_cast<CPlayerInfoDlg*>(w) != nullptr ? 1 : 0;
    EXPECT_EQ(cards, 1);
    EXPECT_EQ(card->frameGeometry().right() + 1,
              frame.PlayerViewPane()->mapToGlobal(QPoint(0, 0)).x() - 5);
    EXPECT_TRUE(card->isVisible());
}

TEST_F(MainFrame, ExitButtonClosesThroughTheCloseRules)
{
    clienttest::TestFrame& frame = Open();
    // Not connected: no running game, so the window closes without a question.
    plat::WindowHandle handle = frame.Handle();
    // The click destroys the window, which is why its handle was taken beforehand. The frame
    // object itself is deleted later, so its dialog count can still be read on the next line.
    frame.OperatePane()->Button(COperateView2::kExitId)->click();
    EXPECT_EQ(frame.exitDialogs, 0);
    EXPECT_FALSE(IsWindow(handle));
    // Asked whether a game runs, then left.
    EXPECT_EQ(Sent(), (std::vector<int>{201130, 201120}));
    // The window is already gone. Clearing the pointer keeps the fixture's Close() from destroying
    // it a second time, and the deferred deletion is then carried out here.
    m_frame = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MSG quit{};
    // Also takes the quit message out of the queue, where it would end the loops of later tests.
    EXPECT_TRUE(PeekMessage(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE)); // the main window ended
}

TEST_F(MainFrame, TheRulesPageTellsThePlayerWhenNoBrowserStarts)
{
    // An opener that finds no browser, as xdg-open does on a machine without one (status 3); and
    // one that opens the page, which says nothing.
    for (const int status : {3, 0}) {
        SCOPED_TRACE(status);
        CMainFrame& frame = Open();
        ASSERT_EQ(m_app.GetMainFrame(), &frame);
        // A directory for each status keeps the `opened` file of the first round from being taken
        // for that of the second.
        const std::string bin = m_dir.Path() + "/bin" + std::to_string(status);
        ASSERT_EQ(::mkdir(bin.c_str(), 0700), 0);
        const std::string opener = bin + "/xdg-open";
        FILE* script = std::fopen(opener.c_str(), "w");
        ASSERT_NE(script, nullptr);
        std::fprintf(script, "#!/bin/sh\necho \"$1\" > %s/opened\nexit %d\n", bin.c_str(), status);
        // The script has to be written out and closed before it can be run.
        std::fclose(script);
        ::chmod(opener.c_str(), 0700);
        // The old value is kept for the way back. The new directory goes in front of it, so this
        // opener is found before an installed one.
        const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        ::setenv("PATH", (bin + ":" + path).c_str(), 1);
        frame.OperatePane()->Button(COperateView2::kRulesId)->click();
        const std::string opened = bin + "/opened";
        const bool done = plat_test::SpinUntil([&] { return ::access(opened.c_str(), F_OK) == 0; });
        ::setenv("PATH", path.c_str(), 1);
        // Checked only after PATH has been restored, because a failed ASSERT leaves the test at
        // once and would pass the changed PATH on to later tests.
        ASSERT_TRUE(done);
        // The block comes back to the frame once the opener has ended.
        const bool told =
            plat_test::SpinUntil([&] { return ChatText().find("网页浏览器") != std::string::npos; },
                                 status == 0 ? 10 : 250);
        // A message that should not come can only be waited for briefly, hence the limit of 10 for
        // status 0 against 250 where one is expected.
        EXPECT_EQ(told, status != 0) << ChatText();
        if (told) {
            // The notice also names the page, so that the player can open it by hand.
            EXPECT_NE(ChatText().find("rules/ruvo.html"), std::string::npos);
        }
        Close();
    }
}

TEST_F(MainFrame, PictureOfTheWholeWindow)
{
    const std::string skin = std::string(RUVO_SKIN_DIR) + "/skin.ini";
    // The path is set and the skin loaded before Open(), so the panes are created with the skin
    // already in place.
    m_app.GetSkinManager()->SetSkinPath(skin);
    ASSERT_EQ(SkinLoad(skin, 1), 1);
    CMainFrame& frame = Open();
    // The skin's bars and the operation pane's background and buttons.
    EXPECT_EQ(frame.OperatePane()->Button(COperateView2::kExitId)->width(), 60);
    EXPECT_TRUE(frame.OperatePane()->Button(COperateView2::kRulesId)->isVisible());
    SendMessage(frame.Handle(), WM_GAME_ROOMENTERED, 0, 0);
    m_pump.PumpNow(); // what the layout marked is drawn, as the loop would
    const QImage picture = frame.grab().toImage();
    // Only the width is checked; the saved picture is there to be looked at.
    EXPECT_EQ(picture.width(), 1024);
    picture.save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/main-window.png"));
}
