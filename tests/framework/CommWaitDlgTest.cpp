#include "framework/CommWaitDlg.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include "framework/GameCommThread.h"
#include "framework/GameConnection.h"
#include "framework/WaitBar.h"
#include "platform/core/Event.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"
#include "platform/gui/UiPump.h"
#include "tests/net/OxtTestPeer.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/gui/GuiTestApp.h"

namespace
{

// Counts what reaches an ordinary window of ours: its timer and a posted message.
class Sentinel : public plat::Wnd
{
public:
    int seen = 0;
    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override
    {
        if (message == WM_USER + 7)
            ++seen;
        // Everything goes on to the base class, so timer messages still arrive at OnTimer.
        return plat::Wnd::HandleMessage(self, message, wParam, lParam, result);
    }

protected:
    void OnTimer(UINT_PTR) override { ++seen; }
};

// Takes pictures of the wait window while the user-interface thread waits: it runs during holds.
class Camera : public plat::Wnd
{
public:
    // Holds copies, so later changes to the window do not alter an earlier shot.
    struct Shot {
        bool visible;
        std::string text;
        std::vector<COLORREF> bands;
        QImage picture;
    };
    explicit Camera(CCommWaitDlg& wait)
        : m_wait(wait)
    {
        // Without this the camera's timer would be held back like the sentinel's, and no shot
        // would be taken during the wait.
        SetRunsDuringHolds(true);
    }
    std::vector<Shot> shots;
    // Must be set before the timer starts, because OnTimer uses it without a check.
    const Sentinel* sentinel = nullptr;
    int sentinelSeenDuringShots = 0;

protected:
    void OnTimer(UINT_PTR) override
    {
        shots.push_back(Shot{m_wait.isVisible(), m_wait.Text(), Bands(), m_wait.grab().toImage()});
        // Keeps the highest count seen at any shot.
        sentinelSeenDuringShots = std::max(sentinelSeenDuringShots, sentinel->seen);
    }

private:
    std::vector<COLORREF> Bands() const
    {
        std::vector<COLORREF> bands;
        for (int i = 0; i < fw::WaitBarBands::kBands; ++i)
            bands.push_back(m_wait.Bar().Bands().Band(i));
        return bands;
    }

