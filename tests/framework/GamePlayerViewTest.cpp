/*
 * Drives a CGamePlayerView without a running game: a CGameApp's room is filled from built bytes,
 * the view is created and told that the room was entered, and the tests then read the list's
 * cells, fonts, colours and menus. Rows are tied to players by the user id in their item data, so
 * lookups go through FindRow and not through row numbers. The room holds the records and the view
 * shows them, which is why several tests change a record first and then call the view. The last
 * test follows a look-on request from its popup to the reply in the view's message queue.
 */
#include "framework/GamePlayerView.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

#include "controls/ColumnListCtrl.h"
#include "controls/OwnerDrawMenu.h"
#include "framework/GameApp.h"
#include "framework/LookOnRequestDlg.h"
#include "platform/core/Text.h"
#include "tests/framework/LayoutBytes.h"
#include "tests/framework/RoomBytes.h"

namespace
{

class TestPlayerView : public CGamePlayerView
{
public:
    // Records the row in place of opening a menu, which would wait for input that a test cannot
    // give.
    void ShowContextMenu(int row, QPoint) override { menus.push_back(row); }
    std::vector<int> menus;
};

// User 11 at chair 1 with 10 at chair 0 and 13 at chair 3; 20 looks on at chair 0.
class PlayerView : public testing::Test
{
protected:
    explicit PlayerView(int lookOn = 0)
    {
        fw::HallCommandLine line;
        line.userId = 11;
        line.chair = 1;
        line.lookOn = lookOn;
        // The command line goes in before the room data, so the room already knows the own user
        // and chair when the players arrive.
        m_app.Room().SetCommandLine(line);
        m_app.Room().TakeRoomData(
            roombytes::RoomDataBytes({.seated = {{10, 0, 0, "a"}, {11, 1, 0, "b"}, {13, 3, 0, "d"}},
                                      .others = {{20, 0, 1, "w"}}}));
        m_view.resize(400, 200);
        // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor,
        // hence EXPECT.
        EXPECT_EQ(m_view.OnCreate(), 0);
        m_view.OnInitialUpdate();
        // The list is filled in response to this message, so it comes last, when the room data and
        // the view are both ready.
        SendMessage(m_view.Handle(), WM_GAME_ROOMENTERED, 0, 0);
    }
    std::vector<int> Rows() const
    {
        std::vector<int> users;
        for (int row = 0; row < m_view.List()->GetItemCount(); ++row)
            users.push_back(static_cast<int>(m_view.List()->GetItemData(row)));
        return users;
    }
    std::string Cell(int user, const std::string& columnGbk) const
    {
        const int row = m_view.FindRow(user);
        return m_view.List()->GetItemText(row, m_view.List()->FindColumn(columnGbk));
    }

