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
// waiting on it return 0; the end of the thread's main window asks its loop to quit. Unknown or
// already destroyed handles are ignored.
void DestroyWindowHandle(WindowHandle handle);

// Marks a window of the calling thread so that its posted and sent messages and its timers are
// still handled while the thread is held (the wait window and its bar); nothing else runs then.
// False when the handle is not the calling thread's.
bool SetRunsDuringHolds(WindowHandle handle, bool runs);

// The thread's main window: when it is destroyed, the thread's loop is asked to quit (exit code 0).
// 0 clears it. False when the handle is not the calling thread's.
bool SetMainWindow(WindowHandle handle);
WindowHandle GetMainWindow();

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
    ~ReceiverHandle() { Reset(); }
    ReceiverHandle(const ReceiverHandle&) = delete;
    ReceiverHandle& operator=(const ReceiverHandle&) = delete;
    // The handle's value, which stays the same after Reset (and is then no longer valid).
    WindowHandle Get() const { return m_handle; }
    // Ends the handle before the owner goes.
    void Reset()
    {
        if (!m_ended)
            DestroyWindowHandle(m_handle);
        m_ended = true;
    }
    bool Ended() const { return m_ended; }

private:
    WindowHandle m_handle;
    bool m_ended = false;
};

} // namespace plat

// True while the handle is registered (own or foreign).
BOOL IsWindow(plat::WindowHandle handle);
