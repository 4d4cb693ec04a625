#include "framework/GameApp.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QImage>

#include "framework/GameCommThread.h"
#include "framework/GameSkinManager.h"
#include "framework/HallCommandLine.h"
#include "framework/Helpers.h"
#include "net/OxtSocket.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"
#include "platform/core/WindowHandle.h"
#include "tests/HangGuard.h"
#include "tests/framework/GameRun.h"
#include "tests/framework/RoomBytes.h"
#include "tests/framework/TestGame.h"
#include "tests/platform/gui/GuiTestApp.h"

namespace
{

// True when a recorded event contains the text, so a test may give just the start of an entry.
bool Has(const testgame::Events& events, const std::string& text)
{
    return std::any_of(events.begin(), events.end(),
                       [&](const std::string& e) { return e.find(text) != std::string::npos; });
}

// Runs the test game to its end; the events it recorded. The hall has seen the client go.
struct Played {
    int code = 0;
    testgame::Events events;
};

// An empty command line stands for the one that belongs to the run.
Played Play(GameRun& run, const std::function<void(testgame::App&)>& setUp,
            std::string commandLine = {})
{
    // Needed before the game makes its first window.
    plat_test::GuiApp();
    Played played;
    {
        testgame::App app;
        app.SetCommandLine(commandLine.empty() ? run.CommandLine() : commandLine);
        if (setUp)
            setUp(app);
        played.code = app.Main();
        played.events = app.events;
    }
    run.WaitHallDone();
    return played;
}

TEST(CGameApp, WithoutTheHallsCommandLineOffersToStartTheHallAndEnds)
{
    GameRun run;
    const Played p = Play(run, nullptr, "1|127.0.0.1|1|65537|0|1001|0|0");
    EXPECT_NE(p.code, 0);
    EXPECT_TRUE(Has(p.events, "system box 该程序必须从游戏大厅中启动,是否启动游戏大厅？"));
    EXPECT_FALSE(run.HallLoggedNow("exit"));
}

// The real box of a damaged settings file, which nobody answers: it ends soon after the hall
// closes the channel, and without that at its time-out.
TEST(CGameApp, TheBadSettingsBoxEndsWithTheHallsCloseOrItsTimeOut)
{
    using Clock = std::chrono::steady_clock;
    struct BoxApp : testgame::App {
        explicit BoxApp(DWORD timeoutMs) { m_startupBoxMs = timeoutMs; }
        std::function<void()> onBox;
        int ShowSystemMessage(const std::string& text, UINT type) override
        {
            events.push_back("system box " + text);
            onBox();
            return CGameApp::ShowSystemMessage(text, type);
        }
    };
    test_guard::HangGuard guard(std::chrono::seconds(30));
    plat_test::GuiApp();
    for (const bool hallCloses : {true, false}) {
        SCOPED_TRACE(hallCloses ? "the hall closes" : "the time runs out");
        GameRun run;
        const std::string settings = run.Dir().File("deployment.ini");
        std::ofstream(settings, std::ios::trunc) << "not a settings file\n";
        ::chmod(settings.c_str(), 0600);
        BoxApp app(hallCloses ? 60000 : 300);
        app.SetCommandLine(run.CommandLine());
        Clock::time_point shown;
        app.onBox = [&] {
            shown = Clock::now();
            if (hallCloses)
                run.Hall().Command("close");
        };
        EXPECT_NE(app.Main(), 0);
        const auto took = Clock::now() - shown;
        EXPECT_TRUE(Has(app.events, "system box "));
        // Far below the other end: a minute, or the hall's close that never comes.
        EXPECT_LT(took, std::chrono::seconds(5));
        if (!hallCloses) {
            EXPECT_GE(took, std::chrono::milliseconds(300));
        }
        // The quit that ended the box is left for a loop that never ran.
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            plat::DiscardMessage(msg);
    }
}

TEST(CGameApp, RefusedConnectionIsReportedToTheHallWithWindowZero)
{
    GameRun run({}, false);
    const Played p = Play(run, nullptr);
    EXPECT_NE(p.code, 0);
    // The hall still gets its report, with 0 in the place of a window.
    EXPECT_TRUE(run.HallLoggedNow("exit kind=2 window=0 user=1001"));
}

TEST(CGameApp, TooOldClientReportsTheVersionTheServerRequires)
{
    srv::ServerOptions options;
    options.versionMajor = 5;
    GameRun run(options);
    const Played p = Play(run, nullptr);
    EXPECT_NE(p.code, 0);
    // The major version set on the server, 5, comes back in the report to the hall.
    EXPECT_TRUE(run.HallLoggedNow("exit kind=2 window=0 user=1001 table=0 chair=0 major=5"));
}

TEST(CGameApp, EntersTheTableAndClosesWithALeaveAndAReport)
{
    GameRun run;
    const Played p = Play(run, [](testgame::App& app) {
        app.onRoomEntered = [](testgame::Frame& frame) {
            // Posted and not sent, so the hook returns before the window begins to close.
            PostMessage(frame.Handle(), WM_CLOSE, 0, 0);
        };
    });
    EXPECT_EQ(p.code, 0);
    EXPECT_TRUE(Has(p.events, "room entered"));
    EXPECT_FALSE(Has(p.events, "modal box"));
    EXPECT_TRUE(run.HallLoggedNow("gamewnd"));
    EXPECT_TRUE(run.HallLoggedNow("exit kind=2 window="));
    // The space after the zero makes this match the number 0 alone, so the report must name a real
    // window.
    EXPECT_FALSE(run.HallLoggedNow("exit kind=2 window=0 "));
}

TEST(CGameApp, TheHallGoingEndsTheClientWithoutAReport)
{
    GameRun run;
    plat::WindowHandle frame = 0;
    const Played p = Play(run, [&](testgame::App& app) {
        app.onRoomEntered = [&](testgame::Frame& f) {
            frame = f.Handle();
            run.Hall().Command("close");
        };
    });
    EXPECT_EQ(p.code, 0);
    EXPECT_TRUE(Has(p.events, "room entered"));
    EXPECT_FALSE(run.HallLoggedNow("exit"));
    // The frame went with the application: no timer of it calls the application that is gone.
    EXPECT_NE(frame, 0u);
    EXPECT_FALSE(IsWindow(frame));
}

TEST(CGameApp, ADropWhileARoundRunsShowsTheNoticeAndReportsKindFive)
{
    GameRun run;
    const Played p = Play(run, [&](testgame::App& app) {
        app.onRoomEntered = [&](testgame::Frame& frame) {
            // Started before the server stops, so that the drop falls into a running round.
            frame.GetTableView()->StartSecondTimer();
            run.Server()->Stop();
        };
    });
    EXPECT_EQ(p.code, 0);
    EXPECT_TRUE(Has(p.events, "box 30 断线了！请尽快重入房间续玩。"));
    EXPECT_TRUE(Has(p.events, "table reset"));
    // Kind 5 marks the interrupted round; the ordinary close above reports kind 2.
    EXPECT_TRUE(run.HallLoggedNow("exit kind=5"));
}

TEST(CGameApp, ATableEndingNoticeClosesTheClientWhenItsBoxGoes)
{
    GameRun run;
    const Played p = Play(run, [&](testgame::App& app) {
        app.onRoomEntered = [&app](testgame::Frame& frame) {
            // A notice of the server is built by hand: one payload says which connection it came
            // from, the other is the message itself.
            auto* info = plat::NewPayload<OxtDeliveryInfo>();
            info->connectionId = app.GetConnection()->GetConnectionId();
            auto* message = plat::NewPayload<OxtMessage>();
            message->head.SetNumber(211136);
            message->bodyLength = 12;
            message->body = std::make_unique<std::uint8_t[]>(12);
            // make_unique clears the other bytes, so the 8 here is the number of rounds that
            // appears in the box text below.
            message->body[8] = 8;
            // Both payloads go with the message, and OxtFreeNotify is passed along to free them.
            plat::PostOwned(frame.Handle(), WM_OXT_NOTIFY, plat::ToWParam(info),
                            plat::ToLParam(message), OxtFreeNotify);
            // One of an earlier connection is dropped unseen.
            auto* stale = plat::NewPayload<OxtDeliveryInfo>();
            stale->connectionId = info->connectionId - 1;
            auto* old = plat::NewPayload<OxtMessage>();
            old->head.SetNumber(211137);
            plat::PostOwned(frame.Handle(), WM_OXT_NOTIFY, plat::ToWParam(stale),
                            plat::ToLParam(old), OxtFreeNotify);
        };
    });
    EXPECT_EQ(p.code, 0);
    EXPECT_TRUE(Has(p.events, "notify 211136"));
    EXPECT_FALSE(Has(p.events, "notify 211137"));
    EXPECT_TRUE(Has(p.events, "box 30 这一桌的局数超出限制(8局)，游戏结束。"));
    EXPECT_TRUE(run.HallLoggedNow("exit kind=2"));
}

TEST(CGameApp, ARestartStartsTheProgramAgainWithTheSavedLineAndNoReport)
{
    GameRun run;
    // Opening a named pipe blocks until the other side opens it too, so reader and script meet
    // without polling.
    const std::string fifo = run.Dir().File("relaunched");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string script = run.Dir().File("relaunch.sh");
    // The script writes its first argument and then the word fd if HALL_FD is set and not empty.
    // The stream is a temporary, so the file is closed before it is made executable and run.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$1\" \"${HALL_FD:+fd}\" > '" << fifo
                          << "'\n";
    ::chmod(script.c_str(), 0700);
    // The new copy holds the hall's channel until it ends, so its report is read meanwhile.
    std::string line;
    std::string fd;
    // A thread of its own is needed, because Play does not return while the script is still
    // waiting for a reader.
    std::thread reader([&] {
        std::ifstream in(fifo);
        std::getline(in, line);
        std::getline(in, fd);
    });
    const Played p = Play(run, [&](testgame::App& app) {
        app.relaunchProgram = script;
        app.onRoomEntered = [&app](testgame::Frame& frame) {
            // Set before the connection and window are closed, so the way out already knows that a
            // restart is wanted.
            app.SetRestartOnExit();
            app.CloseConnection();
            PostMessage(frame.Handle(), WM_CLOSE, 0, 0);
        };
    });
    // The thread fills line and fd, so they may be read only after the join.
    reader.join();
    fw::HallCommandLine parsed;
    // The line handed to the new copy has to be one that the program itself can parse again.
    ASSERT_TRUE(fw::ParseHallCommandLine(line, 21211, parsed)) << line;
    EXPECT_EQ(line.front(), '"');
    EXPECT_EQ(parsed.userId, 1001);
    EXPECT_EQ(parsed.lookOn, 0);
    EXPECT_EQ(parsed.field10, 1);
    EXPECT_EQ(fd, "fd");
    EXPECT_TRUE(Has(p.events, "relaunch "));
    // To the hall the client goes on in its new copy, so no exit is reported.
    EXPECT_FALSE(run.HallLoggedNow("exit"));
}

// The relaunch's fifteen fields: the command line's, with looking on ended (9 = 0, 10 = 1) and
// the last three from the room record (+16, +292, +308), whatever the line brought.
TEST(CGameApp, ARelaunchWritesEveryFieldOfTheCommandLine)
{
    struct RelaunchApp : CGameApp {
        RelaunchApp()
            : CGameApp("ruvo", 21211, 4, 1)
        {
        }
        void LaunchSelf(const std::string& arguments) override { launched.push_back(arguments); }
        std::vector<std::string> launched;
    };
    plat_test::GuiApp();
    RelaunchApp app;
    fw::HallCommandLine line;
    ASSERT_TRUE(fw::ParseHallCommandLine(
        "\"7|10.1.2.3|3001|65537|55|1001|4|2|1|0|Table|21300|16|64|9\"", 21211, line));
    app.Room().SetCommandLine(line);
    std::vector<std::uint8_t> room = roombytes::RoomDataBytes({.seated = {{1001, 2, 1, "me"}}});
    roombytes::PutI32(room, 16, 0x40);
    roombytes::PutI32(room, 292, 0x1000000);
    roombytes::PutI32(room, 304, 111);
    roombytes::PutI32(room, 308, 222);
    app.Room().TakeRoomData(room);
    app.RelaunchSelf();
    EXPECT_EQ(app.launched,
              std::vector<std::string>{
                  "\"7|10.1.2.3|3001|65537|55|1001|4|2|0|1|Table|21300|64|16777216|222\""});
}

TEST(CGameApp, ConfirmsLeavingARunningRoundWithItsTexts)
{
    GameRun run;
    // Both start as the opposite of what is expected, so the test fails if the hook never runs.
    BOOL first = TRUE;
    BOOL second = FALSE;
    const Played p = Play(run, [&](testgame::App& app) {
        // Used in order: 2 is IDCANCEL and keeps the player in the game, 1 is IDOK and lets him
        // leave.
        app.modalAnswers = {2, 1};
        app.onRoomEntered = [&](testgame::Frame& frame) {
            first = frame.ConfirmExit();
            second = frame.ConfirmExit();
            PostMessage(frame.Handle(), WM_CLOSE, 0, 0);
        };
    });
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_TRUE(Has(p.events,
                    "modal box 33 5 游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？"));
}

TEST(CGameApp, TheSignReplyArrivesAtOnceWhileARecordForTheFrameWaits)
{
    GameRun run;
    std::string sign;
    const Played p = Play(run, [&](testgame::App& app) {
        app.onRoomEntered = [&](testgame::Frame& frame) {
            run.Hall().Command("lookon 2001");
            ASSERT_TRUE(run.HallLogged("did lookon 2001"));
            sign = app.RequestSign();
            PostMessage(frame.Handle(), WM_CLOSE, 0, 0);
        };
    });
    // A wait that ran out gives no signature: this one came while the hold still waited, how
    // busy the machine may be.
    EXPECT_EQ(sign.size(), 32u);
    // The looker-on reached the frame once the wait was over.
    EXPECT_TRUE(Has(p.events, "players insert 2001"));
}

} // namespace

