#include "platform/core/Hold.h"

#include "platform/core/QueueCore.h"

namespace plat
{

HoldScope::HoldScope()
{
    ++core::CurrentQueue().holdCount;
}

HoldScope::~HoldScope()
{
    core::Queue& q = core::CurrentQueue();
    if (--q.holdCount == 0)
        core::RewakeIfPending(q); // what arrived meanwhile is handled now
}

bool IsHeld()
{
    return core::CurrentQueue().holdCount > 0;
}

void SetHoldWaiter(HoldWaiter waiter)
{
    core::CurrentQueue().holdWaiter = std::move(waiter);
}

int WaitWithHold(std::span<Event* const> events, DWORD ms)
{
    return WaitWithHold(events, {}, ms);
}

int WaitWithHold(std::span<Event* const> events, std::span<const WaitDescriptor> descriptors,
                 DWORD ms)
{
    HoldScope hold;
    // A copy: the waiter may replace itself while it runs.
    const HoldWaiter waiter = core::CurrentQueue().holdWaiter;
    return waiter ? waiter(events, descriptors, ms) : WaitForAny(events, descriptors, ms);
}

void PauseWithHold(DWORD ms)
{
    WaitWithHold({}, ms);
}

} // namespace plat
