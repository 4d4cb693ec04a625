#include "platform/core/MessageQueue.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/core/QueueCore.h"
#include "platform/core/Tick.h"

using plat::core::CurrentQueue;
using plat::core::Queue;

namespace
{

struct SendOutcome {
    bool handled = false;
    LRESULT result = 0;
};

bool Post(plat::WindowHandle hwnd, UINT message, WPARAM wParam, LPARAM lParam,
          plat::PayloadFreer freer)
{
    const MSG msg{hwnd, message, wParam, lParam, GetTickCount(), freer};
    bool posted = false;
    if (auto entry = plat::core::FindHandle(hwnd)) {
        if (entry->foreign) {
            posted = entry->foreign->Post(message, wParam, lParam);
            plat::core::FreePayload(msg); // the channel has copied what it sends
            return posted;
        }
        posted = plat::core::PushPosted(*entry->owner, msg);
    }
    if (!posted)
        plat::core::FreePayload(msg);
    return posted;
}

bool PostToThread(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam,
                  plat::PayloadFreer freer)
{
    const MSG msg{0, message, wParam, lParam, GetTickCount(), freer};
    auto queue = plat::core::FindThreadQueue(threadId);
    const bool posted = queue && plat::core::PushPosted(*queue, msg);
    if (!posted)
        plat::core::FreePayload(msg);
    return posted;
}

// Waits for a record sent to another thread, handling what is sent to this thread meanwhile (two
// threads sending to each other must not lock up). A record its handler has not started is
// withdrawn at the time-out.
bool AwaitSent(Queue& self, Queue& owner, plat::core::SentRecord& record, DWORD timeoutMs)
{
    using plat::core::SentRecord;
    const plat::core::Deadline deadline(timeoutMs);
    bool withdrawn = false;
    while (record.state.load() != SentRecord::kDone) {
        plat::core::DrainWake(self);
        plat::core::ProcessSent(self);
        if (record.state.load() == SentRecord::kDone)
            break;
        if (!withdrawn && deadline.Expired()) {
            std::lock_guard lock(owner.mutex);
            auto it = std::find_if(owner.sent.begin(), owner.sent.end(),
                                   [&](const auto& r) { return r.get() == &record; });
            if (it != owner.sent.end()) {
                owner.sent.erase(it);
                withdrawn = true;
                break;
            }
            withdrawn = true; // running: its handler reads our parameters, so wait for it
        }
        plat::core::WaitReadable(self.wakeFd, withdrawn ? INFINITE : deadline.Remaining());
    }
    plat::core::RewakeIfPending(self); // the drains above may have eaten a wake of a post
    return record.state.load() == SentRecord::kDone;
}

// A loop that has just run out of work often gets its next message about a round trip later (the
// answer to what it just sent, the next request of a busy peer), some tens of microseconds on a
// loaded machine: looking again for that long, giving the processor away between looks, spares
// it the sleep and the wake-up. True when something arrived meanwhile.
bool AwaitArrival(Queue& q)
{
    static const bool kSeveralCores = std::thread::hardware_concurrency() > 1;
    if (!kSeveralCores)
        return false;
    constexpr auto kSpin = std::chrono::microseconds(200);
    std::uint64_t seq;
    {
        std::lock_guard lock(q.mutex);
        seq = q.lastSeq;
    }
    const auto end = std::chrono::steady_clock::now() + kSpin;
    do {
        {
            std::lock_guard lock(q.mutex);
            if (q.lastSeq != seq || !q.sent.empty() || q.quitPending)
                return true;
        }
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

SendOutcome Send(plat::WindowHandle hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                 DWORD timeoutMs)
{
    SendOutcome outcome;
    auto entry = plat::core::FindHandle(hwnd);
    if (!entry)
        return outcome;
    if (entry->foreign) {
        outcome.handled = entry->foreign->Send(message, wParam, lParam, timeoutMs, outcome.result);
        return outcome;
    }
    auto self = plat::core::CurrentQueueShared();
    if (entry->owner == self) {
        outcome.handled =
            entry->receiver->HandleMessage(hwnd, message, wParam, lParam, outcome.result);
        if (!outcome.handled)
            outcome.result = 0;
        return outcome;
    }
    auto record = std::make_shared<plat::core::SentRecord>();
    record->hwnd = hwnd;
    record->message = message;
    record->wParam = wParam;
    record->lParam = lParam;
    record->sender = self;
    {
        std::lock_guard lock(entry->owner->mutex);
        if (!entry->owner->alive)
            return outcome;
        entry->owner->sent.push_back(record);
    }
    plat::core::Wake(*entry->owner);
    if (AwaitSent(*self, *entry->owner, *record, timeoutMs)) {
        outcome.handled = record->handled;
        outcome.result = record->result;
    }
    return outcome;
}

} // namespace

BOOL PostMessage(plat::WindowHandle hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Post(hwnd, message, wParam, lParam, nullptr) ? TRUE : FALSE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostToThread(threadId, message, wParam, lParam, nullptr) ? TRUE : FALSE;
}

LRESULT SendMessage(plat::WindowHandle hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Send(hwnd, message, wParam, lParam, INFINITE).result;
}

LRESULT SendMessageTimeout(plat::WindowHandle hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                           UINT, UINT timeoutMs, DWORD_PTR* result)
{
    const SendOutcome outcome = Send(hwnd, message, wParam, lParam, timeoutMs);
    if (result)
        *result = static_cast<DWORD_PTR>(outcome.result);
    return outcome.handled ? TRUE : FALSE;
}

BOOL GetMessage(MSG* msg, plat::WindowHandle hwnd, UINT filterMin, UINT filterMax)
{
    Queue& q = CurrentQueue();
    const plat::core::Filter filter{hwnd, filterMin, filterMax};
    for (;;) {
        plat::core::DrainWake(q);
        plat::core::ProcessSent(q);
        if (auto next = plat::core::Take(q, filter, true)) {
            *msg = *next;
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        if (!AwaitArrival(q))
            plat::core::WaitReadable(q.wakeFd, plat::core::TimeUntilNextTimer(q));
    }
}

BOOL PeekMessage(MSG* msg, plat::WindowHandle hwnd, UINT filterMin, UINT filterMax, UINT remove)
{
    Queue& q = CurrentQueue();
    plat::core::ProcessSent(q);
    auto next = plat::core::Take(q, {hwnd, filterMin, filterMax}, (remove & PM_REMOVE) != 0);
    if (!next)
        return FALSE;
    *msg = *next;
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    return plat::core::Dispatch(*msg, nullptr);
}

void PostQuitMessage(int exitCode)
{
    Queue& q = CurrentQueue();
    {
        std::lock_guard lock(q.mutex);
        q.quitPending = true;
        q.quitCode = exitCode;
    }
    plat::core::Wake(q);
}

namespace plat
{

bool PostOwned(WindowHandle hwnd, UINT message, WPARAM wParam, LPARAM lParam, PayloadFreer freer)
{
    return Post(hwnd, message, wParam, lParam, freer);
}

bool PostThreadOwned(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam, PayloadFreer freer)
{
    return PostToThread(threadId, message, wParam, lParam, freer);
}

LRESULT SendOwned(WindowHandle hwnd, UINT message, WPARAM wParam, LPARAM lParam, PayloadFreer freer)
{
    const bool foreign = [&] {
        auto entry = core::FindHandle(hwnd);
        return entry && entry->foreign;
    }();
    const SendOutcome outcome = Send(hwnd, message, wParam, lParam, INFINITE);
    if ((foreign || !outcome.handled) && freer)
        freer(wParam, lParam);
    return outcome.result;
}

void DiscardMessage(const MSG& msg)
{
    core::FreePayload(msg);
}

int RunMessageLoop(Receiver* threadReceiver)
{
    MSG msg{};
    while (::GetMessage(&msg, 0, 0, 0))
        core::Dispatch(msg, threadReceiver);
    return static_cast<int>(msg.wParam);
}

void EnsureMessageQueue()
{
    CurrentQueue();
}

int QueueWakeFd()
{
    return CurrentQueue().wakeFd;
}

void SetQueueWakeCallback(std::function<void()> wake)
{
    Queue& q = CurrentQueue();
    std::lock_guard lock(q.mutex);
    q.wakeCallback = std::move(wake);
}

PumpResult ProcessReadyMessages(Receiver* threadReceiver)
{
    Queue& q = CurrentQueue();
    PumpResult outcome;
    core::DrainWake(q);
    // While held only windows that run during holds get their work; the end of the hold wakes
    // the queue again for the rest.
    core::ProcessSent(q);
    core::TakeLimit limit;
    std::size_t timers;
    {
        std::lock_guard lock(q.mutex);
        limit.lastSeq = q.lastSeq;
        timers = q.timers.size();
    }
    // Only what was there at the call (each timer at most once): a handler that posts to itself
    // or a timer shorter than its handler cannot keep the outside loop from its own work.
    for (;;) {
        limit.timers = timers > 0;
        auto next = core::Take(q, {}, true, limit);
        if (!next)
            break;
        if (next->message == WM_QUIT) {
            outcome = {true, static_cast<int>(next->wParam)};
            break;
        }
        if (next->message == WM_TIMER && timers > 0)
            --timers;
        core::Dispatch(*next, threadReceiver);
        core::ProcessSent(q);
    }
    core::RewakeIfPending(q);
    return outcome;
}

DWORD TimeUntilNextTimer()
{
    return core::TimeUntilNextTimer(CurrentQueue());
}

DeferScope::DeferScope(WindowHandle hwnd, UINT message)
    : m_hwnd(hwnd)
    , m_message(message)
{
    CurrentQueue().deferred.emplace_back(hwnd, message);
}

DeferScope::~DeferScope()
{
    Queue& q = CurrentQueue();
    auto it = std::find(q.deferred.rbegin(), q.deferred.rend(), std::pair{m_hwnd, m_message});
    if (it != q.deferred.rend())
        q.deferred.erase(std::next(it).base());
    core::RewakeIfPending(q);
}

} // namespace plat