namespace
{

// The coffer is the player's in a silver room whose second options word allows it (bit 24).
TEST(CGameApp, TheCofferIsOfferedToAPlayerOfASilverRoomThatAllowsIt)
{
    struct Case {
        const char* name;
        int lookOn;
        int options;
        int options2;
        bool coffer;
    };
    const Case cases[] = {
        {"silver room with the coffer bit", 0, 0x4, 0x1000000, true},
        {"a looker-on", 1, 0x4, 0x1000000, false},
        {"not a silver room", 0, 0x10, 0x1000000, false},
        {"no coffer bit", 0, 0x4, 0x80, false},
    };
    plat_test::GuiApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGameApp app("ruvo", 21211, 4, 1);
        fw::HallCommandLine line;
        ASSERT_TRUE(fw::ParseHallCommandLine("7|127.0.0.1|3001|65537|0|1001|4|2|" +
                                                 std::to_string(c.lookOn) + "|0|T|21211|0|0|0",
                                             21211, line));
        app.Room().SetCommandLine(line);
        std::vector<std::uint8_t> room =
            roombytes::RoomDataBytes({.seated = {{1001, 2, c.lookOn, "me"}}});
        roombytes::PutI32(room, 16, c.options);
        roombytes::PutI32(room, 292, c.options2);
        app.Room().TakeRoomData(room);
        EXPECT_EQ(app.CanUseCoffer(), c.coffer);
    }
}

