#include "platform/core/QueueCore.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/core/Tick.h"

namespace plat::core
{
namespace
{

std::atomic<DWORD> g_lastThreadId{0};

// Ends the thread's queue when the thread ends: its windows go, what is queued is freed and
// senders waiting on it are released.
struct QueueHolder {
    std::shared_ptr<Queue> queue;

    ~QueueHolder()
    {
        if (!queue)
            return;
        Table& table = TheTable();
        {
            std::lock_guard lock(table.mutex);
            table.threads.erase(queue->threadId);
            std::erase_if(table.handles,
                          [&](const auto& item) { return item.second.owner == queue; });
        }
        Lanes posted;
        std::deque<std::shared_ptr<SentRecord>> sent;
        {
            std::lock_guard lock(queue->mutex);
            queue->alive = false;
            posted.swap(queue->posted);
            sent.swap(queue->sent);
            queue->timers.clear();
            queue->wakeCallback = nullptr;
        }
        for (const auto& [key, lane] : posted)
            for (const Posted& p : lane)
                FreePayload(p.msg);
        for (const auto& record : sent)
            Finish(*record, false, 0);
    }
};

thread_local QueueHolder t_queue;

int TimerWait(DWORD due, DWORD now)
{
    // The signed difference stays right across the 32-bit wrap while the two times are less than
    // 2^31 ms apart: due 5 with now 0xFFFFFFFB gives 10 left, while due 100 with now 130 gives
    // -30, returned as 0.
    const auto left = static_cast<std::int32_t>(due - now);
    return left < 0 ? 0 : left;
}

} // namespace

bool Filter::Matches(WindowHandle h, UINT message) const
{
    if (hwnd != 0 && h != hwnd)
        return false;
    // Zero for both ends means no range. Otherwise both ends are included, so min = max selects a
    // single message.
    if (min == 0 && max == 0)
        return true;
    return message >= min && message <= max;
}

Queue::Queue(DWORD id)
    : threadId(id)
    , wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

Queue::~Queue()
{
    // Runs when the last shared pointer goes, so a thread that still holds one can write to the
    // descriptor after the owner thread has ended.
    if (wakeFd >= 0)
        close(wakeFd);
}

bool Queue::IsDeferred(WindowHandle hwnd, UINT message) const
{
    return std::find(deferred.begin(), deferred.end(), std::pair{hwnd, message}) != deferred.end();
}

bool Queue::MayRunNow(WindowHandle hwnd) const
{
    // Work without a window (hwnd 0) waits for the end of the hold, since only listed windows are
    // let through.
    return holdCount == 0 || (hwnd != 0 && std::find(runsDuringHolds.begin(), runsDuringHolds.end(),
                                                     hwnd) != runsDuringHolds.end());
}

bool Queue::MayRun(WindowHandle hwnd, UINT message) const
{
    return MayRunNow(hwnd) && !IsDeferred(hwnd, message);
}

Lanes::iterator Queue::NextLane(const Filter& filter, std::uint64_t lastSeq)
{
    auto best = posted.end();
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        const auto [hwnd, message] = it->first;
        const std::uint64_t seq = it->second.front().seq;
        if (seq > lastSeq || !filter.Matches(hwnd, message) || !MayRun(hwnd, message))
            continue;
        if (best == posted.end() || seq < best->second.front().seq)
            best = it;
    }
    return best;
}

Deadline::Deadline(DWORD ms)
    : m_infinite(ms == INFINITE)
    , m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms))
{
}

DWORD Deadline::Remaining() const
{
    if (m_infinite)
        return INFINITE;
    // Rounding up keeps a part of a millisecond from reading as expired: 0.2 ms left gives 1, and
    // 0 comes only once the end is reached.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<DWORD>(left.count());
}

Table& TheTable()
{
    // Never destroyed: threads that outlive main may still post.
    static Table* table = new Table;
    return *table;
}

