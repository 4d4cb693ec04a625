// The table answers a person as the real application meets it, against both stand-ins: computer
// players agree to an exit request and let a looker-on see their cards, and one user's figures are
// the same in the player list, its menu, the player card and the seat plates.
#include <filesystem>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "client/ChatView.h"
#include "client/ExitRequestDlg.h"
#include "client/MainFrame.h"
#include "client/PlayerInfoDlg.h"
#include "client/PlayerView.h"
#include "client/ResultDlg.h"
#include "client/TableView.h"
#include "controls/ChatRichEdit.h"
#include "controls/ColumnListCtrl.h"
#include "controls/OwnerDrawMenu.h"
#include "framework/GameApp.h"
#include "framework/GameConnection.h"
#include "framework/PlayerListLogic.h"
#include "platform/core/Text.h"
#include "platform/core/Tick.h"
#include "platform/gui/Wnd.h"
#include "standins/common/UserProfiles.h"
#include "standins/server/DealLog.h"
#include "tests/e2e/E2eApp.h"
#include "tests/framework/GameRun.h"
#include "tests/framework/TestGameHost.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/gui/GuiTestApp.h"

namespace
{

constexpr UINT_PTR kLookTimer = 1;
constexpr UINT kLookMs = 20;
// A guard: a run that has not ended by then fails and is closed.
constexpr std::uint32_t kGuardMs = 120000;
constexpr std::uint32_t kComputerDelayMs = 200;

// Looks at the main window every few milliseconds and lets the test's step act on it; the step
// returns true once the run is done, and the window is closed (the step still sees what the
// close brings up).
class Stepper : public plat::Wnd
{
public:
    explicit Stepper(std::function<bool(CMainFrame&)> step)
        : m_step(std::move(step))
        , m_start(GetTickCount())
    {
        SetTimer(kLookTimer, kLookMs);
    }

protected:
    void OnTimer(UINT_PTR id) override
    {
        CGameApp* app = CGameApp::Get();
        auto* frame = app ? dynamic_cast<CMainFrame*>(app->GetMainFrame()) : nullptr;
        if (id != kLookTimer || frame == nullptr)
            return;
        const bool done = m_step(*frame);
        if (m_done)
            return;
        const bool late = GetTickCount() - m_start > kGuardMs;
        if (late)
            ADD_FAILURE() << "the run did not come to its end";
        if (late || done) {
            m_done = true;
            PostMessage(frame->Handle(), WM_CLOSE, 0, 0);
        }
    }

private:
    std::function<bool(CMainFrame&)> m_step;
    std::uint32_t m_start;
    bool m_done = false;
};

std::string ChatText(CMainFrame& frame)
{
    CChatView* chat = frame.ChatViewPane();
    return chat != nullptr ? chat->Display()->toPlainText().toStdString() : std::string();
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

bool Showing(const QWidget* w)
{
    return w != nullptr && w->isVisible() && w->isEnabled();
}

struct Ended {
    int code = -1;
    std::vector<std::string> boxes;
    bool normalExit = false;
};

// Runs the game's application on the run's command line until the step is done and the window
// closed.
Ended RunClient(GameRun& run, const std::function<bool(CMainFrame&)>& step)
{
    std::filesystem::create_directories(run.Dir().File("program/skins"));
    std::filesystem::create_directory_symlink(RUVO_DEFAULT_SKIN_DIR,
                                              run.Dir().File("program/skins/skin1"));
    Ended out;
    {
        e2e::E2eApp app;
        app.SetCommandLine(run.CommandLine());
        Stepper stepper(step);
        out.code = app.Main();
        out.boxes = app.boxes;
    }
    run.WaitHallDone();
    out.normalExit = run.HallLoggedNow("exit kind=2");
    return out;
}

srv::GameTableOptions Table()
{
    srv::GameTableOptions table;
    table.computerDelayMs = kComputerDelayMs;
    return table;
}

// The player asks to leave during a deal, through the exit dialog his close opens; the three
// computers agree after their delay, and his next close leaves as from a table at rest: no
// dialog, no question of leaving by force, an ordinary exit report.
TEST(ComputerPlayers, AgreeToAnExitRequestAndThePlayerThenLeavesFreely)
{
    plat_test::GuiApp();
    GameRun run({}, Table(), {});
    enum class Stage { kStart, kDealing, kAsking, kAnswered, kLeaving } stage = Stage::kStart;
    int dialogs = 0;
    std::string chat;
    const Ended out = RunClient(run, [&](CMainFrame& frame) {
        CTableView* table = frame.TableViewPane();
        if (table == nullptr)
            return false;
        chat = ChatText(frame);
        CExitRequestDlg* dlg = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CExitRequestDlg*>(w); d != nullptr && d->isVisible())
                dlg = d;
        switch (stage) {
        case Stage::kStart:
            if (QPushButton* start = table->Button(CTableView::kIdStart); Showing(start)) {
                start->click();
                stage = Stage::kDealing;
            }
            return false;
        case Stage::kDealing:
            // Once the cards are dealt, closing asks first.
            if (table->Area().Deal().timerId == 0 && table->Area().CountHandCards(3) > 0 &&
                chat.find("【第1局】") != std::string::npos) {
                PostMessage(frame.Handle(), WM_CLOSE, 0, 0);
                stage = Stage::kAsking;
            }
            return false;
        case Stage::kAsking:
            if (dlg != nullptr) {
                ++dialogs;
                qobject_cast<QLineEdit*>(plat::FindControl(dlg, CExitRequestDlg::kReasonId))
                    ->setText(QStringLiteral("有事先走"));
                qobject_cast<QPushButton*>(plat::FindControl(dlg, CExitRequestDlg::kRequestId))
                    ->click();
                stage = Stage::kAnswered;
            }
            return false;
        case Stage::kAnswered:
            if (Count(chat, "答应玩家1001的退出请求") < 3)
                return false;
            stage = Stage::kLeaving;
            return true;
        case Stage::kLeaving:
            // The close must not ask again; if it does, the player leaves by force.
            if (dlg != nullptr) {
                ++dialogs;
                qobject_cast<QPushButton*>(plat::FindControl(dlg, IDOK))->click();
            }
            return true;
        }
        return false;
    });
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(dialogs, 1);
    EXPECT_NE(chat.find("玩家1001请求退出"), std::string::npos) << chat;
    for (const char* computer : {"电脑2", "电脑3", "电脑4"})
        EXPECT_NE(chat.find(std::string(computer) + "答应玩家1001的退出请求"), std::string::npos)
            << chat;
    EXPECT_TRUE(out.normalExit);
    for (const std::string& box : out.boxes)
        EXPECT_EQ(box.find("退出"), std::string::npos) << box;
}

// During a deal, a looker-on of a computer's chair asks to see the cards; the computer allows it
// after its delay, the chat says so, and the watched hand turns face up.
TEST(ComputerPlayers, LetALookerOnSeeTheirCards)
{
    plat_test::GuiApp();
    standin::HallOptions hall;
    hall.chair = 1;
    hall.lookOn = 1;
    hall.players = {{0, TestGameHost::kUser}};
    GameRun run({}, Table(), hall);
    // Another person sits at chair 0 and is ready, so that a deal runs.
    TestGameHost other;
    fw::HallCommandLine line = other.Room().CommandLine();
    line.tableNo = 0;
    line.chair = 0;
    other.Room().SetCommandLine(line);
    plat::DeploymentSettings settings;
    plat::LoadDeploymentSettings(plat::DeploymentSettingsPath(), settings);
    CGameConnection seated;
    seated.SetApp(&other);
    ASSERT_TRUE(seated.Init(settings.connectionKey));
    int why = 0;
    ASSERT_TRUE(seated.Connect("", "127.0.0.1", run.Server()->Port(), why));
    std::string text;
    ASSERT_TRUE(seated.EnterGame(text)) << text;
    ASSERT_TRUE(seated.SendReady(text)) << text;
    bool asked = false;
    bool heldBack = false;
    std::string chat;
    bool faceUp = false;
    const Ended out = RunClient(run, [&](CMainFrame& frame) {
        CTableView* table = frame.TableViewPane();
        if (table == nullptr)
            return false;
        chat = ChatText(frame);
        faceUp = table->Area().IsHandFaceUp(3) && table->Area().CountHandCards(3) > 0;
        QPushButton* ask = table->Button(CTableView::kIdAskSee);
        if (!asked) {
            if (Showing(ask) && table->Area().CountHandCards(3) > 0) {
                ask->click();
                asked = true;
                heldBack = !ask->isEnabled();
            }
            return false;
        }
        return chat.find("允许玩家1001看牌") != std::string::npos && faceUp;
    });
    seated.Close();
    EXPECT_EQ(out.code, 0);
    EXPECT_TRUE(heldBack);
    EXPECT_TRUE(faceUp);
    EXPECT_NE(chat.find("电脑2允许玩家1001看牌"), std::string::npos) << chat;
}

// What one user's figures read in each place.
struct Figures {
    std::string name, level, points, silver; // UTF-8
    int portrait = -1;
};

// One look at every seated user in each place: the list's row, the row's menu, the seat plate,
// and the card the hall sends on a double click, asked for one user after another.
class FigureLook
{
public:
    std::map<int, Figures> list, menu, card, plates;
    std::vector<int> users;