// At the table: the running-game answer follows the table view's clock; portraits load once per
// id, a missing file giving the built-in picture; a signed address carries the user and the
// hall's signature, and only the hall's own sites get it (a signature is the user's, so a foreign
// site never sees it).
TEST(CGameApp, RunningGamePortraitsAndSignedAddressesAtTheTable)
{
    GameRun run;
    std::vector<int> running;
    std::size_t before = 0;
    std::vector<std::size_t> counts;
    std::vector<int> indices;
    QRgb cutOut = 1;
    QRgb kept = 0;
    std::string root;
    std::vector<std::string> urls;
    const Played p = Play(run, [&](testgame::App& app) {
        app.onRoomEntered = [&](testgame::Frame& frame) {
            CGameTableView* table = frame.GetTableView();
            running.push_back(app.IsGameRunning());
            table->StartSecondTimer();
            running.push_back(app.IsGameRunning());
            table->StopSecondTimer();
            running.push_back(app.IsGameRunning());

            QImage picture(32, 32, QImage::Format_RGB32);
            picture.fill(QColor(0x12, 0x34, 0x56));
            picture.setPixel(0, 0, qRgb(0x00, 0x80, 0x80)); // the mask colour 0x808000
            ASSERT_TRUE(picture.save(QString::fromStdString(fw::GetPortraitDir() + "777_0.bmp")));
            before = app.Portraits(false).size();
            for (const int id : {777, 777, 888}) {
                app.LoadPortrait(id);
                counts.push_back(app.Portraits(false).size() - before);
            }
            indices = {app.GetPortraitIndex(777), app.GetPortraitIndex(888)};
            const QImage& loaded = app.Portraits(false)[static_cast<std::size_t>(indices[0])];
            cutOut = loaded.pixel(0, 0);
            kept = loaded.pixel(16, 16);
            EXPECT_EQ(app.Portraits(true).size(), app.Portraits(false).size());

            root = app.Settings().hallWebRoot;
            urls = {app.BuildUrl(root + "pay?a=1", 0), app.BuildUrl(root + "pay?a=1", 1),
                    app.BuildUrl(root + "pay", 1), app.BuildUrl("http://elsewhere.test/x", 1)};
            PostMessage(frame.Handle(), WM_CLOSE, 0, 0);
        };
    });
    EXPECT_EQ(running, (std::vector<int>{0, 1000, 0}));
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 2}));
    EXPECT_EQ(indices, (std::vector<int>{static_cast<int>(before), static_cast<int>(before) + 1}));
    EXPECT_EQ(qAlpha(cutOut), 0);
    EXPECT_EQ(kept, qRgb(0x12, 0x34, 0x56));
    ASSERT_EQ(urls.size(), 4u);
    EXPECT_EQ(urls[0], root + "pay?a=1");
    EXPECT_EQ(urls[1].rfind(root + "pay?a=1&uid=1001&sign=", 0), 0u) << urls[1];
    EXPECT_EQ(urls[1].size(), (root + "pay?a=1&uid=1001&sign=").size() + 32);
    EXPECT_EQ(urls[2].rfind(root + "pay?uid=1001&sign=", 0), 0u) << urls[2];
    EXPECT_EQ(urls[3], "http://elsewhere.test/x");
}

