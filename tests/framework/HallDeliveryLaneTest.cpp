/*
 * Gives CHallDelivery two records for windows on different threads while the first window's thread
 * is blocked, and expects the second to arrive regardless. Promises fix the order of events, so
 * the outcome does not hang on timing.
 */
#include <future>

#include <gtest/gtest.h>

#include "framework/HallDelivery.h"
#include "platform/core/MessageQueue.h"
#include "tests/platform/core/MessageTestUtil.h"

namespace
{

// A record for a window whose thread is busy never holds back one for another window.
TEST(CHallDelivery, ARecordForABusyWindowDoesNotHoldBackAnotherWindows)
{
    msgtest::LoopThread frameThread;
    msgtest::LoopThread waitThread;
    msgtest::Recorder frame;
    msgtest::Recorder wait;
    plat::WindowHandle frameHandle = 0;
    plat::WindowHandle waitHandle = 0;
    frameThread.Call([&] { frameHandle = plat::CreateWindowHandle(&frame); });
    waitThread.Call([&] { waitHandle = plat::CreateWindowHandle(&wait); });

    std::promise<void> release, entered;
    std::shared_future<void> released = release.get_future().share();
    // Needs a thread of its own, because Call does not return before the blocked lambda ends.
    std::thread busy([&] {
        frameThread.Call([&] {
            entered.set_value();
            released.wait();
        });
    });
    entered.get_future().wait(); // the frame's thread is busy before any record comes
    {
        fw::CHallDelivery delivery;
        auto handler = delivery.Handler();
        handler(fw::HallRecord{4, frameHandle, 65537, std::vector<std::uint8_t>(320, 1)});
        handler(fw::HallRecord{14, waitHandle, 65537, std::vector<std::uint8_t>(272, 2)});
        EXPECT_TRUE(wait.WaitForCount(1));
        EXPECT_EQ(frame.Count(), 0u);
        // Must come before the join, which would otherwise wait forever.
        release.set_value();
        EXPECT_TRUE(frame.WaitForCount(1));
        busy.join();
    }
    // Each handle is destroyed on the thread that created it, after the delivery is gone.
    frameThread.Call([&] { plat::DestroyWindowHandle(frameHandle); });
    waitThread.Call([&] { plat::DestroyWindowHandle(waitHandle); });
}

} // namespace