    // Takes the list, the menus and the plates at once, then one card a call; true when done.
    bool Step(CMainFrame& frame)
    {
        CPlayerView& players = *frame.PlayerViewPane();
        CColumnListCtrl& rows = *players.List();
        if (users.empty())
            TakeRows(frame, rows);
        CPlayerInfoDlg* info = frame.PlayerInfo();
        if (m_asking > 0) {
            if (info == nullptr || !info->isVisible() ||
                info->Player().userId != users[m_asking - 1])
                return false;
            const auto field = [&](int id) {
                return qobject_cast<QLineEdit*>(plat::FindControl(info, id))->text().toStdString();
            };
            card[users[m_asking - 1]] = {field(CPlayerInfoDlg::kNameId), field(1047), field(1049),
                                         field(1044), info->Player().portraitId};
            info->hide();
        }
        if (m_asking == users.size())
            return true;
        players.OnItemDblClick(players.FindRow(users[m_asking++]));
        return false;
    }

    // Every place shows the figures `expected` gives for each user.
    void Check(const std::function<standin::UserProfile(int user)>& expected)
    {
        ASSERT_EQ(users.size(), 4u);
        for (const int user : users) {
            SCOPED_TRACE(user);
            const standin::UserProfile profile = expected(user);
            const Figures& row = list[user];
            EXPECT_EQ(row.name, plat::GbkToUtf8(profile.name));
            EXPECT_EQ(row.level,
                      plat::GbkToUtf8(standin::LevelTitle(standin::LevelOf(profile.points))));
            EXPECT_FALSE(row.level.empty());
            EXPECT_EQ(row.points, std::to_string(profile.points));
            EXPECT_EQ(row.silver, std::to_string(profile.silver));
            EXPECT_EQ(row.portrait, profile.portraitId);

            EXPECT_EQ(menu[user].level, "级别：" + row.level);
            EXPECT_EQ(menu[user].points, "积分：" + row.points + "分");
            EXPECT_EQ(menu[user].silver, "银子：" + row.silver + "两");
            EXPECT_EQ(card[user].name, row.name);
            EXPECT_EQ(card[user].level, row.level);
            EXPECT_EQ(card[user].points, row.points);
            EXPECT_EQ(card[user].silver, row.silver + "两");
            EXPECT_EQ(card[user].portrait, row.portrait);
            EXPECT_EQ(plates[user].name, row.name);
        }
    }

private:
    void TakeRows(CMainFrame& frame, CColumnListCtrl& rows)
    {
        CPlayerView& players = *frame.PlayerViewPane();
        const auto cell = [&](int row, const std::string& column) {
            return plat::GbkToUtf8(rows.GetItemText(row, rows.FindColumn(column)));
        };
        for (int row = 0; row < rows.GetItemCount(); ++row) {
            const int user = static_cast<int>(rows.GetItemData(row));
            users.push_back(user);
            list[user] = {cell(row, fw::ColumnName()), cell(row, fw::ColumnLevel()),
                          cell(row, fw::ColumnPoints()), cell(row, fw::ColumnSilver()),
                          CGameApp::Get()->Room().GetPlayerPortraitId(user)};
            COwnerDrawMenu owner;
            COwnerDrawMenu* popup = players.PrepareContextMenu(owner, row);
            const auto item = [&](int id) {
                int position = -1;
                return popup != nullptr && popup->FindItem(id, position) != nullptr
                           ? popup->GetItem(position)->text.toStdString()
                           : std::string();
            };
            menu[user] = {list[user].name, item(CGamePlayerView::kLevelCommand),
                          item(CGamePlayerView::kPointsCommand),
                          item(CGamePlayerView::kSilverCommand), list[user].portrait};
        }
        for (int pos = 0; pos < 4; ++pos) {
            const CSeatPanel::Seat& seat = frame.TableViewPane()->SeatPanel().GetSeat(pos);
            plates[seat.userId].name = plat::GbkToUtf8(seat.name);
        }
    }