// The too-little and too-much silver questions: without a coffer to turn to, a notice that ends
// the client; with one, the question with the amounts; a reply too short to hold them asks
// nothing.
TEST(CGameApp, TheSilverQuestionsNameTheAmountsOrEndTheClient)
{
    struct Case {
        const char* name;
        bool coffer;
        bool tooMuch;
        std::string expected;
    };
    const Case cases[] = {
        {"too little, no coffer", false, false, "box 10 客官您的银子不够啦，取点银子再来吧！"},
        {"too much, no coffer", false, true, "box 10 客官，您的银子也太多了，快去存起来吧！"},
        {"too little", true, false,
         "modal box 33 10 本房间最少需携带银子500两\r\n您只携带了120两\r\n仍少了380两,"
         "是否从保险箱划银？"},
        {"too much", true, true,
         "modal box 33 10 本房间最多可携带银子500两\r\n您携带了620两\r\n仍超了120两,"
         "是否将银子存入保险箱？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin::HallOptions hall;
        hall.options = c.coffer ? 0x4 : 0;
        hall.options2 = c.coffer ? 0x1000000 : 0;
        GameRun run({}, {}, hall);
        std::vector<std::uint8_t> reply(16, 0);
        roombytes::PutI32(reply, 8, c.tooMuch ? 620 : 120);
        roombytes::PutI32(reply, 12, 500);
        const Played p = Play(run, [&](testgame::App& app) {
            app.modalAnswers = {2};
            app.onRoomEntered = [&](testgame::Frame& frame) {
                const std::vector<std::uint8_t> shortReply(15, 0);
                app.AskTooLittleSilver(shortReply);
                if (c.tooMuch)
                    app.AskTooMuchSilver(reply);
                else
                    app.AskTooLittleSilver(reply);
                if (c.coffer)
                    PostMessage(frame.Handle(), WM_CLOSE, 0, 0);
            };
        });
        EXPECT_EQ(std::count_if(p.events.begin(), p.events.end(),
                                [](const std::string& e) {
                                    return e.find("box ") == 0 || e.find("modal box") == 0;
                                }),
                  1);
        EXPECT_TRUE(Has(p.events, c.expected));
    }
}

} // namespace

