#pragma once

#include <functional>
#include <span>

#include "platform/core/Event.h"
#include "platform/core/WinTypes.h"

// The hold: while a thread waits in a blocking call of ours (a synchronous request, a pause, a
// card flight), no message or timer of ours runs on it; what arrives meanwhile is handled
// afterwards, in order. On the user-interface thread the outside loop may keep repainting
// through a hold waiter, but ProcessReadyMessages does nothing while held.
namespace plat
{

// Holds the calling thread for its lifetime; nests.
class HoldScope
{
public:
    HoldScope();
    ~HoldScope();
    HoldScope(const HoldScope&) = delete;
    HoldScope& operator=(const HoldScope&) = delete;
};

bool IsHeld();

// Replaces the plain wait inside WaitWithHold on the calling thread (the user-interface thread
// keeps repainting in it). Same contract as WaitForAny with descriptors; it must take auto events
// it reports (via Event::TryAcquire). Empty to restore the plain wait.
using HoldWaiter = std::function<int(std::span<Event* const> events,
                                     std::span<const WaitDescriptor> descriptors, DWORD ms)>;
void SetHoldWaiter(HoldWaiter waiter);

// WaitForAny under a hold of the calling thread; the one helper for every blocking wait.
int WaitWithHold(std::span<Event* const> events, DWORD ms);
// The same for a wait on descriptors too (a socket's readiness): descriptor i ready gives
// events.size() + i.
int WaitWithHold(std::span<Event* const> events, std::span<const WaitDescriptor> descriptors,
                 DWORD ms);
// A deliberate pause of ms under a hold.
void PauseWithHold(DWORD ms);

} // namespace plat
