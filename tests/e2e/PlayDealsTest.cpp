// Whole deals through every part of the program: the stand-in server and hall in this process,
// the game's own application with its real main window offscreen, and a player at the own seat
// who clicks as a person would (or lets the table's auto mode play). What the windows showed is
// checked against the server's account of each deal.
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/GameApp.h"
#include "framework/GameFrameWnd.h"
#include "tests/e2e/Autopilot.h"
#include "tests/e2e/E2eApp.h"
#include "tests/framework/GameRun.h"
#include "tests/platform/gui/GuiTestApp.h"

namespace
{

using e2e::Autopilot;
using testing::HasSubstr;

// One line of the server's deal log, by chair.
struct Settled {
    int deal = 0;
    int flags = 0;
    std::array<int, 4> users{};
    std::array<int, 4> points{};
    std::array<int, 4> scores{};
};

std::array<int, 4> Numbers(const std::string& line, const std::string& key)
{
    std::array<int, 4> out{};
    const std::size_t at = line.find(" " + key + "=");
    if (at == std::string::npos)
        return out;
    std::istringstream in(line.substr(at + key.size() + 2));
    for (int& n : out) {
        in >> n;
        in.ignore(1);
    }
    return out;
}

Settled Parse(const std::string& line)
{
    Settled s;
    std::sscanf(line.c_str(), "table=%*d deal=%d flags=%x", &s.deal, &s.flags);
    s.users = Numbers(line, "users");
    s.points = Numbers(line, "points");
    s.scores = Numbers(line, "scores");
    return s;
}

std::string PointsText(int points)
{
    return (points >= 0 ? "得分+" : "得分") + std::to_string(points) + ",";
}

std::string ChangeText(int change)
{
    return (change >= 0 ? "积+" : "积") + std::to_string(change) + "分";
}

struct Outcome {
    int code = -1;
    e2e::Seen seen;
    std::vector<Settled> settled;
    std::vector<std::string> boxes;
    bool hallSawDrop = false;
};

// Plays `deals` deals at a table of the room variant; `onOwnPlay` may act on the run after each
// own play.
Outcome Play(int roomOptions, Autopilot::Mode mode, int deals,
             const std::function<void(GameRun&, int)>& onOwnPlay = {})
{
    plat_test::GuiApp();
    std::mutex lines;
    std::vector<std::string> settled;
    srv::ServerOptions server;
    server.roomOptions = roomOptions;
    srv::GameTableOptions table;
    table.roomOptions = roomOptions;
    table.computerDelayMs = 20;
    table.dealSettled = [&](const std::string& line) {
        std::lock_guard lock(lines);
        settled.push_back(line);
    };
    standin::HallOptions hall;
    hall.options = roomOptions;
    Outcome out;
    {
        GameRun run(server, table, hall);
        std::filesystem::create_directories(run.Dir().File("program/skins"));
        std::filesystem::create_directory_symlink(RUVO_DEFAULT_SKIN_DIR,
                                                  run.Dir().File("program/skins/skin1"));
        {
            e2e::E2eApp app;
            app.SetCommandLine(run.CommandLine());
            Autopilot pilot(mode, deals, out.seen);
            if (onOwnPlay)
                pilot.onOwnPlay = [&](int plays) { onOwnPlay(run, plays); };
            out.code = app.Main();
            out.boxes = app.boxes;
        }
        run.WaitHallDone();
        out.hallSawDrop = run.HallLoggedNow("exit kind=5");
    }
    std::lock_guard lock(lines);
    for (const std::string& line : settled)
        out.settled.push_back(Parse(line));
    return out;
}

struct Case {
    const char* name;
    int roomOptions;
    Autopilot::Mode mode;
};

// Test names carry the case's name, not its bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class WholeDeal : public testing::TestWithParam<Case>
{
};

// The hearts, the queen of spades, the jack of diamonds and the ten of clubs.
std::multiset<int> ScoringCards()
{
    std::multiset<int> cards = {49, 9, 21};
    for (int c = 26; c <= 38; ++c)
        cards.insert(c);
    return cards;
}

TEST_P(WholeDeal, WindowsShowWhatTheServerSettled)
{
    // The whole main window mid-deal, for review.
    const std::string picture =
        std::string(RUVO_TEST_OUTPUT) + "/main-window-" + GetParam().name + ".png";
    bool maximised = false;
    const Outcome out = Play(GetParam().roomOptions, GetParam().mode, 1, [&](GameRun&, int plays) {
        CGameFrameWnd* frame = CGameApp::Get()->GetMainFrame();
        if (plays == 1)
            maximised = frame->isMaximized();
        if (plays == 6)
            frame->grab().save(QString::fromStdString(picture));
    });
    // The main window opens maximised.
    if (GetParam().mode == Autopilot::Mode::kClicks) {
        EXPECT_TRUE(maximised);
    }
    EXPECT_EQ(out.code, 0);
    ASSERT_EQ(out.settled.size(), 1u);
    ASSERT_EQ(out.seen.deals.size(), 1u);
    const Settled& server = out.settled[0];
    const e2e::SeenDeal& seen = out.seen.deals[0];
    std::multiset<int> taken;
    for (int chair = 0; chair < 4; ++chair) {
        SCOPED_TRACE("chair " + std::to_string(chair));
        EXPECT_EQ(seen.resultPoints[chair], PointsText(server.points[chair]));
        EXPECT_EQ(seen.resultChanges[chair], ChangeText(server.scores[chair]));
        EXPECT_EQ(seen.plateScores[chair], server.points[chair]);
        taken.insert(seen.taken[chair].begin(), seen.taken[chair].end());
    }
    EXPECT_EQ(taken, ScoringCards());
    EXPECT_THAT(out.seen.chat, HasSubstr("【第1局】"));
    EXPECT_THAT(out.seen.playerRows, testing::ElementsAre("玩家1001", "电脑2", "电脑3", "电脑4"));
    // Every own card the deal took was clicked, but for the last one, which goes by itself when
    // the left seat has already emptied its hand. A deal ends early, with cards in the hands,
    // once the scoring cards are all taken.
    if (GetParam().mode == Autopilot::Mode::kClicks) {
        const int played = 13 - seen.ownCardsLeft;
        EXPECT_LE(out.seen.ownPlays, played);
        EXPECT_GE(out.seen.ownPlays, seen.ownCardsLeft == 0 ? played - 1 : played);
    } else {
        EXPECT_TRUE(out.seen.autoMode);
    }
    // A hand without a card the room lets be shown gets no bar.
    if (out.seen.exposeBarShown) {
        EXPECT_GE(out.seen.exposeAnswers, 1);
    }
    if ((GetParam().roomOptions & 0x60) == 0) {
        EXPECT_FALSE(out.seen.exposeBarShown);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, WholeDeal,
    testing::Values(Case{"PlainByClicks", 0, Autopilot::Mode::kClicks},
                    Case{"PigAndSheepByClicks", 0x10, Autopilot::Mode::kClicks},
                    Case{"Expose20ByClicks", 0x20, Autopilot::Mode::kClicks},
                    Case{"Expose40ByClicks", 0x40, Autopilot::Mode::kClicks},
                    Case{"PlainByAutoPlay", 0, Autopilot::Mode::kAutoPlay},
                    Case{"PigAndSheepByAutoPlay", 0x10, Autopilot::Mode::kAutoPlay},
                    Case{"Expose20ByAutoPlay", 0x20, Autopilot::Mode::kAutoPlay},
                    Case{"Expose40ByAutoPlay", 0x40, Autopilot::Mode::kAutoPlay}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(DroppedDeal, ShowsTheDisconnectBoxAndEndsCleanly)
{
    const Outcome out = Play(0, Autopilot::Mode::kClicks, 1, [](GameRun& run, int plays) {
        if (plays == 2)
            run.Server()->Stop();
    });
    EXPECT_EQ(out.code, 0);
    EXPECT_TRUE(out.settled.empty());
    EXPECT_TRUE(out.seen.deals.empty());
    EXPECT_THAT(out.boxes, testing::Contains(HasSubstr("断线了！请尽快重入房间续玩。")));
    EXPECT_TRUE(out.hallSawDrop);
}

} // namespace