namespace
{

// Waits at the table, one look every few milliseconds, until `done` holds, then closes the
// frame (or does `then`); after 10 s it does so anyway and says so.
class CloseWhen : public plat::Wnd
{
public:
    CloseWhen(plat::WindowHandle frame, std::function<bool()> done, std::function<void()> then = {})
        : m_frame(frame)
        , m_done(std::move(done))
        , m_then(std::move(then))
    {
        SetTimer(1, 20);
    }
    bool timedOut = false;

protected:
    void OnTimer(UINT_PTR) override
    {
        if (!m_done() && m_guard.elapsed() < 10000)
            return;
        KillTimer(1);
        timedOut = !m_done();
        if (m_then)
            m_then();
        else
            PostMessage(m_frame, WM_CLOSE, 0, 0);
    }

private:
    plat::WindowHandle m_frame;
    std::function<bool()> m_done;
    std::function<void()> m_then;
    QElapsedTimer m_guard = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
};

// A player of the own table leaving in the hall resets the table and, 3 s later, closes the
// client while the game still runs; a quit at another table, or after the table's game is over,
// changes nothing.
TEST(CGameFrameWnd, APlayersQuitInTheHallEndsTheTablesGameOnlyForTheOwnRunningTable)
{
    struct Case {
        const char* name;
        const char* quit;
        bool gameOver;
        bool ends;
    };
    const Case cases[] = {
        {"the own table", "quit 2002 0 1", false, true},
        {"another table", "quit 2002 5 1", false, false},
        {"after the game is over", "quit 2002 0 1", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run;
        std::unique_ptr<CloseWhen> closer;
        const Played p = Play(run, [&](testgame::App& app) {
            app.onRoomEntered = [&](testgame::Frame& frame) {
                if (c.gameOver)
                    frame.SetGameRunningFlag(0);
                run.Hall().Command(c.quit);
                // The hall's records arrive in order: the looker-on comes after the quit.
                run.Hall().Command("lookon 2001");
                if (!c.ends)
                    closer = std::make_unique<CloseWhen>(
                        frame.Handle(), [&app] { return Has(app.events, "players insert 2001"); });
                else
                    closer = std::make_unique<CloseWhen>(frame.Handle(), [] { return false; });
            };
        });
        ASSERT_TRUE(closer);
        EXPECT_EQ(Has(p.events, "table reset"), c.ends);
        if (c.ends) {
            EXPECT_FALSE(closer->timedOut) << "the quit timer did not close the client";
        } else {
            EXPECT_FALSE(closer->timedOut);
        }
        EXPECT_TRUE(run.HallLoggedNow("exit kind=2"));
    }
}

// A skin command changes the skin only for an installed skin other than the one in use: the
// frame goes down, and the chosen skin becomes the current one on timer 4 with the frame back.
// The skin in use, a skin whose skin.ini went since the list was made and an id past the list
// change nothing.
TEST(CGameFrameWnd, ASkinCommandSwitchesOnlyToAnotherInstalledSkin)
{
    GameRun run;
    const std::string root = run.Dir().File("program/skins/");
    std::vector<std::string> minimised;
    std::string applied;
    bool restored = false;
    std::unique_ptr<CloseWhen> closer;
    const Played p = Play(run, [&](testgame::App& app) {
        app.onRoomEntered = [&](testgame::Frame& frame) {
            CGameSkinManager& skins = *app.GetSkinManager();
            for (const char* name : {"blue", "gone", "green"}) {
                std::filesystem::create_directories(root + name);
                std::ofstream(root + name + "/skin.ini") << "[Info]\nName=" << name << "\n";
            }
            skins.ScanSkins();
            skins.SetSkinPath(root + "blue/skin.ini");
            std::filesystem::remove(root + "gone/skin.ini");
            auto idOf = [&](const std::string& name) {
                for (const auto& [index, path] : skins.Skins())
                    if (path.find("/" + name + "/") != std::string::npos)
                        return ID_SKIN_FIRST + index;
                return 0;
            };
            for (const int id : {idOf("blue"), idOf("gone"), ID_SKIN_LAST + 1, idOf("green")}) {
                SendMessage(frame.Handle(), WM_GAME_SKINCMD, static_cast<WPARAM>(id), 0);
                minimised.push_back(frame.isMinimized() ? skins.GetChosenSkinPath() : "");
            }
            closer = std::make_unique<CloseWhen>(frame.Handle(), [&] {
                if (skins.GetSkinPath().find("/green/") == std::string::npos)
                    return false;
                applied = skins.GetSkinPath();
                restored = !frame.isMinimized();
                return true;
            });
        };
    });
    ASSERT_TRUE(closer);
    EXPECT_FALSE(closer->timedOut);
    ASSERT_EQ(minimised.size(), 4u);
    EXPECT_EQ(minimised[0], "") << "the skin in use";
    EXPECT_EQ(minimised[1], "") << "a skin without its skin.ini";
    EXPECT_EQ(minimised[2], "") << "an id past the list";
    EXPECT_NE(minimised[3].find("/green/skin.ini"), std::string::npos);
    EXPECT_NE(applied.find("/green/skin.ini"), std::string::npos);
    EXPECT_TRUE(restored);
}

// Closing in a random-seat room asks the server whether the user may go, a looker-on too; a
// refusal is shown and keeps the client, a yes closes it. A looker-on is never asked about the
// running round.
TEST(CGameFrameWnd, ClosingInARandomSeatRoomAsksTheServerFirst)
{
    struct Case {
        const char* name;
        int lookOn;
        int waitS; // the server refuses this long after the seat
        bool refused;
    };
    const Case cases[] = {
        {"a player, refused", 0, 3600, true},
        {"a player, let go", 0, 0, false},
        // The server lets a looker-on go at once.
        {"a looker-on", 1, 3600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        srv::ServerOptions server;
        server.randomSeatWaitS = c.waitS;
        standin::HallOptions hall;
        hall.options2 = 0x40;
        hall.lookOn = c.lookOn;
        if (c.lookOn)
            hall.players = {{0, 1002}};
        GameRun run(server, {}, hall);
        std::unique_ptr<CloseWhen> waiter;
        const Played p = Play(run, [&](testgame::App& app) {
            app.onRoomEntered = [&](testgame::Frame& frame) {
                PostMessage(frame.Handle(), WM_CLOSE, 0, 0);
                // A refused close leaves the client at the table: the hall's going ends it.
                waiter = std::make_unique<CloseWhen>(
                    frame.Handle(), [&app] { return Has(app.events, "modal box 0 5 "); },
                    [&run] { run.Hall().Command("close"); });
            };
        });
        ASSERT_TRUE(waiter);
        EXPECT_TRUE(Has(p.events, "room entered"));
        EXPECT_EQ(Has(p.events, "modal box 0 5 "), c.refused);
        EXPECT_FALSE(Has(p.events, "modal box 33"));
        EXPECT_EQ(run.HallLoggedNow("exit kind=2"), !c.refused);
    }
}

// The no-start time-out belongs to a random-seat room with bit 7 of its second options word:
// 120 s once the table is entered, started and stopped by the table view, and when it runs out
// the user is told and the client ends with the box. Elsewhere the time-out is 0 and the timer
// never starts.
TEST(CGameTableView, TheNoStartTimeOutRunsOnlyInARoomThatChangesTablesAndEndsTheClient)
{
    struct Case {
        const char* name;
        int options2;
        int seconds;
        bool times;
    };
    const Case cases[] = {
        {"random seats with table changes", 0xC0, 120, true},
        {"random seats alone", 0x40, 0, false},
        {"an ordinary room", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin::HallOptions hall;
        hall.options2 = c.options2;
        GameRun run({}, {}, hall);
        int seconds = -1;
        std::vector<bool> running;
        std::unique_ptr<CloseWhen> guard;
        const Played p = Play(run, [&](testgame::App& app) {
            app.onRoomEntered = [&](testgame::Frame& frame) {
                CGameTableView& table = *frame.GetTableView();
                seconds = table.NoStartSeconds();
                table.StartNoStartTimer();
                running.push_back(table.NoStartTimerId() != 0);
                table.StopNoStartTimer();
                running.push_back(table.NoStartTimerId() != 0);
                // A second's time-out, so that it runs out here.
                if (c.times)
                    table.SetNoStartSeconds(1);
                table.StartNoStartTimer();
                guard = std::make_unique<CloseWhen>(frame.Handle(), [&c] { return !c.times; });
            };
        });
        ASSERT_TRUE(guard);
        EXPECT_EQ(seconds, c.seconds);
        EXPECT_EQ(running, (std::vector<bool>{c.times, false}));
        EXPECT_FALSE(guard->timedOut) << "the time-out did not end the client";
        EXPECT_EQ(Has(p.events, "box 10 由于您长时间没有开始，系统请您离开游戏！"), c.times);
        EXPECT_TRUE(run.HallLoggedNow("exit kind=2"));
    }
}

// A link goes to the desktop's opener as one argument, signed for the hall's own site; an
// address that is not a web address is refused before anything starts.
TEST(CGameApp, OpenUrlHandsTheSignedAddressToTheDesktopsOpener)
{
    GameRun run;
    const std::string bin = run.Dir().File("bin");
    std::filesystem::create_directories(bin);
    const std::string out = run.Dir().File("opened");
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << out
                                     << ".part'\nmv '" << out << ".part' '" << out << "'\n";
    ::chmod((bin + "/xdg-open").c_str(), 0700);
    const std::string path = ::getenv("PATH") != nullptr ? ::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    std::string root;
    std::unique_ptr<CloseWhen> waiter;
    const Played p = Play(run, [&](testgame::App& app) {
        app.onRoomEntered = [&](testgame::Frame& frame) {
            root = app.Settings().hallWebRoot;
            app.OpenUrl("file:///etc/passwd", 0);
            app.OpenUrl(root + "page?a=1", 1);
            waiter = std::make_unique<CloseWhen>(frame.Handle(),
                                                 [&] { return std::filesystem::exists(out); });
        };
    });
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(waiter);
    EXPECT_FALSE(waiter->timedOut);
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u) << "one opener run with one argument";
    const std::string signedUrl = root + "page?a=1&uid=1001&sign=";
    EXPECT_EQ(lines[0].rfind(signedUrl, 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].size(), signedUrl.size() + 32);
}

} // namespace
