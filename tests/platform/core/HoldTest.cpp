#include "platform/core/Hold.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>

#include "platform/core/MessageQueue.h"
#include "platform/core/QueueCore.h"
#include "platform/core/Tick.h"
#include "platform/core/Timer.h"
#include "tests/platform/core/MessageTestUtil.h"

namespace
{

using msgtest::Recorder;
using Descriptors = std::span<const plat::WaitDescriptor>;

TEST(Hold, MessagesArrivingDuringAHeldWaitRunAfterItInOrder)
{
    plat::EnsureMessageQueue();
    Recorder window;
    plat::ReceiverHandle handle(&window);
    plat::Event reply(plat::EventReset::Manual);

    // The outside loop keeps pumping during the wait (as the user-interface loop repaints):
    // the hold must keep our messages out of it.
    int pumps = 0;
    plat::SetHoldWaiter([&](std::span<plat::Event* const> events, Descriptors, DWORD ms) {
        EXPECT_TRUE(plat::IsHeld());
        const int which = plat::WaitForAny(events, ms);
        plat::ProcessReadyMessages(nullptr); // the posts are queued by now
        ++pumps;
        return which;
    });
    std::thread server([&] {
        for (WPARAM i = 1; i <= 3; ++i)
            PostMessage(handle.Get(), WM_USER, i, 0);
        reply.Set();
    });
    plat::Event* events[] = {&reply};
    EXPECT_EQ(plat::WaitWithHold(events, INFINITE), 0);
    server.join();
    plat::SetHoldWaiter({});
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(window.Count(), 0u);
    EXPECT_FALSE(plat::IsHeld());

    pollfd p{plat::QueueWakeFd(), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 1); // the end of the hold wakes the loop
    plat::ProcessReadyMessages(nullptr);
    EXPECT_EQ(window.WParams(), (std::vector<WPARAM>{1, 2, 3}));
}

TEST(Hold, PlainWaitTimesOutAndHoldsNest)
{
    plat::Event never(plat::EventReset::Auto);
    plat::Event* events[] = {&never};
    EXPECT_EQ(plat::WaitWithHold(events, 10), plat::kWaitTimeout);
    {
        plat::HoldScope outer;
        {
            plat::HoldScope inner;
        }
        EXPECT_TRUE(plat::IsHeld());
    }
    EXPECT_FALSE(plat::IsHeld());
}

} // namespace