std::shared_ptr<Queue> CurrentQueueShared()
{
    // The table keeps a second reference for other threads to find; the thread's own one needs no
    // lock on later calls.
    if (!t_queue.queue) {
        auto queue = std::make_shared<Queue>(::GetCurrentThreadId());
        Table& table = TheTable();
        std::lock_guard lock(table.mutex);
        table.threads[queue->threadId] = queue;
        t_queue.queue = std::move(queue);
    }
    return t_queue.queue;
}

Queue& CurrentQueue()
{
    if (!t_queue.queue)
        CurrentQueueShared();
    return *t_queue.queue;
}

std::shared_ptr<Queue> FindThreadQueue(DWORD threadId)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto it = table.threads.find(threadId);
    return it == table.threads.end() ? nullptr : it->second;
}

std::optional<HandleEntry> FindHandle(WindowHandle hwnd)
{
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto it = table.handles.find(hwnd);
    if (hwnd == 0 || it == table.handles.end())
        return std::nullopt;
    // The entry is copied, so its owner queue stays alive for the caller even if the handle is
    // removed right after the unlock.
    return it->second;
}

void Wake(Queue& q)
{
    // The eventfd adds up what is written, so several wakes before a drain leave it readable just
    // once.
    const std::uint64_t one = 1;
    if (q.wakeFd >= 0)
        (void)!write(q.wakeFd, &one, sizeof one);
    std::function<void()> callback;
    {
        std::lock_guard lock(q.mutex);
        // Called from a copy after the unlock, the callback may itself use functions that lock
        // this queue.
        callback = q.wakeCallback;
    }
    if (callback)
        callback();
}

void DrainWake(Queue& q)
{
    std::uint64_t value;
    // A single read resets the counter whatever its value: after three wakes it yields 3 and
    // leaves 0. The descriptor is non-blocking, so draining without a wake returns at once.
    if (q.wakeFd >= 0)
        (void)!read(q.wakeFd, &value, sizeof value);
}

void RewakeIfPending(Queue& q)
{
    const DWORD now = GetTickCount();
    bool pending;
    {
        std::lock_guard lock(q.mutex);
        // While held only the work of windows that run during holds counts, so a post to any
        // other window cannot make the held loop spin.
        pending = (q.quitPending && q.holdCount == 0) ||
                  std::any_of(q.sent.begin(), q.sent.end(),
                              [&](const auto& r) { return q.MayRunNow(r->hwnd); }) ||
                  std::any_of(q.timers.begin(), q.timers.end(),
                              [&](const Timer& t) {
                                  return TimerWait(t.due, now) == 0 && q.MayRun(t.hwnd, WM_TIMER);
                              }) ||
                  q.NextLane({}) != q.posted.end();
    }
    if (pending)
        Wake(q);
}

bool PushPosted(Queue& q, const MSG& msg)
{
    bool wake;
    {
        std::lock_guard lock(q.mutex);
        std::deque<Posted>& lane = q.posted[{msg.hwnd, msg.message}];
        if (!q.alive || lane.size() >= kMaxPostedPerLane) {
            if (lane.empty())
                q.posted.erase({msg.hwnd, msg.message});
            return false;
        }
        lane.push_back({msg, ++q.lastSeq});
        // A held loop is not woken for what it may not take: the hold's end wakes it for that.
        wake = q.MayRunNow(msg.hwnd);
    }
    if (wake)
        Wake(q);
    return true;
}

void FreePayload(const MSG& msg)
{
    if (msg.freer)
        msg.freer(msg.wParam, msg.lParam);
}

void Finish(SentRecord& record, bool handled, LRESULT result)
{
    record.handled = handled;
    record.result = handled ? result : 0;
    // Stored last, so a sender that sees kDone also sees the final handled and result.
    record.state.store(SentRecord::kDone);
    if (record.sender)
        Wake(*record.sender);
}

