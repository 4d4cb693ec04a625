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
// ours run when the queue wakes or a timer falls due; windows marked for drawing are drawn when
// control returns to the loop.
//
// Loops: Run is the outermost loop; dialogs and message boxes run modal loops inside handlers
// (ModalLoop.h), where our messages keep running as in the system's modal loops, except those a
// DeferScope keeps back (notifications never nest). WM_QUIT ends the innermost loop and goes on
// outwards to Run, which returns its exit code; Qt's last-window rule is off.
//
// It also installs the hold waiter of this thread: while a wait of ours is held (WaitWithHold,
// PauseWithHold), Qt keeps repainting from back buffers, and only windows that run during holds
// get their messages, timers and drawing; user input stays queued until the wait ends. What was
// marked for drawing is drawn before the hold begins.
//
// Keys go through the windows' PreTranslateMessage (from the focused window up to its top-level
// window) before they reach the focused window.
class UiPump
{
public:
    // Thread messages of the UI thread go to threadReceiver (may be null: they are freed).
    explicit UiPump(Receiver* threadReceiver = nullptr);
    ~UiPump();
    UiPump(const UiPump&) = delete;
    UiPump& operator=(const UiPump&) = delete;

    // The outermost loop: runs until WM_QUIT and returns its exit code (at once when a quit was
    // read before it ran).
    int Run();

    // Handles what is ready now (tests drive the pump with it).
    void PumpNow();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