namespace
{

// A window that runs during holds gets its posts, its sends from other threads and its timers
// while the thread is held; another window's wait until the hold ends, and the held loop is not
// woken again for them.
TEST(Hold, OnlyWindowsThatRunDuringHoldsGetWorkWhileHeld)
{
    std::atomic<DWORD> now{1000};
    plat::SetTickSource([&] { return now.load(); });
    plat::EnsureMessageQueue();
    Recorder waitWindow, frame;
    plat::ReceiverHandle waitHandle(&waitWindow), frameHandle(&frame);
    ASSERT_TRUE(plat::SetRunsDuringHolds(waitHandle.Get(), true));
    SetTimer(waitHandle.Get(), 1, 10);
    SetTimer(frameHandle.Get(), 2, 10);
    now += 50; // both timers are due

    plat::Event reply(plat::EventReset::Manual);
    std::atomic<bool> stray{false};
    plat::SetHoldWaiter([&](std::span<plat::Event* const> events, Descriptors, DWORD) {
        std::thread hall([&] {
            for (WPARAM i = 1; i <= 20; ++i) {
                PostMessage(waitHandle.Get(), WM_USER, i, 0);
                PostMessage(frameHandle.Get(), WM_USER, i, 0);
            }
            // The sender waits for the held thread: only the window that runs during holds
            // can answer it.
            SendMessage(waitHandle.Get(), WM_USER + 1, 0, 0);
            reply.Set();
        });
        int which = plat::kWaitTimeout;
        while (which == plat::kWaitTimeout) {
            plat::ProcessReadyMessages(nullptr);
            which = plat::WaitForAny(events, 10);
        }
        hall.join();
        plat::ProcessReadyMessages(nullptr);
        // Nothing the held loop may run is left, so nothing wakes it.
        pollfd p{plat::QueueWakeFd(), POLLIN, 0};
        stray = poll(&p, 1, 0) == 1;
        return which;
    });
    plat::Event* events[] = {&reply};
    EXPECT_EQ(plat::WaitWithHold(events, 10000), 0);
    plat::SetHoldWaiter({});
    EXPECT_FALSE(stray);
    EXPECT_EQ(waitWindow.Count(), 22u) << "20 posts, the send and one timer";
    EXPECT_EQ(frame.Count(), 0u);

    plat::ProcessReadyMessages(nullptr);
    EXPECT_EQ(frame.Count(), 21u) << "after the hold: its 20 posts and its timer";
    plat::SetTickSource({});
}

// A flood of posts to an ordinary window during a hold never wakes the held loop: the one post to
// the window that runs during holds wakes it once, and what the held loop takes costs the same
// behind a long queue as behind none.
TEST(Hold, AFloodToAnOrdinaryWindowDoesNotWakeTheHeldLoop)
{
    plat::EnsureMessageQueue();
    Recorder waitWindow, frame;
    plat::ReceiverHandle waitHandle(&waitWindow), frameHandle(&frame);
    ASSERT_TRUE(plat::SetRunsDuringHolds(waitHandle.Get(), true));
    constexpr int kFlood = 20000;

    int wakes = 0;
    std::size_t seenByWait = 0;
    plat::SetHoldWaiter([&](std::span<plat::Event* const> events, Descriptors, DWORD) {
        plat::ProcessReadyMessages(nullptr); // no wake of before the hold is counted
        std::thread comm([&] {
            for (int i = 0; i < kFlood; ++i)
                PostMessage(frameHandle.Get(), WM_USER, static_cast<WPARAM>(i), 0);
            PostMessage(waitHandle.Get(), WM_USER, 0, 0);
        });
        while (waitWindow.Count() == 0) {
            pollfd p{plat::QueueWakeFd(), POLLIN, 0};
            if (poll(&p, 1, 10000) != 1)
                break; // the post to the wait window never woke it: the count below fails
            ++wakes;
            plat::ProcessReadyMessages(nullptr);
        }
        comm.join();
        seenByWait = waitWindow.Count();
        return plat::WaitForAny(events, 0);
    });
    plat::Event never(plat::EventReset::Manual);
    plat::Event* events[] = {&never};
    plat::WaitWithHold(events, 1);
    plat::SetHoldWaiter({});
    EXPECT_EQ(seenByWait, 1u);
    EXPECT_EQ(wakes, 1) << "only the wait window's post woke the held loop";
    EXPECT_EQ(frame.Count(), 0u);

    // The queue is bounded per window and message: what passes the bound fails and is not kept.
    plat::ProcessReadyMessages(nullptr);
    EXPECT_EQ(frame.Count(), plat::core::kMaxPostedPerLane);
    EXPECT_EQ(frame.WParams().back(), plat::core::kMaxPostedPerLane - 1) << "the first, in order";
}

TEST(Hold, APostPastTheBoundFailsAndOtherMessagesStillGetThrough)
{
    Recorder frame;
    plat::ReceiverHandle handle(&frame);
    for (std::size_t i = 0; i < plat::core::kMaxPostedPerLane; ++i)
        ASSERT_TRUE(PostMessage(handle.Get(), WM_USER, 0, 0));
    EXPECT_FALSE(PostMessage(handle.Get(), WM_USER, 0, 0));
    EXPECT_TRUE(PostMessage(handle.Get(), WM_CLOSE, 0, 0)) << "another message has its own bound";
    plat::ProcessReadyMessages(nullptr);
    EXPECT_EQ(frame.Count(), plat::core::kMaxPostedPerLane + 1);
    EXPECT_TRUE(PostMessage(handle.Get(), WM_USER, 0, 0)) << "room again once taken";
    plat::ProcessReadyMessages(nullptr);
}

TEST(Hold, TheMainWindowsEndAsksTheLoopToQuit)
{
    Recorder window, other;
    plat::ReceiverHandle main(&window), second(&other);
    ASSERT_TRUE(plat::SetMainWindow(main.Get()));
    EXPECT_EQ(plat::GetMainWindow(), main.Get());
    std::thread([&] {
        EXPECT_FALSE(plat::SetMainWindow(second.Get())) << "not its thread's";
    }).join();
    second.Reset();
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) << "another window's end is no quit";
    PostQuitMessage(5);
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    main.Reset();
    EXPECT_EQ(plat::GetMainWindow(), 0u);
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.wParam, 0u);
}

} // namespace
