#pragma once

#include <memory>

#include "platform/core/WindowHandle.h"

namespace plat
{

// Call before the QApplication exists: Qt's own high-DPI scaling goes off, so the system's
// DpiScaleX/DpiScaleY are the only scaling and nothing scales twice.
void PrepareQtEnvironment();

// Pumps the user-interface thread's message queue from Qt's event loop, for as long as it lives
// (one per process, made on the UI thread after the QApplication). Posted messages and timers of
// ours run when the queue wakes or a timer falls due; WM_QUIT ends the Qt loop with its code.
//
// A handler that opens a modal box runs Qt's loop inside it; our messages keep running there as
// in the system's modal loops, except those a DeferScope keeps back (notifications never nest).
//
// It also installs the hold waiter of this thread: while a wait of ours is held (WaitWithHold,
// PauseWithHold), Qt keeps repainting from back buffers and running visual effects, while no
// message or timer of ours runs and user input stays queued until the wait ends.
class UiPump
{
public:
    // Thread messages of the UI thread go to threadReceiver (may be null: they are freed).
    explicit UiPump(Receiver* threadReceiver = nullptr);
    ~UiPump();
    UiPump(const UiPump&) = delete;
    UiPump& operator=(const UiPump&) = delete;

    // Handles what is ready now (tests drive the pump with it).
    void PumpNow();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
