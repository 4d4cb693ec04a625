/*
 * Checks when timers fall due, in what order their messages arrive and what ends them. The fixture
 * tests set timers on a recording window, move a fake clock forward and then pump the queue, so
 * due times are exact and nothing sleeps. Timers run only when messages are read, which is why a
 * test advances first and pumps afterwards. The last test leaves the clock alone and runs a real
 * message loop on its own thread.
 */
#include "platform/core/Timer.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Hold.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Tick.h"
#include "tests/platform/core/MessageTestUtil.h"

namespace
{

using msgtest::Recorder;

// Timers read the GetTickCount clock, which the fixture drives by hand.
class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The source captures this, so TearDown has to replace it before the fixture is destroyed.
        plat::SetTickSource([this] { return m_now.load(); });
        plat::EnsureMessageQueue();
    }
    void TearDown() override { plat::SetTickSource({}); }

    void Advance(DWORD ms) { m_now += ms; }
    // Timer ids the window received in one pump.
    std::vector<WPARAM> Pump()
    {
        // The recorder keeps its earlier messages, so only those past this count belong to the
        // current pump.
        const std::size_t before = m_window.Count();
        plat::ProcessReadyMessages(nullptr);
        std::vector<WPARAM> ids;
        const auto all = m_window.All();
        for (std::size_t i = before; i < all.size(); ++i) {
            EXPECT_EQ(all[i].message, UINT{WM_TIMER});
            ids.push_back(all[i].wParam);
        }
        return ids;
    }

    std::atomic<DWORD> m_now{1000};
    Recorder m_window;
    plat::ReceiverHandle m_handle{&m_window};
};

TEST_F(TimerTest, OverdueTimersComeInTheOrderTheyFellDue)
{
    // The later one is set first, so the order cannot come from the list.
    ASSERT_EQ(SetTimer(m_handle.Get(), 1, 50), 1u);
    // From a clock of 1000 this one is due at 1020 and the first at 1050; at 1100 both are
    // overdue.
    ASSERT_EQ(SetTimer(m_handle.Get(), 2, 20), 2u);
    Advance(100);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
}

TEST_F(TimerTest, DueTimerGivesOneMessageHoweverLate)
{
    ASSERT_EQ(SetTimer(m_handle.Get(), 7, 100), 7u);
    Advance(99);
    EXPECT_EQ(Pump(), std::vector<WPARAM>{});
    EXPECT_EQ(plat::TimeUntilNextTimer(), 1u);
    Advance(1000); // ten intervals late: still one message
    EXPECT_EQ(Pump(), std::vector<WPARAM>{7});
    EXPECT_EQ(Pump(), std::vector<WPARAM>{});
    Advance(100); // the interval runs from the last message
    // The late message was read at 2099, so the next one is due at 2199, which is now.
    EXPECT_EQ(Pump(), std::vector<WPARAM>{7});
}

TEST_F(TimerTest, SettingAgainRestartsAndKillingStops)
{
    SetTimer(m_handle.Get(), 1, 100);
    SetTimer(m_handle.Get(), 2, 100);
    Advance(50);
    SetTimer(m_handle.Get(), 1, 100); // now due at +150
    Advance(60);
    // The clock is at 1110: timer 2 was due at 1100, while the restart at 1050 moved timer 1 to
    // 1150.
    EXPECT_EQ(Pump(), std::vector<WPARAM>{2});
    Advance(40);
    EXPECT_EQ(Pump(), std::vector<WPARAM>{1});

    Advance(500); // both due; killing one removes it before it is read
    EXPECT_TRUE(KillTimer(m_handle.Get(), 2));
    EXPECT_FALSE(KillTimer(m_handle.Get(), 2));
    EXPECT_EQ(Pump(), std::vector<WPARAM>{1});
    KillTimer(m_handle.Get(), 1);
    EXPECT_EQ(plat::TimeUntilNextTimer(), INFINITE);
}

TEST_F(TimerTest, PostedMessagesComeFirstAndNothingFiresWhileHeld)
{
    SetTimer(m_handle.Get(), 3, 10);
    Advance(10);
    PostMessage(m_handle.Get(), WM_USER, 0, 0);
    {
        plat::HoldScope hold;
        plat::ProcessReadyMessages(nullptr);
        EXPECT_EQ(m_window.Count(), 0u);
        // The timer falls further behind during the hold, yet gives a single message once the hold
        // ends.
        Advance(100);
    }
    plat::ProcessReadyMessages(nullptr);
    const auto all = m_window.All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].message, UINT{WM_USER});
    EXPECT_EQ(all[1].message, UINT{WM_TIMER});
}

TEST_F(TimerTest, RulesForIdsAndEndedWindows)
{
    EXPECT_EQ(SetTimer(m_handle.Get(), 0, 100), 0u); // a window's timer needs an id
    const UINT_PTR first = SetTimer(0, 0, 100);
    const UINT_PTR second = SetTimer(0, 0, 100);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(SetTimer(0, first, 50), first); // names an existing thread timer: restarts it
    // Thread timers have no window, so their messages go to the receiver handed to the pump. After
    // 50 ms only the restarted timer is due; the second still has its 100 ms interval.
    Recorder threadSide;
    Advance(50);
    plat::ProcessReadyMessages(&threadSide);
    ASSERT_EQ(threadSide.Count(), 1u);
    EXPECT_EQ(threadSide.All()[0].hwnd, 0u);
    EXPECT_EQ(threadSide.All()[0].wParam, first);
    // Both must go, or the check for INFINITE at the end would find them still running.
    KillTimer(0, first);
    KillTimer(0, second);

    Recorder other;
    const plat::WindowHandle gone = plat::CreateWindowHandle(&other);
    SetTimer(gone, 1, 10);
    plat::DestroyWindowHandle(gone);
    EXPECT_EQ(SetTimer(gone, 1, 10), 0u);
    // Destroying the window also ended the timer it still had.
    EXPECT_EQ(plat::TimeUntilNextTimer(), INFINITE);
}

TEST(TimerLoop, RealClockTimerEndsALoop)
{
    msgtest::Recorder window;
    window.hook = [](const msgtest::Seen& s, LRESULT&) {
        if (s.message == WM_TIMER) {
            // Killed before quitting, so the window sees exactly one message.
            KillTimer(s.hwnd, s.wParam);
            PostQuitMessage(5);
        }
        return true;
    };
    int code = 0;
    std::thread loop([&] {
        plat::ReceiverHandle handle(&window);
        SetTimer(handle.Get(), 9, 10);
        code = plat::RunMessageLoop(nullptr);
    });
    // The join also makes it valid to read code, which the other thread wrote.
    loop.join();
    EXPECT_EQ(code, 5);
    EXPECT_EQ(window.Count(), 1u);
}

} // namespace
