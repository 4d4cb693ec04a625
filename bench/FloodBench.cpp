// How long a window's own message waits while another thread floods the window's queue as fast as
// it can: it waits behind one lane of the flood at most, so the time is that lane's handling, not
// the flood's length. Argument: microseconds of work per flood message (a chat line costs some).
// The goal: well within the frame's look for the hall, once a second, at a chat line's cost.
#include <atomic>
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

#include "platform/core/MessageQueue.h"
#include "platform/core/QueueCore.h"
#include "platform/core/WindowHandle.h"

namespace
{

class Frame : public plat::Receiver
{
public:
    std::chrono::microseconds work{0};
    bool answered = false;
    std::uint64_t floodTaken = 0;

    bool HandleMessage(plat::WindowHandle, UINT message, WPARAM, LPARAM, LRESULT& result) override
    {
        result = 0;
        if (message == kProbe) {
            answered = true;
            return true;
        }
        ++floodTaken;
        const auto end = std::chrono::steady_clock::now() + work;
        while (std::chrono::steady_clock::now() < end) {
        }
        return true;
    }
    static constexpr UINT kProbe = WM_USER + 1;
};

void BM_AnswerBehindAFlood(benchmark::State& state)
{
    plat::EnsureMessageQueue();
    Frame frame;
    frame.work = std::chrono::microseconds(state.range(0));
    plat::ReceiverHandle handle(&frame);
    std::atomic<bool> stop{false};
    std::thread flooder([&] {
        while (!stop)
            PostMessage(handle.Get(), WM_USER, 0, 0);
    });
    while (frame.floodTaken == 0) // the flood has begun
        plat::ProcessReadyMessages(nullptr);
    std::uint64_t taken = 0;
    for (auto _ : state) {
        frame.answered = false;
        const std::uint64_t before = frame.floodTaken;
        PostMessage(handle.Get(), Frame::kProbe, 0, 0);
        while (!frame.answered)
            plat::ProcessReadyMessages(nullptr);
        taken += frame.floodTaken - before;
    }
    stop = true;
    flooder.join();
    plat::ProcessReadyMessages(nullptr);
    state.counters["flood_per_answer"] =
        benchmark::Counter(static_cast<double>(taken), benchmark::Counter::kAvgIterations);
    state.counters["lane"] = static_cast<double>(plat::core::kMaxPostedPerLane);
}
BENCHMARK(BM_AnswerBehindAFlood)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
