#include "platform/core/Hold.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>

#include "platform/core/MessageQueue.h"
#include "tests/platform/core/MessageTestUtil.h"

namespace
{

using msgtest::Recorder;

TEST(Hold, MessagesArrivingDuringAHeldWaitRunAfterItInOrder)
{
    plat::EnsureMessageQueue();
    Recorder window;
    plat::ReceiverHandle handle(&window);
    plat::Event reply(plat::EventReset::Manual);

    // The outside loop keeps pumping during the wait (as the user-interface loop repaints):
    // the hold must keep our messages out of it.
    int pumps = 0;
    plat::SetHoldWaiter([&](std::span<plat::Event* const> events, DWORD ms) {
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