    // Only a reference, so the wait window has to outlive the camera.
    CCommWaitDlg& m_wait;
};

TEST(CCommWaitDlg, StaysLiveWhileTheUserInterfaceThreadWaitsForASlowReply)
{
    // Qt needs its application object before the first widget is made.
    plat_test::GuiApp();
    plat::UiPump pump;
    CCommWaitDlg wait("");
    CGameCommThread comm(wait.Handle());
    // Started before the connection, which is given this thread's id for its notices.
    ASSERT_TRUE(comm.Start());

    // The server answers after 1.5 s.
    oxttest::Listener listener;
    // Nothing ever sets this event, so waiting on it is a plain delay of 1500 ms.
    plat::Event never{plat::EventReset::Manual};
    oxttest::ServingPeer server(listener, [&](COxtSocket& s, const oxttest::Notify& n) {
        never.Wait(1500);
        // The reply carries the request's own message id, by which the waiting request recognises
        // it.
        s.Reply(static_cast<std::int32_t>(n.info.messageId), oxttest::MakeMessage(10, {}));
    });
    CGameConnection connection;
    plat::Key128 key{};
    std::copy(oxttest::kKey.begin(), oxttest::kKey.end(), key.begin());
    ASSERT_TRUE(connection.Init(key));
    connection.SetNotifyThread(comm.ThreadId());
    int why = 0;
    ASSERT_TRUE(connection.Connect("", "127.0.0.1", listener.Port(), why));

    Sentinel sentinel;
    // At 50 ms this would fire about thirty times during the wait if it were not held back.
    sentinel.SetTimer(1, 50);
    PostMessage(sentinel.Handle(), WM_USER + 7, 0, 0);
    Camera camera(wait);
    camera.sentinel = &sentinel;
    // At 400 ms about three shots fit into the 1.5 s; the checks below need at least two.
    camera.SetTimer(1, 400);
    // The text is an owned payload, and the function that frees it is passed along with the
    // message.
    plat::PostThreadOwned(comm.ThreadId(), WM_COMM_STATUS,
                          plat::ToWParam(plat::NewTextPayload("正在等待服务器......")), 0,
                          plat::FreeWParamText);

    std::string text;
    GameReply reply;
    // Blocks this thread until the late reply comes, so the shots are taken inside this call.
    ASSERT_TRUE(connection.Request(text, 201140, {}, reply, 1));
    EXPECT_EQ(reply.code, 10);
    // Stopped before the references below are taken, since another shot could move the vector's
    // contents.
    camera.KillTimer(1);

    ASSERT_GE(camera.shots.size(), 2u);
    const Camera::Shot& first = camera.shots.front();
    const Camera::Shot& last = camera.shots.back();
    EXPECT_TRUE(first.visible);
    EXPECT_TRUE(last.visible);
    EXPECT_EQ(last.text, "正在等待服务器......");
    bool rotated = false;
    bool repainted = false;
    for (const Camera::Shot& shot : camera.shots) {
        // One shot that differs from the first is enough. The band colours show that the bar
        // advanced, and the picture shows that this was also painted.
        rotated = rotated || shot.bands != first.bands;
        repainted = repainted || shot.picture != first.picture;
    }
    EXPECT_TRUE(rotated);
    EXPECT_TRUE(repainted);
    first.picture.save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/wait-window.png"));
    EXPECT_EQ(camera.sentinelSeenDuringShots, 0);
    // The request has returned, but nothing has been pumped yet, so the count is still zero.
    EXPECT_EQ(sentinel.seen, 0);

    // After the wait, what was held back runs.
    pump.PumpNow();
    EXPECT_GT(sentinel.seen, 0);
    // The connection goes first, because its notices are sent to the comm thread.
    connection.Close();
    comm.Stop();
}

// While the game server has not taken the connection yet, the user-interface thread waits in a
// hold too, so the wait window shows the connect's status. The server's queue is full until the
// window has been seen twice; then the server goes and the connect fails.
TEST(CCommWaitDlg, ShowsTheStatusWhileAConnectIsPending)
{
    plat_test::GuiApp();
    plat::UiPump pump;
    CCommWaitDlg wait("");
    CGameCommThread comm(wait.Handle());
    ASSERT_TRUE(comm.Start());
    oxttest::Listener full(0);
    const std::vector<int> fillers = oxttest::FillBacklog(full.Port());

    struct Watcher : plat::Wnd {
        CCommWaitDlg* wait = nullptr;
        int listener = -1;
        std::vector<std::pair<bool, std::string>> seen;
        void OnTimer(UINT_PTR) override
        {
            seen.emplace_back(wait->isVisible(), wait->Text());
            if (seen.size() == 2)
                ::shutdown(listener, SHUT_RDWR);
        }
    } watcher;
    watcher.wait = &wait;
    watcher.listener = full.Fd();
    watcher.SetRunsDuringHolds(true);
    watcher.SetTimer(1, 100);
    plat::PostThreadOwned(comm.ThreadId(), WM_COMM_STATUS,
                          plat::ToWParam(plat::NewTextPayload("正在连接游戏服务器......")), 0,
                          plat::FreeWParamText);

    CGameConnection connection;
    plat::Key128 key{};
    ASSERT_TRUE(connection.Init(key));
    connection.SetNotifyThread(comm.ThreadId());
    int why = 0;
    EXPECT_FALSE(connection.Connect("", "127.0.0.1", full.Port(), why));
    watcher.KillTimer(1);
    ASSERT_GE(watcher.seen.size(), 2u) << "the connect ended before the window was seen";
    for (const auto& [visible, text] : watcher.seen) {
        EXPECT_TRUE(visible);
        EXPECT_EQ(text, "正在连接游戏服务器......");
    }
    for (int fd : fillers)
        ::close(fd);
    comm.Stop();
}

// A text with seconds hides the window when they are over, and a text without seconds shown
// meanwhile goes with it; an empty status hides it at once.
TEST(CCommWaitDlg, TheHideTimerTakesTheLaterTextWithIt)
{
    plat_test::GuiApp();
    plat::UiPump pump;
    CCommWaitDlg wait("");
    wait.ShowText("正在连接游戏服务器......", 1);
    wait.ShowText("正在进入游戏......", 0);
    ASSERT_TRUE(wait.isVisible());
    QElapsedTimer guard;
    guard.start();
    while (wait.isVisible() && guard.elapsed() < 10000) {
        pump.PumpNow();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_FALSE(wait.isVisible());
    EXPECT_EQ(wait.Text(), "正在进入游戏......");
    // Once it fired the timer is gone: a text without seconds stays, even past a late message
    // of the old timer.
    wait.ShowText("正在等待服务器......", 0);
    SendMessage(wait.Handle(), WM_TIMER, CCommWaitDlg::kHideTimer, 0);
    EXPECT_TRUE(wait.isVisible());
    wait.Hide();
    EXPECT_FALSE(wait.isVisible());
}

// The skin gives the background picture and the bar's colours; what it lacks keeps the plain
// background and the default colours.
TEST(CCommWaitDlg, TheSkinGivesTheBackgroundAndTheBarColours)
{
    plat_test::GuiApp();
    TempDir dir;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.File("wait.bmp")), "BMP"));
    dir.Write("full.ini", "[BitmapResource]\nCommDlgBK=wait.bmp\n[CommColors]\nWaitBarfg=1 2 3\n"
                          "WaitBarbg=200 150 100\n");
    dir.Write("plain.ini", "[BitmapResource]\nCommDlgBK=missing.bmp\n");
    struct Case {
        const char* name;
        std::string ini;
        bool background;
        COLORREF foreground;
        COLORREF barBackground;
    };
    const Case cases[] = {
        {"a whole skin", dir.File("full.ini"), true, 0x030201, 0x6496C8},
        {"a missing picture and no colours", dir.File("plain.ini"), false,
         CCommWaitDlg::kDefaultBarForeground, CCommWaitDlg::kDefaultBarBackground},
        {"no skin.ini", dir.File("none.ini"), false, CCommWaitDlg::kDefaultBarForeground,
         CCommWaitDlg::kDefaultBarBackground},
        {"no skin", "", false, CCommWaitDlg::kDefaultBarForeground,
         CCommWaitDlg::kDefaultBarBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCommWaitDlg wait(c.ini);
        EXPECT_EQ(wait.HasBackground(), c.background);
        EXPECT_EQ(wait.Bar().Bands().Foreground(), c.foreground);
        EXPECT_EQ(wait.Bar().Bands().Background(), c.barBackground);
        // A skin change reads the new one.
        wait.OnSkinPath(dir.File("full.ini"));
        EXPECT_TRUE(wait.HasBackground());
        EXPECT_EQ(wait.Bar().Bands().Foreground(), 0x030201u);
    }
}

} // namespace
