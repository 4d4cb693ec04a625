// What one pass of the held loop costs while the queue holds posts for windows that wait out the
// hold: the wait window's post is taken, the rest stays. The goal is the same cost behind a full
// queue as behind an empty one (it once grew with the queue: 268 ms of processor time a 300 ms
// hold under a flood).
#include <benchmark/benchmark.h>

#include "platform/core/Hold.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/QueueCore.h"
#include "platform/core/WindowHandle.h"

namespace
{

class Sink : public plat::Receiver
{
public:
    bool HandleMessage(plat::WindowHandle, UINT, WPARAM, LPARAM, LRESULT& result) override
    {
        result = 0;
        return true;
    }
};

void BM_HeldPassBehindAFlood(benchmark::State& state)
{
    plat::EnsureMessageQueue();
    Sink waitWindow, frame;
    plat::ReceiverHandle waitHandle(&waitWindow), frameHandle(&frame);
    plat::SetRunsDuringHolds(waitHandle.Get(), true);
    const auto waiting = static_cast<UINT>(state.range(0));
    // Spread over a few message ids, as a frame's notifications and its own posts are.
    for (UINT i = 0; i < waiting; ++i)
        PostMessage(frameHandle.Get(), WM_USER + i % 4, 0, 0);
    {
        plat::HoldScope hold;
        for (auto _ : state) {
            PostMessage(waitHandle.Get(), WM_USER, 0, 0);
            plat::ProcessReadyMessages(nullptr);
        }
    }
    plat::ProcessReadyMessages(nullptr);
    state.counters["waiting"] = static_cast<double>(waiting);
}
BENCHMARK(BM_HeldPassBehindAFlood)->Arg(0)->Arg(64)->Arg(4 * plat::core::kMaxPostedPerLane);

} // namespace
