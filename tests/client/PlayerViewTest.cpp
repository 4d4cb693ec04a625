/*
 * Drives the player list pane inside a real frame: context menu, see-cards permission, greeting
 * and exit requests. A test acts through window messages or direct calls to the pane, then looks
 * at three outlets: the requests the sender recorded, the chat text, and the input line or popups.
 * Menu commands act on the user whose menu was opened last, so RightClick has to come before a
 * command.
 */
#include "client/PlayerView.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "client/ExitReplyPopup.h"
#include "controls/ColumnListCtrl.h"
#include "rules/GameMessages.h"
#include "tests/client/FrameFixture.h"

namespace
{

namespace msg = rules::msg;

class PlayerPane : public clienttest::FrameFixture
{
protected:
    // The frame must be open before it can be told that the room was entered; the tests then find
    // their users' rows in the list.
    PlayerPane()
    {
        Open();
        SendMessage(m_frame->Handle(), WM_GAME_ROOMENTERED, 0, 0);
    }
    CPlayerView& View() const { return Players(); }
    // The context menu of the user's row, opened from the keyboard.
    void RightClick(int user)
    {
        // The point (-1, -1) is how Windows reports a menu opened from the keyboard. It names no
        // row, so the selection made here decides whose menu it is.
        View().List()->SetItemState(View().FindRow(user), LVIS_SELECTED, LVIS_SELECTED);
        View().OnContextMenu(QPoint(-1, -1));
    }
    // Opens the menu first to fix the user, then sends the command with a zero high word, as a
    // menu does.
    void Choose(int user, int command)
    {
        RightClick(user);
        SendMessage(View().Handle(), WM_COMMAND, plat::MakeCommandParam(command, 0), 0);
    }
    // Reads one integer from the body of the request with that index, counted from 0. The at()
    // throws if too few were sent, so the test fails instead of reading past the end.
    int Field(std::size_t request, std::size_t offset) const
    {
        std::int32_t v = 0;
        msg::GetI32(m_app.sender.sent.at(request).body, offset, v);
        return v;
    }
};

} // namespace

TEST_F(PlayerPane, SeeCardsItemOnlyForALookerOnOfMyChairWhileIPlayWithCards)
{
    struct Case {
        const char* name;
        int user;
        bool lookingOn;
        bool hand;
        bool enabled;
    };
    for (const Case c : {
             Case{"looker-on of my chair", 20, false, true, true},
             Case{"seated player", 10, false, true, false},
             Case{"myself", 11, false, true, false},
             Case{"looker-on of another chair", 21, false, true, false},
             Case{"while I look on", 20, true, true, false},
             Case{"my hand is empty", 20, false, false, false},
         }) {
        SCOPED_TRACE(c.name);
        fw::HallCommandLine line;
        line.userId = 11;
        line.roomId = 7;
        line.tableNo = 4;
        line.chair = 1;
        line.lookOn = c.lookingOn ? 1 : 0;
        // The looker-on state comes from the command line, so it is set afresh for each case; user
        // 11 stays at chair 1.
        m_app.Room().SetCommandLine(line);
        Players().handHasCards = c.hand;
        // Preset to the opposite of what is expected, so a menu that leaves the item untouched
        // fails the case.
        Players().seeCardsEnabled = !c.enabled;
        RightClick(c.user);
        EXPECT_EQ(Players().seeCardsEnabled, c.enabled);
        // The free function must agree with what the menu showed.
        EXPECT_EQ(client::MayToggleSeeCards(m_app.Room(), c.user, c.hand), c.enabled);
    }
}

TEST_F(PlayerPane, TogglingTwiceAllowsThenForbids)
{
    RightClick(20);
    // The item names what choosing it will do, not the present state: "allow" while forbidden,
    // "forbid" once allowed.
    EXPECT_EQ(Players().seeCardsText, "允许w看牌");
    Choose(20, CPlayerView::kSeeCardsCommand);
    EXPECT_TRUE(View().IsSeeCardsAllowed(20));
    RightClick(20);
    EXPECT_EQ(Players().seeCardsText, "禁止w看牌");
    Choose(20, CPlayerView::kSeeCardsCommand);
    EXPECT_FALSE(View().IsSeeCardsAllowed(20));

    // Both directions use the same message; the kAllow field tells them apart, 1 and then 0.
    ASSERT_EQ(Sent(), (std::vector<int>{msg::AllowSeeCards::kId, msg::AllowSeeCards::kId}));
    EXPECT_EQ(Field(0, msg::AllowSeeCards::kLookerOn), 20);
    EXPECT_EQ(Field(0, msg::AllowSeeCards::kAllow), 1);
    EXPECT_EQ(Field(1, msg::AllowSeeCards::kAllow), 0);
    EXPECT_NE(ChatText().find("me允许w看牌"), std::string::npos);
    EXPECT_NE(ChatText().find("me禁止w看牌"), std::string::npos);
}

