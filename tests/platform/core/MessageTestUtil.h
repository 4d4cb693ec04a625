/*
 * Helpers that let the message tests see what was delivered, on which thread, and who freed a
 * payload. A Recorder notes messages under a lock, so a test thread can read or wait for them
 * while another thread pumps. A LoopThread owns a second queue and runs functions on it, which
 * tests need for creating and destroying windows there.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"
#include "platform/core/WindowHandle.h"

namespace msgtest
{

inline constexpr UINT kCall = WM_USER + 900; // wParam: std::function<void()>*, run on the thread

struct Seen {
    plat::WindowHandle hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The thread that ran the handler, not the one that posted or sent.
    DWORD thread;
};

// Records every message it gets and handles all of them, unless a hook says otherwise.
class Recorder : public plat::Receiver
{
public:
    // Read without the lock, so it must be set while no message can be running on another thread.
    std::function<bool(const Seen&, LRESULT&)> hook;

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override
    {
        const Seen seen{self, message, wParam, lParam, GetCurrentThreadId()};
        // The hook runs outside the lock, so it may send messages or read this recorder. The
        // message is noted only after the hook returns, so messages handled inside it are listed
        // first.
        const bool handled = hook ? hook(seen, result) : true;
        {
            std::lock_guard lock(m_mutex);
            m_seen.push_back(seen);
        }
        m_changed.notify_all();
        return handled;
    }

    std::vector<Seen> All() const
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    std::vector<WPARAM> WParams() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<WPARAM> values;
        for (const Seen& s : m_seen)
            values.push_back(s.wParam);
        return values;
    }
    std::size_t Count() const
    {
        std::lock_guard lock(m_mutex);
        return m_seen.size();
    }
    // Waits (on a condition, with a generous limit) until count messages were recorded.
    bool WaitForCount(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return m_seen.size() >= count; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Seen> m_seen;
};

// A payload that counts the live copies, to prove who frees what.
struct Tracked {
    static inline std::atomic<int> live{0};
    Tracked() { ++live; }
    ~Tracked() { --live; }
};

// A thread running our message loop; Call runs a function on it and waits.
class LoopThread : private plat::Receiver
{
public:
    // Returns only when the thread has its queue and its id is known, so a post right after
    // construction finds a queue.
    LoopThread()
    {
        std::promise<DWORD> ready;
        m_thread = std::thread([&] {
            plat::EnsureMessageQueue();
            ready.set_value(GetCurrentThreadId());
            m_exitCode = plat::RunMessageLoop(this);
        });
        m_id = ready.get_future().get();
    }
    ~LoopThread() { Stop(); }

    DWORD Id() const { return m_id; }
    // The task and the promise live on this stack and are passed by address, which holds because
    // the call waits for the end. Calling it from the loop thread itself would wait forever.
    void Call(std::function<void()> work)
    {
        std::promise<void> done;
        std::function<void()> task = [&] {
            work();
            done.set_value();
        };
        PostThreadMessage(m_id, kCall, plat::ToWParam(&task), 0);
        done.get_future().wait();
    }
    // May be called more than once: the second call finds nothing to join and gives the same exit
    // code. The code is read after the join, when the thread no longer writes it.
    int Stop()
    {
        if (m_thread.joinable()) {
            PostThreadMessage(m_id, WM_QUIT, 0, 0);
            m_thread.join();
        }
        return m_exitCode;
    }

private:
    // Gets the messages posted to the thread rather than to a window, and runs the function in
    // place on the loop thread.
    bool HandleMessage(plat::WindowHandle, UINT message, WPARAM wParam, LPARAM, LRESULT&) override
    {
        if (message != kCall)
            return false;
        (*plat::FromParam<std::function<void()>>(wParam))();
        return true;
    }

    std::thread m_thread;
    DWORD m_id = 0;
    int m_exitCode = 0;
};

} // namespace msgtest
