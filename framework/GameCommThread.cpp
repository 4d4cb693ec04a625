/*
 * Runs a message loop on its own thread and posts what arrives there on to two windows:
 * notifications to a target window, status texts to the wait window. The owner and the loop share
 * one State. In Start the thread stores its id before it sets ready; Stop posts the quit message
 * to that id and waits for ended. The target arrives as a message too, so it applies to the
 * notifications handled after it.
 */
#include "framework/GameCommThread.h"

#include <atomic>
#include <thread>

#include "net/OxtLog.h"
#include "net/OxtSocket.h"
#include "platform/core/Event.h"
#include "platform/core/Hold.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"

// Shared with the thread, so a thread left to finish after the grace time never reaches freed
// memory.
struct CGameCommThread::State : plat::Receiver {
    plat::WindowHandle waitWindow = 0;
    std::atomic<plat::WindowHandle> target{0};
    // Written by the new thread, read and zeroed by the owner, hence atomic.
    std::atomic<DWORD> threadId{0};
    plat::Event ready{plat::EventReset::Manual};
    plat::Event ended{plat::EventReset::Manual};
    std::thread thread;

    bool HandleMessage(plat::WindowHandle, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override
    {
        result = 0;
        switch (message) {
        case WM_COMM_SETTARGET:
            target = static_cast<plat::WindowHandle>(wParam);
            return true;
        case WM_COMM_QUIT:
            PostQuitMessage(0);
            return true;
        case WM_OXT_NOTIFY: {
            // The frame owns what it is given; without a live frame the message goes here.
            const plat::WindowHandle frame = target;
            if (frame == 0)
                OxtFreeNotify(wParam, lParam);
            else
                plat::PostOwned(frame, WM_OXT_NOTIFY, wParam, lParam, OxtFreeNotify);
            return true;
        }
        case WM_COMM_STATUS:
            // The text travels on to the wait window, which frees it; PostOwned frees it when the
            // window is gone.
            plat::PostOwned(waitWindow, WM_COMM_STATUS, wParam, lParam, plat::FreeWParamText);
            return true;
        default:
            return false;
        }
    }
};

CGameCommThread::CGameCommThread(plat::WindowHandle waitWindow)
    : m_state(std::make_shared<State>())
{
    m_state->waitWindow = waitWindow;
}

CGameCommThread::~CGameCommThread()
{
    Stop();
}

bool CGameCommThread::Start()
{
    // A thread whose loop has already ended stays joinable, so another Start is refused until Stop
    // has run.
    if (m_state->thread.joinable())
        return false;
    std::shared_ptr<State> state = m_state;
    try {
        m_state->thread = std::thread([state] {
            // The queue has to exist and the id be stored before ready is set, since a message
            // posted to a thread without a queue is lost.
            plat::EnsureMessageQueue();
            state->threadId = GetCurrentThreadId();
            state->ready.Set();
            plat::RunMessageLoop(state.get());
            state->ended.Set();
        });
    } catch (const std::system_error&) {
        return false;
    }
    plat::Event* events[] = {&m_state->ready};
    return plat::WaitWithHold(events, INFINITE) == 0;
}

void CGameCommThread::Stop()
{
    if (!m_state->thread.joinable())
        return;
    PostThreadMessage(m_state->threadId, WM_COMM_QUIT, 0, 0);
    plat::Event* events[] = {&m_state->ended};
    if (plat::WaitWithHold(events, kQuitGraceMs) == 0) {
        // Only the end of the lambda is left to run here, so the join is short. One of join or
        // detach must happen: destroying a joinable std::thread terminates the program.
        m_state->thread.join();
    } else {
        OxtLogWrite("communication thread did not end within %u ms; left to finish",
                    static_cast<unsigned>(kQuitGraceMs));
        m_state->thread.detach();
    }
    m_state->threadId = 0;
}

DWORD CGameCommThread::ThreadId() const
{
    return m_state->threadId;
}

plat::WindowHandle CGameCommThread::WaitWindow() const
{
    return m_state->waitWindow;
}

bool CGameCommThread::IsRunning() const
{
    // Tells whether a thread is still held, not whether its loop is alive.
    return m_state->thread.joinable();
}
