/*
 * Checks how a window ends: who is told, when the object is freed, and what its handle is worth
 * afterwards. LoggingWnd writes its destruction into a log owned by the test, and the fixture
 * supplies the UiPump that carries posted messages into Qt's loop. Windows that delete themselves
 * are watched through a QPointer, and their handles are copied beforehand, since the pointers
 * cannot be used once they are freed. The last test makes window calls from a second thread.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>

#include "GuiTestApp.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Timer.h"
#include "platform/gui/UiPump.h"
#include "platform/gui/WindowCalls.h"
#include "platform/gui/Wnd.h"

namespace
{

using plat_test::SpinUntil;

// A message of the test's own, above WM_USER to stay clear of the system's numbers.
constexpr UINT kEndYourself = WM_USER + 30;

// Logs its WM_DESTROY; a posted kEndYourself destroys it from its own handler.
class LoggingWnd : public plat::Wnd
{
public:
    LoggingWnd(std::vector<std::string>& log, std::string name, QWidget* parent = nullptr)
        : Wnd(parent)
        , m_log(log)
        , m_name(std::move(name))
    {
    }

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM w, LPARAM l,
                       LRESULT& result) override
    {
        if (message == kEndYourself) {
            EXPECT_TRUE(DestroyWindow());
            EXPECT_FALSE(DestroyWindow()) << "once";
            // The object outlives its handler: the handler may still look at it.
            m_log.push_back(m_name + (IsDestroyed() ? " ended" : " alive"));
            EXPECT_EQ(0u, SetTimer(2, 10)) << "a destroyed window has no timers";
            result = 0;
            return true;
        }
        return Wnd::HandleMessage(self, message, w, l, result);
    }

protected:
    void OnDestroy() override { m_log.push_back(m_name + " WM_DESTROY"); }

private:
    // Belongs to the test and must outlive the window, which still writes to it while being
    // destroyed.
    std::vector<std::string>& m_log;
    std::string m_name;
};

class WindowLifeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plat_test::GuiApp();
        // Made after the application object, whose event loop it works with.
        m_pump = std::make_unique<plat::UiPump>();
    }
    std::unique_ptr<plat::UiPump> m_pump;
};

} // namespace

TEST_F(WindowLifeTest, DestroyFromTheWindowsOwnHandlerEndsItAndItsChildren)
{
    std::vector<std::string> log;
    auto* frame = new LoggingWnd(log, "frame");
    auto* view = new LoggingWnd(log, "view", frame);
    frame->SetDeleteOnDestroy(true);
    frame->show();
    const plat::WindowHandle h = frame->Handle(), child = view->Handle();
    // Left running on purpose: KillTimer must find nothing later, as destruction already removed
    // it.
    frame->SetTimer(1, 10);
    QPointer<QWidget> alive(frame);

    ASSERT_TRUE(PostMessage(h, kEndYourself, 0, 0));
    // The window is freed after its handler has returned, so the loop must turn until the QPointer
    // is null.
    ASSERT_TRUE(SpinUntil([&] { return alive.isNull(); })) << "freed back in the loop";
    // Parent before child, and both before "frame ended": DestroyWindow tells the whole tree
    // before it returns to the handler.
    EXPECT_EQ((std::vector<std::string>{"frame WM_DESTROY", "view WM_DESTROY", "frame ended"}),
              log);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    EXPECT_FALSE(KillTimer(h, 1));
    EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(WindowLifeTest, WmCloseDestroysAndTheMainWindowsEndEndsTheLoop)
{
    std::vector<std::string> log;
    auto* frame = new LoggingWnd(log, "frame");
    frame->SetDeleteOnDestroy(true);
    frame->show();
    ASSERT_TRUE(plat::SetMainWindow(frame->Handle()));
    QPointer<QWidget> alive(frame);
    PostMessage(frame->Handle(), WM_CLOSE, 0, 0);
    QTimer::singleShot(10000, [] { PostQuitMessage(99); }); // a broken rule fails, not hangs
    // The result tells the two ways out apart: 0 comes from the main window's end, 99 from the
    // fallback timer.
    EXPECT_EQ(0, m_pump->Run());
    EXPECT_EQ((std::vector<std::string>{"frame WM_DESTROY"}), log);
    // Run may return before the frame is freed, so the loop is turned further.
    EXPECT_TRUE(SpinUntil([&] { return alive.isNull(); }));
}

TEST_F(WindowLifeTest, WindowCallsFromAnotherThreadAreRefused)
{
    plat::Wnd w;
    w.show();
    const plat::WindowHandle h = w.Handle();
    std::thread other([h] {
        EXPECT_FALSE(IsWindowVisible(h));
        EXPECT_FALSE(ShowWindow(h, SW_HIDE));
        EXPECT_FALSE(MoveWindow(h, 0, 0, 5, 5, TRUE));
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_EQ(nullptr, plat::Wnd::FromHandle(h));
    });
    // The checks below need the other thread to be finished; they show that its hide, move and
    // destroy calls had no effect and that the same handle works here.
    other.join();
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(&w, plat::Wnd::FromHandle(h));
}
