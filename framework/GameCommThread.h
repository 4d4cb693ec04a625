#pragma once

#include <memory>

#include "platform/core/WinTypes.h"
#include "platform/core/WindowHandle.h"

// The communication thread: a thread of its own with our message loop, the receiver of every
// message the game-server connection delivers. It relays them to the main frame once the frame
// is known (WM_COMM_SETTARGET) and frees them before that, and passes status texts on to the wait
// window (a window of the user-interface thread that runs during holds). Its handlers only post,
// so the loop always answers WM_COMM_QUIT.
class CGameCommThread
{
public:
    static constexpr DWORD kQuitGraceMs = 1000;

    // `waitWindow` is where status texts go (0: they are dropped).
    explicit CGameCommThread(plat::WindowHandle waitWindow);
    // Stops the thread if it still runs.
    ~CGameCommThread();
    CGameCommThread(const CGameCommThread&) = delete;
    CGameCommThread& operator=(const CGameCommThread&) = delete;

    // Starts the thread and waits until its queue exists; false when it could not start.
    bool Start();
    // Posts WM_COMM_QUIT and waits up to the grace time for the loop to end. A thread that does
    // not end in time is left to finish on its own (detached) and logged, never killed. Safe to
    // call twice.
    void Stop();

    DWORD ThreadId() const;
    plat::WindowHandle WaitWindow() const;
    bool IsRunning() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