    // Declared before the view, so the app exists while the view is built, used and destroyed.
    CGameApp m_app{"test", 0, 4, 1};
    TestPlayerView m_view;
};

TEST_F(PlayerView, RowsInChairOrderThenLookersOn)
{
    EXPECT_EQ(Rows(), (std::vector<int>{10, 11, 13, 20}));
    EXPECT_EQ(Cell(20, fw::ColumnWatching()), "a");
    // A player who sits down at chair 2 lands between chairs 1 and 3.
    fw::PlayerRecord* seat = m_app.Room().MutablePlayer(2);
    seat->userId = 12;
    seat->chair = 2;
    // Copies two bytes, the letter and its NUL.
    std::copy_n("c", 2, seat->name);
    m_view.InsertUser(*seat);
    EXPECT_EQ(Rows(), (std::vector<int>{10, 11, 12, 13, 20}));
}

TEST_F(PlayerView, ScoresFindTheirRowsByUser)
{
    m_app.Room().MutablePlayer(3)->points = 77;
    m_app.Room().MutablePlayer(0)->silver = 5;
    // The entries name users 13 and 10 but carry zeros as scores. The cells still show 77 and 5,
    // so the view takes the values from the room's records, which must be updated before this
    // call.
    m_view.UpdateScores(LayoutBytes(20 + 2 * 52).I(0, 2).I(20, 13).I(72, 10).b);
    EXPECT_EQ(Cell(13, fw::ColumnPoints()), "77");
    EXPECT_EQ(Cell(10, fw::ColumnSilver()), "5");

    // A deal's result: the rows follow the users, not the row numbers.
    m_view.List()->DeleteItem(0);
    m_view.List()->InsertItem(3, "a");
    m_view.List()->SetItemData(3, 10);
    // For chair 0 the values 40 at offset 160 and 2 at offset 288 add up to the 42 expected for
    // user 10; the 99 at offset 8 must not show up.
    auto result = LayoutBytes(1028).I(8, 99).I(160, 40).I(288, 2);
    m_view.UpdateSeatedScores(result.b);
    EXPECT_EQ(Cell(10, fw::ColumnPoints()), "42");
    EXPECT_EQ(Cell(20, fw::ColumnPoints()), "0");
}

TEST_F(PlayerView, CofferSilverForAChairOnly)
{
    // The user and the chair are used separately: the row is found by user 13, the record by chair
    // 2. The second transfer names chair 8, outside the seats, so its 800 must change nothing.
    m_view.OnCofferTransfer(LayoutBytes(24).I(0, 13).I(4, 2).I(16, 900).b);
    m_view.OnCofferTransfer(LayoutBytes(24).I(0, 13).I(4, 8).I(16, 800).b);
    EXPECT_EQ(Cell(13, fw::ColumnSilver()), "900");
    EXPECT_EQ(m_app.Room().Player(2)->silver, 900);
}

TEST_F(PlayerView, RemoveUserClearsTheRecordAndThePermission)
{
    m_view.AllowSeeCards(20);
    // Records 0 to 7 belong to the chairs, so the first looker-on is at 8.
    fw::PlayerRecord* watcher = m_app.Room().MutablePlayer(8);
    m_view.RemoveUser(*watcher);
    EXPECT_FALSE(m_view.IsSeeCardsAllowed(20));
    // Removal clears the record in place, so the pointer stays usable, and the permission goes
    // with it; otherwise it would still hold for that id.
    EXPECT_EQ(watcher->userId, 0);
    EXPECT_EQ(Rows(), (std::vector<int>{10, 11, 13}));
}

TEST_F(PlayerView, OwnRowBoldAndColoursOnlyWhenColouring)
{
    // Looks the item up afresh on each call, so no item pointer is kept across the rebuilding of
    // the columns.
    const auto row = [&](int user) { return m_view.List()->topLevelItem(m_view.FindRow(user)); };
    EXPECT_TRUE(row(11)->font(0).bold());
    EXPECT_FALSE(row(10)->font(0).bold());
    m_app.Room().MutablePlayer(0)->isFriend = 1;
    m_app.Room().MutablePlayer(3)->isUnwelcome = 1;
    // The flags alone change nothing until colouring is switched on.
    EXPECT_EQ(row(10)->background(0).style(), Qt::NoBrush);
    m_view.SetColouring(true);
    // FriendColor 8421440 and UnwelcomeColor 3158064 as 0x00BBGGRR.
    EXPECT_EQ(row(10)->background(0).color(), QColor(0x40, 0x80, 0x80));
    EXPECT_EQ(row(13)->background(0).color(), QColor(0x30, 0x30, 0x30));
    EXPECT_EQ(row(11)->background(0).style(), Qt::NoBrush);
    // New columns turn the colouring off again.
    SendMessage(m_view.Handle(), WM_GAME_ROOMENTERED, 0, 0);
    EXPECT_EQ(row(10)->background(0).style(), Qt::NoBrush);
}

TEST_F(PlayerView, ContextMenuKeyNeedsASelectedRow)
{
    // Windows reports a context menu opened from the keyboard with the position (-1, -1), so the
    // row has to come from the selection.
    m_view.OnContextMenu(QPoint(-1, -1));
    EXPECT_TRUE(m_view.menus.empty());
    m_view.List()->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    m_view.OnContextMenu(QPoint(-1, -1));
    EXPECT_EQ(m_view.menus, std::vector<int>{2});
    EXPECT_EQ(m_view.ChosenUser(), 13);
}

TEST_F(PlayerView, CallItemGreyedForTheOwnRowAndLookersOn)
{
    // User 10 is another seated player, 11 the own user and 20 a looker-on.
    const struct {
        int user;
        bool greyed;
    } cases[] = {{10, false}, {11, true}, {20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        COwnerDrawMenu menu;
        COwnerDrawMenu* popup = m_view.PrepareContextMenu(menu, m_view.FindRow(c.user));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ((popup->GetMenuState(CGamePlayerView::kCallCommand, MF_BYCOMMAND) & MF_GRAYED) !=
                      0,
                  c.greyed);
        EXPECT_EQ(popup->GetBoldItem(), static_cast<UINT>(CGamePlayerView::kDetailsCommand));
        int position = -1;
        // FindItem sets position, which the next line uses to reach the item, so a failed search
        // has to stop the test here.
        ASSERT_NE(popup->FindItem(CGamePlayerView::kLevelCommand, position), nullptr);
        EXPECT_EQ(popup->GetItem(position)->text.toStdString(), "级别：");
    }
}

class LookingOn : public PlayerView
{
protected:
    LookingOn()
        : PlayerView(1)
    {
    }
};

TEST_F(LookingOn, EveryCallItemIsGreyed)
{
    COwnerDrawMenu menu;
    // User 10 can be called in the test above; here the item is grey because the own user is
    // looking on.
    COwnerDrawMenu* popup = m_view.PrepareContextMenu(menu, m_view.FindRow(10));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->GetMenuState(CGamePlayerView::kCallCommand, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(PlayerView, LookOnPopupAnswersItsOwnerOnce)
{
    m_view.ShowLookOnRequestPopup(20);
    CLookOnRequestDlg* popup = nullptr;
    // ShowLookOnRequestPopup returns nothing, so the popup is looked for among the application's
    // top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = dynamic_cast<CLookOnRequestDlg*>(w))
            popup = p;
    }
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Requester(), 20);
    // Template 148's places, scaled to the popup's 160 x 80.
    const QWidget* allow = plat::FindControl(popup, CLookOnRequestDlg::kAllowId);
    ASSERT_NE(allow, nullptr);
    // Multiplying before the integer division keeps the precision: 33 * 160 / 115 is 45, whereas
    // 33 * (160 / 115) would be 33. The whole rectangle comes to 45, 54, 30, 15.
    EXPECT_EQ(allow->geometry(), QRect(33 * 160 / 115, 28 * 80 / 41, 22 * 160 / 115, 8 * 80 / 41));
    // The requester's name, and two answers that look like links: black, underlined, the hand
    // cursor; the name has no cursor of its own.
    const auto* name =
        qobject_cast<const QLabel*>(plat::FindControl(popup, CLookOnRequestDlg::kNameId));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "w");
    EXPECT_FALSE(name->testAttribute(Qt::WA_SetCursor));
    for (const int id : {CLookOnRequestDlg::kAllowId, CLookOnRequestDlg::kRefuseId}) {
        const QWidget* link = plat::FindControl(popup, id);
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::black));
        // The label holds its text's height.
        EXPECT_GE(link->height(), QFontMetrics(link->font()).height());
    }
    const std::string out = RUVO_TEST_OUTPUT;
    // Risen all the way, for the picture.
    popup->setGeometry(popup->Left(), 0, 160, 80);
    popup->show();
    popup->PaintNow();
    popup->grab().save(QString::fromStdString(out + "/lookon-popup.png"));
    m_view.show();
    m_view.grab().save(QString::fromStdString(out + "/playerlist.png"));
    EXPECT_EQ(popup->WindowRect().right - popup->WindowRect().left, 160);
    // Both answers are sent while the popup object is still in use, so the first one must not
    // destroy it at once.
    SendMessage(popup->Handle(), WM_COMMAND, plat::MakeCommandParam(CLookOnRequestDlg::kAllowId, 0),
                0);
    SendMessage(popup->Handle(), WM_COMMAND,
                plat::MakeCommandParam(CLookOnRequestDlg::kRefuseId, 0), 0);
    MSG msg{};
    // PM_REMOVE takes the reply out of the queue. The second PeekMessage would therefore find a
    // message just if the refusal had been posted as well.
    ASSERT_TRUE(
        PeekMessage(&msg, m_view.Handle(), WM_GAME_LOOKONREPLY, WM_GAME_LOOKONREPLY, PM_REMOVE));
    // The reply carries the requester's id in wParam and 1 in lParam for the permission, which was
    // the first answer.
    EXPECT_EQ(msg.wParam, 20u);
    EXPECT_EQ(msg.lParam, 1);
    EXPECT_FALSE(
        PeekMessage(&msg, m_view.Handle(), WM_GAME_LOOKONREPLY, WM_GAME_LOOKONREPLY, PM_REMOVE));
}

} // namespace
