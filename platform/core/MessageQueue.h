#pragma once

#include <functional>

#include "platform/core/MessageIds.h"
#include "platform/core/Payload.h"
#include "platform/core/WinTypes.h"
#include "platform/core/WindowHandle.h"

// Per-thread FIFO message queues. A thread's queue is made on its first call into this layer
// (any call below, or CreateWindowHandle) and ends with the thread, freeing what is still queued.
// Reading order: messages sent from other threads, then posted messages in FIFO order, then a
// quit request once no posted message is left, then due timers (see Timer.h).

struct MSG {
    plat::WindowHandle hwnd; // 0 for a thread message
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;               // GetTickCount when posted
    plat::PayloadFreer freer; // frees the parameters when nobody takes them; may be null
};

inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;
inline constexpr UINT SMTO_NORMAL = 0;

// Our id of the calling thread; never 0.
DWORD GetCurrentThreadId();

// FALSE when the handle is gone, the thread has no queue, or 1024 messages with this id already
// wait for the receiver (a flood is bounded); the sender then frees what the message carried (or
// posts with plat::PostOwned, which frees it).
BOOL PostMessage(plat::WindowHandle hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the receiver directly on its owner thread; from another thread it waits until the owner
// has handled it (handling messages sent to the waiting thread meanwhile). 0 when the handle is
// gone or the message is not handled.
LRESULT SendMessage(plat::WindowHandle hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// As SendMessage, giving up after timeoutMs when the owner has not started on it; a handler that
// has started is waited for, since it reads the sender's parameters. Non-zero on success, with
// the handler's result in *result (may be null).
LRESULT SendMessageTimeout(plat::WindowHandle hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                           UINT flags, UINT timeoutMs, DWORD_PTR* result);

// Waits for the next message of the calling thread matching the filter (hwnd 0: any, including
// thread messages; min = max = 0: any id). FALSE for WM_QUIT, TRUE otherwise.
BOOL GetMessage(MSG* msg, plat::WindowHandle hwnd, UINT filterMin, UINT filterMax);
// As GetMessage without waiting: FALSE when nothing matches. PM_NOREMOVE leaves it queued.
BOOL PeekMessage(MSG* msg, plat::WindowHandle hwnd, UINT filterMin, UINT filterMax, UINT remove);
// Hands a window message to its receiver; a thread message, a dead handle or an unhandled
// message has its payload freed. Returns the handler's result or 0.
LRESULT DispatchMessage(const MSG* msg);
// Asks the calling thread's loop to end with exitCode once no posted message is left.
void PostQuitMessage(int exitCode);

namespace plat
{

// Posts whose parameters own heap blocks: when the message cannot be handed to a handler, the
// freer releases them (at once when the post fails). A handler that takes it owns them.
bool PostOwned(WindowHandle hwnd, UINT message, WPARAM wParam, LPARAM lParam, PayloadFreer freer);
bool PostThreadOwned(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam,
                     PayloadFreer freer);
// SendMessage of a payload the receiver frees: freed here when it is not delivered or handled.
LRESULT SendOwned(WindowHandle hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                  PayloadFreer freer);
// Frees a message's payload; for loops that read a message and drop it.
void DiscardMessage(const MSG& msg);

// The loop of a thread without a user interface: window messages go to their receivers, thread
// messages to threadReceiver (freed when it is null or does not take them). Returns WM_QUIT's
// exit code.
int RunMessageLoop(Receiver* threadReceiver);

// For an outside event loop (the user-interface thread's) that pumps this thread's queue.
struct PumpResult {
    bool quit = false; // WM_QUIT was read
    int exitCode = 0;
};
// Makes the calling thread's queue now (a thread that wants to receive before it reads).
void EnsureMessageQueue();
// An eventfd that becomes readable whenever the calling thread's queue may have work: something
// posted or sent to it, a timer set. ProcessReadyMessages clears it. Owned by the queue.
int QueueWakeFd();
// Also called (from the posting thread) whenever the wake fd is signalled; empty to remove.
void SetQueueWakeCallback(std::function<void()> wake);
// Handles what is ready now on the calling thread: sent messages, the posted messages queued at
// the call, then due timers. While the thread is held (Hold.h), only the work of windows that run
// during holds. Stops at WM_QUIT (never read while held).
PumpResult ProcessReadyMessages(Receiver* threadReceiver);
// Milliseconds until the calling thread's next timer is due (while held: the next timer of a
// window that runs during holds): 0 when one is due, INFINITE when there is none.
DWORD TimeUntilNextTimer();

// While alive, messages with this id for this handle (0: thread messages) stay queued, in order;
// everything else goes on. A handler that must not nest (a server notification that opens a
// modal box) keeps one for its duration.
class DeferScope
{
public:
    DeferScope(WindowHandle hwnd, UINT message);
    ~DeferScope();
    DeferScope(const DeferScope&) = delete;
    DeferScope& operator=(const DeferScope&) = delete;

private:
    WindowHandle m_hwnd;
    UINT m_message;
};

} // namespace plat
