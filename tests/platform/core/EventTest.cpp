/*
 * Checks the event type and its multi-event wait with real threads and short or zero time-outs. A
 * zero time-out reads the state without blocking, but a successful wait on an auto event also
 * consumes its signal, so the order of the waits in each test matters.
 */
#include "platform/core/Event.h"

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using plat::Event;
using plat::EventReset;

TEST(Event, WaitForAnyWakesOnTheEventThatWasSet)
{
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        Event a(EventReset::Manual), b(EventReset::Auto), c(EventReset::Manual);
        std::array<Event*, 3> events{&a, &b, &c};
        // The set may come before or after the wait begins. Both orders must give the same index,
        // since a signal stays until a wait takes it.
        std::thread setter([&] { events[which]->Set(); });
        EXPECT_EQ(plat::WaitForAny(events, INFINITE), which);
        setter.join();
    }
}

TEST(Event, ResetModesAndTimeOuts)
{
    Event manual(EventReset::Manual), autoReset(EventReset::Auto);
    std::array<Event*, 2> both{&manual, &autoReset};
    EXPECT_EQ(plat::WaitForAny(both, 0), plat::kWaitTimeout);
    EXPECT_EQ(plat::WaitForAny(both, 20), plat::kWaitTimeout);

    autoReset.Set();
    autoReset.Set(); // signalled once, however often it is set
    EXPECT_TRUE(autoReset.Wait(0));
    EXPECT_FALSE(autoReset.Wait(0));

    manual.Set();
    autoReset.Set();
    EXPECT_EQ(plat::WaitForAny(both, 0), 0); // the lowest index first
    EXPECT_EQ(plat::WaitForAny(both, 0), 0); // a manual event stays set
    manual.Reset();
    // The two waits before returned index 0 and left the auto event alone, so its signal is still
    // there for this one.
    EXPECT_EQ(plat::WaitForAny(both, 0), 1);
    EXPECT_EQ(plat::WaitForAny(both, 0), plat::kWaitTimeout);

    Event initially(EventReset::Manual, true);
    EXPECT_TRUE(initially.Wait(0));
    std::array<Event*, 2> withNull{nullptr, &initially};
    EXPECT_EQ(plat::WaitForAny(withNull, 0), 1);
    // With no events nothing could ever end an infinite wait, so the call fails at once.
    EXPECT_EQ(plat::WaitForAny({}, INFINITE), plat::kWaitFailed);
}

TEST(Event, AutoEventReleasesOneWaiterPerSet)
{
    Event ev(EventReset::Auto);
    std::atomic<int> woke{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (ev.Wait(INFINITE)) {
                ++woke;
                woke.notify_all();
            }
        });
    for (int i = 1; i <= 4; ++i) {
        // Two sets with no wait between them count as one. Setting again before the last waiter
        // was counted could lose a wake and leave a join hanging.
        ev.Set();
        // Each set lets exactly one more through; wait on the count, not the clock.
        for (int seen = woke.load(); seen < i; seen = woke.load())
            woke.wait(seen);
    }
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woke.load(), 4);
    EXPECT_FALSE(ev.Wait(0));
}

} // namespace