void ProcessSent(Queue& q)
{
    // The search starts afresh on each round, because the handler runs unlocked and may add or
    // remove records or change the hold.
    for (;;) {
        std::shared_ptr<SentRecord> record;
        {
            std::lock_guard lock(q.mutex);
            // Sent messages are not deferred, but a hold keeps all but its own windows' back.
            auto it = std::find_if(q.sent.begin(), q.sent.end(),
                                   [&](const auto& r) { return q.MayRunNow(r->hwnd); });
            if (it == q.sent.end())
                return;
            record = std::move(*it);
            q.sent.erase(it);
            record->state.store(SentRecord::kRunning);
        }
        // Looked up only now, since an earlier handler may have destroyed the window. A missing or
        // foreign handle, or one of another queue, completes as not handled.
        auto entry = FindHandle(record->hwnd);
        LRESULT result = 0;
        const bool handled = entry && entry->receiver && entry->owner.get() == &q &&
                             entry->receiver->HandleMessage(record->hwnd, record->message,
                                                            record->wParam, record->lParam, result);
        Finish(*record, handled, result);
    }
}

std::optional<MSG> Take(Queue& q, const Filter& filter, bool remove, TakeLimit limit)
{
    std::lock_guard lock(q.mutex);
    if (auto lane = q.NextLane(filter, limit.lastSeq); lane != q.posted.end()) {
        const MSG msg = lane->second.front().msg;
        if (remove) {
            lane->second.pop_front();
            if (lane->second.empty())
                q.posted.erase(lane);
        }
        return msg;
    }
    if (q.quitPending && q.holdCount == 0) {
        if (remove)
            q.quitPending = false;
        return MSG{0, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), nullptr};
    }
    if (!limit.timers)
        return std::nullopt;
    const DWORD now = GetTickCount();
    Timer* best = nullptr;
    for (Timer& timer : q.timers) {
        if (TimerWait(timer.due, now) > 0 || !filter.Matches(timer.hwnd, WM_TIMER) ||
            !q.MayRun(timer.hwnd, WM_TIMER))
            continue;
        if (!best || static_cast<std::int32_t>(timer.due - best->due) < 0)
            best = &timer;
    }
    if (!best)
        return std::nullopt;
    if (remove)
        best->due = now + best->interval;
    return MSG{best->hwnd, WM_TIMER, best->id, 0, now, nullptr};
}

LRESULT Dispatch(const MSG& msg, Receiver* threadReceiver)
{
    Receiver* receiver = threadReceiver;
    if (msg.hwnd != 0) {
        auto entry = FindHandle(msg.hwnd);
        receiver = entry && entry->owner.get() == &CurrentQueue() ? entry->receiver : nullptr;
    }
    LRESULT result = 0;
    // A receiver that returns true has taken over the payload. In all other cases, such as a
    // window that is gone or owned by another thread, it is freed below.
    if (receiver && receiver->HandleMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam, result))
        return result;
    FreePayload(msg);
    return 0;
}

DWORD TimeUntilNextTimer(Queue& q)
{
    const DWORD now = GetTickCount();
    std::lock_guard lock(q.mutex);
    DWORD best = INFINITE;
    for (const Timer& timer : q.timers) {
        // Timers that may not run are left out; an overdue one would make the result 0 and keep a
        // waiting loop spinning.
        if (q.MayRun(timer.hwnd, WM_TIMER))
            best = std::min<DWORD>(best, static_cast<DWORD>(TimerWait(timer.due, now)));
    }
    return best;
}

bool WaitReadable(int fd, DWORD ms)
{
    const Deadline deadline(ms);
    for (;;) {
        const DWORD left = deadline.Remaining();
        pollfd p{fd, POLLIN, 0};
        const int timeout =
            left == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(left, 1 << 30));
        const int n = poll(&p, 1, timeout);
        if (n > 0)
            return true;
        // A signal only interrupts the poll; the next round waits for what is left of the
        // deadline, not the full time again.
        if (n == 0 || errno != EINTR)
            return false;
    }
}

} // namespace plat::core

DWORD GetCurrentThreadId()
{
    thread_local DWORD id = ++plat::core::g_lastThreadId;
    return id;
}
