#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Hold.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/WindowHandle.h"

// Internal to the message layer: the per-thread queue and the process-wide table of handles
// and threads. Lock order: the table's mutex before a queue's, never the other way round, and
// no lock is held while a receiver runs.
namespace plat::core
{

struct Queue;

// A message sent from another thread, waiting for (or in) its handler.
struct SentRecord {
    enum State { kQueued, kRunning, kDone };
    WindowHandle hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::shared_ptr<Queue> sender; // woken when the record is done
    std::atomic<int> state{kQueued};
    bool handled = false; // written before state becomes kDone
    LRESULT result = 0;
};

struct Timer {
    WindowHandle hwnd;
    UINT_PTR id;
    UINT interval;
    DWORD due; // GetTickCount value
};

struct Posted {
    MSG msg;
    std::uint64_t seq; // order of arrival
};

// Posted messages wait in lanes, one per receiver and message id, each in order of arrival; the
// queue's order is the arrival order across lanes. A lane is held or deferred as a whole, so a
// read skips what may not run now at the cost of a lane, not of each message in it, and a flood
// into one lane is bounded without crowding out the receiver's other messages.
using LaneKey = std::pair<WindowHandle, UINT>; // window 0: the thread's own messages
using Lanes = std::map<LaneKey, std::deque<Posted>>;
// Posts beyond this many waiting in one lane fail (the sender frees what they carry).
inline constexpr std::size_t kMaxPostedPerLane = 1024;

// What one read may take: posted messages up to a sequence number, and timers or not.
struct TakeLimit {
    std::uint64_t lastSeq = UINT64_MAX;
    bool timers = true;
};

struct Filter {
    WindowHandle hwnd = 0; // 0: any
    UINT min = 0;
    UINT max = 0; // min = max = 0: any

    bool Matches(WindowHandle h, UINT message) const;
};

struct Queue {
    explicit Queue(DWORD id);
    ~Queue();
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    const DWORD threadId;
    int wakeFd = -1;

    // Guarded by mutex.
    std::mutex mutex;
    bool alive = true;
    Lanes posted; // no empty lane
    std::uint64_t lastSeq = 0;
    std::deque<std::shared_ptr<SentRecord>> sent;
    std::vector<Timer> timers;
    bool quitPending = false;
    int quitCode = 0;
    UINT_PTR lastThreadTimerId = 0;
    std::function<void()> wakeCallback;
    std::vector<WindowHandle> runsDuringHolds; // windows whose work goes on while held
    WindowHandle mainWindow = 0;               // its end asks the thread's loop to quit

    // Changed by the owner thread only; posters read it under mutex, to leave a held loop asleep
    // for work it may not take.
    std::atomic<int> holdCount{0};
    std::vector<std::pair<WindowHandle, UINT>> deferred;
    HoldWaiter holdWaiter;

    bool IsDeferred(WindowHandle hwnd, UINT message) const;
    // Whether work for hwnd may be handed out now: while the thread is held, only a window's
    // that runs during holds. A posted message or timer must also not be deferred. Called by the
    // owner with mutex held.
    bool MayRunNow(WindowHandle hwnd) const;
    bool MayRun(WindowHandle hwnd, UINT message) const;
    // The lane whose front arrived first among those that may run now, match the filter and hold
    // a message up to lastSeq; posted.end() when none. Called by the owner with mutex held.
    Lanes::iterator NextLane(const Filter& filter, std::uint64_t lastSeq = UINT64_MAX);
};

struct HandleEntry {
    Receiver* receiver = nullptr;
    std::shared_ptr<Queue> owner;           // own windows
    std::shared_ptr<ForeignWindow> foreign; // windows of another process
};

struct Table {
    std::mutex mutex;
    std::unordered_map<WindowHandle, HandleEntry> handles;
    std::unordered_map<DWORD, std::shared_ptr<Queue>> threads;
    WindowHandle lastHandle = 0;
};

Table& TheTable();
// The calling thread's queue, made on first use.
Queue& CurrentQueue();
std::shared_ptr<Queue> CurrentQueueShared();
std::shared_ptr<Queue> FindThreadQueue(DWORD threadId);
std::optional<HandleEntry> FindHandle(WindowHandle hwnd);

// Signals the wake fd and calls the wake callback (outside the queue lock).
void Wake(Queue& q);
// Wakes the queue again when ready work is left, after its fd was drained.
void RewakeIfPending(Queue& q);
void DrainWake(Queue& q);

// Appends a posted message; false when the queue has ended.
bool PushPosted(Queue& q, const MSG& msg);
// Handles every message other threads have sent to this (the owner's) queue.
void ProcessSent(Queue& q);
// The next message by the reading order (posted, quit, due timer), skipping deferred ones.
std::optional<MSG> Take(Queue& q, const Filter& filter, bool remove, TakeLimit limit = {});
// Hands a message read from the calling thread's queue to its handler, freeing what nobody took.
LRESULT Dispatch(const MSG& msg, Receiver* threadReceiver);
// Completes a sent record (result 0 unless handled) and wakes its sender.
void Finish(SentRecord& record, bool handled, LRESULT result);
void FreePayload(const MSG& msg);
DWORD TimeUntilNextTimer(Queue& q);

// A time limit on the steady clock (waits use real time, timers the GetTickCount clock).
class Deadline
{
public:
    explicit Deadline(DWORD ms);
    // Milliseconds left, INFINITE when there is no limit.
    DWORD Remaining() const;
    bool Expired() const { return Remaining() == 0; }

private:
    bool m_infinite;
    std::chrono::steady_clock::time_point m_end;
};

// Waits up to ms (INFINITE: no limit) for fd to become readable; false on time-out.
bool WaitReadable(int fd, DWORD ms);

} // namespace plat::core
