#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/WinTypes.h"

namespace plat
{

// A non-zero 32-bit id of a window-like receiver. It lives in one process-wide table with the
// thread that owns it; once destroyed it is never valid again, and posts to it fail.
using WindowHandle = std::uint32_t;

// What a handle delivers to. Called on the owner thread only (thread messages: on the thread that
// runs the loop, with self 0).
class Receiver
{
public:
    virtual ~Receiver() = default;
    // True when handled: result is what SendMessage returns, and a payload the message owns is
    // the handler's from now on. False: the layer frees such a payload; SendMessage returns 0.
    virtual bool HandleMessage(WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                               LRESULT& result) = 0;
};

// A window of another process reached through a channel (the hall's). Its methods run on the
// calling thread; payloads a posted message owns are freed right after Post returns, so Post
// copies what it sends.
class ForeignWindow
{
public:
    virtual ~ForeignWindow() = default;
    virtual bool Post(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // False when the peer did not answer within timeoutMs or is gone.
    virtual bool Send(UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                      LRESULT& result) = 0;
};

// Registers a receiver owned by the calling thread (whose queue is made if needed). 0 when no
// id is left. The receiver must outlive the handle.
WindowHandle CreateWindowHandle(Receiver* receiver);
// Ends a handle on its owner thread: its timers stop, its queued messages are freed, senders
// waiting on it return 0. Unknown or already destroyed handles are ignored.
void DestroyWindowHandle(WindowHandle handle);

// Claims a given value for a foreign window (the number another process gave it). False when
// the value is 0 or already taken. The window "exists" until it is unregistered.
bool RegisterForeignWindow(WindowHandle value, std::shared_ptr<ForeignWindow> window);
void UnregisterForeignWindow(WindowHandle value);

// Thread id of the handle's owner; 0 for foreign, unknown and destroyed handles.
DWORD WindowThreadId(WindowHandle handle);

// Owns one handle for a receiver, usually a member of the receiver itself.
class ReceiverHandle
{
public:
    explicit ReceiverHandle(Receiver* receiver)
        : m_handle(CreateWindowHandle(receiver))
    {
    }
    ~ReceiverHandle() { DestroyWindowHandle(m_handle); }
    ReceiverHandle(const ReceiverHandle&) = delete;
    ReceiverHandle& operator=(const ReceiverHandle&) = delete;
    WindowHandle Get() const { return m_handle; }

private:
    WindowHandle m_handle;
};

} // namespace plat

// True while the handle is registered (own or foreign).
BOOL IsWindow(plat::WindowHandle handle);