TEST_F(PlayerPane, AnAnswerThatCannotBeSentChangesNothing)
{
    // Without a scripted answer the request fails, so neither the permission nor the chat may
    // change.
    m_app.sender.answer.reset();
    SendMessage(View().Handle(), WM_GAME_LOOKONREPLY, 20, 1);
    EXPECT_FALSE(View().IsSeeCardsAllowed(20));
    EXPECT_EQ(ChatText().find("看牌"), std::string::npos);
    // A user who has left the list gets no command at all.
    RightClick(21);
    fw::PlayerRecord gone = *m_app.Room().FindPlayer(21);
    View().DeleteUser(gone);
    // The menu was opened for user 21 while he was still listed; both commands arrive after he has
    // gone.
    SendMessage(View().Handle(), WM_COMMAND, plat::MakeCommandParam(1900, 0), 0);
    SendMessage(View().Handle(), WM_COMMAND,
                plat::MakeCommandParam(CPlayerView::kSeeCardsCommand, 0), 0);
    // The one entry is the failed answer to user 20, which was recorded all the same; the two
    // commands added none.
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Chat()->Input()->currentText().toStdString(), "");
}

TEST_F(PlayerPane, SayHelloPutsTheFullNameIntoTheInput)
{
    Choose(13, 1900);
    EXPECT_EQ(Chat()->Input()->currentText().toStdString(),
              plat::GbkToUtf8(m_app.Room().GetPlayerFullName(13)));
}

TEST_F(PlayerPane, EveryExitRequestGetsItsPopupAtTheBottomRight)
{
    m_frame->setGeometry(0, 0, 1024, 700);
    View().ShowExitRequestPopup(10, "累了");
    // A request without a reason still gets its popup.
    View().ShowExitRequestPopup(13, nullptr);
    std::vector<CExitReplyPopup*> popups;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = dynamic_cast<CExitReplyPopup*>(w))
            popups.push_back(p);
    }
    ASSERT_EQ(popups.size(), 2u);
    // Qt promises no order for its top-level widgets, so sort before using indexes.
    std::sort(popups.begin(), popups.end(),
              [](auto* a, auto* b) { return a->Requester() < b->Requester(); });
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const int dpi = static_cast<int>(screen->logicalDotsPerInchX());
    // QRect::right() is the last column inside, while RECT.right lies one past it.
    const int frameRight = m_frame->frameGeometry().right() + 1;
    for (CExitReplyPopup* p : popups) {
        EXPECT_EQ(p->TemplateId(), CPlayerView::kExitPopupTemplate);
        const RECT r = p->WindowRect();
        // Margin and width scale with the screen: 10 and 200 at 96 dpi, 15 and 300 at 144.
        EXPECT_EQ(r.right, frameRight - 10 * dpi / 96);
        EXPECT_EQ(r.right - r.left, 200 * dpi / 96);
    }
    EXPECT_EQ(popups[0]->Requester(), 10);
    EXPECT_EQ(popups[1]->Requester(), 13);
    // The widget list belongs to the whole application, so popups left behind would turn up in a
    // later search.
    for (CExitReplyPopup* p : popups)
        delete p;
}

TEST_F(PlayerPane, AnsweringAnExitRequestSendsItAndWritesTheLine)
{
    Rename(0, "a<c=255>z"); // a name with mark-up of its own is shown as plain text
    SendMessage(View().Handle(), WM_GAME_EXITREPLY, 10, 1);
    ASSERT_EQ(Sent(), std::vector<int>{msg::ExitReply::kId});
    EXPECT_EQ(Field(0, msg::ExitReply::kRequester), 10);
    EXPECT_EQ(Field(0, msg::ExitReply::kAgree), 1);
    // Just the angle brackets are dropped from the name; the text between them stays readable.
    EXPECT_NE(ChatText().find("me答应ac=255z的退出请求"), std::string::npos);
}