    std::size_t m_asking = 0;
};

// Every seated user's name, level, points, silver and portrait read the same in the list, its
// menu, his card and his seat plate: at the table before the first deal, where they are those of
// his profile (the hall's room data and the server's notices told of one player), and after a
// deal, where they are his profile moved on by what the server settled.
TEST(PlayerFigures, TheListItsMenuTheCardAndThePlatesAgree)
{
    plat_test::GuiApp();
    const TempDir logs;
    const std::string dealLog = logs.File("deals.log");
    srv::DealLog deals(dealLog);
    srv::GameTableOptions table = Table();
    table.computerDelayMs = 20; // a whole deal is played here, the own hand by the table
    table.dealSettled = [&](const std::string& line) { deals.Write(line); };
    standin::HallOptions hall;
    hall.dealLog = dealLog;
    GameRun run({}, table, hall);
    const auto settled = [&](int user) { return standin::SettledProfile(user, 0, dealLog); };
    FigureLook before, after;
    enum class Stage { kBefore, kPlaying, kSettling, kAfter } stage = Stage::kBefore;
    bool pinged = false;
    const Ended out = RunClient(run, [&](CMainFrame& frame) {
        CTableView* table = frame.TableViewPane();
        CPlayerView* players = frame.PlayerViewPane();
        if (table == nullptr || players == nullptr)
            return false;
        switch (stage) {
        case Stage::kBefore:
            // A chat line of our own comes back after every seat and score notice of the enter.
            if (!pinged && Count(ChatText(frame), "进入第1桌") >= 3) {
                CGameApp::Get()->GetConnection()->SendChat2("ping");
                pinged = true;
            }
            if (!pinged || ChatText(frame).find("ping") == std::string::npos ||
                !before.Step(frame))
                return false;
            table->Button(CTableView::kIdStart)->click();
            stage = Stage::kPlaying;
            return false;
        case Stage::kPlaying:
            if (CResultDlg* result = table->ResultDlg(); result != nullptr && result->isVisible()) {
                result->OkButton()->click();
                stage = Stage::kSettling;
            } else if (QPushButton* autoPlay = table->Button(CTableView::kIdAutoPlay);
                       Showing(autoPlay) && !table->SeatPanel().IsAutoMode()) {
                autoPlay->click();
            }
            return false;
        case Stage::kSettling: {
            // The score update has come when every row shows what the server settled.
            CColumnListCtrl& rows = *players->List();
            for (int row = 0; row < rows.GetItemCount(); ++row) {
                const int user = static_cast<int>(rows.GetItemData(row));
                if (plat::GbkToUtf8(rows.GetItemText(row, rows.FindColumn(fw::ColumnPoints()))) !=
                    std::to_string(settled(user).points))
                    return false;
            }
            stage = Stage::kAfter;
            return false;
        }
        case Stage::kAfter:
            return after.Step(frame);
        }
        return false;
    });
    EXPECT_EQ(out.code, 0);
    {
        SCOPED_TRACE("before the first deal");
        before.Check([](int user) { return standin::ProfileOf(user); });
    }
    SCOPED_TRACE("after a deal");
    after.Check(settled);
    // The deal moved someone's points.
    bool moved = false;
    for (const int user : after.users)
        moved = moved || settled(user).points != standin::kStartPoints;
    EXPECT_TRUE(moved);
}

} // namespace
