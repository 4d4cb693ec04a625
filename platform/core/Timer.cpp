#include "platform/core/Timer.h"

#include <algorithm>

#include "platform/core/QueueCore.h"
#include "platform/core/Tick.h"

namespace
{

constexpr UINT kMinimumInterval = 10;

// The queue whose thread runs the window's timers (the calling thread's for hwnd 0).
std::shared_ptr<plat::core::Queue> TimerQueue(plat::WindowHandle hwnd)
{
    if (hwnd == 0)
        return plat::core::CurrentQueueShared();
    auto entry = plat::core::FindHandle(hwnd);
    return entry ? entry->owner : nullptr;
}

} // namespace

UINT_PTR SetTimer(plat::WindowHandle hwnd, UINT_PTR id, UINT ms)
{
    auto q = TimerQueue(hwnd);
    if (!q || (hwnd != 0 && id == 0))
        return 0;
    const UINT interval = std::max(ms, kMinimumInterval);
    {
        std::lock_guard lock(q->mutex);
        auto& timers = q->timers;
        auto it = std::find_if(timers.begin(), timers.end(),
                               [&](const auto& t) { return t.hwnd == hwnd && t.id == id; });
        if (it == timers.end() && hwnd == 0) {
            // A new thread timer takes an id none of the thread's timers has.
            do {
                id = ++q->lastThreadTimerId;
            } while (id == 0 || std::any_of(timers.begin(), timers.end(), [&](const auto& t) {
                         return t.hwnd == 0 && t.id == id;
                     }));
        }
        const DWORD due = GetTickCount() + interval;
        if (it == timers.end())
            timers.push_back({hwnd, id, interval, due});
        else
            *it = {hwnd, id, interval, due};
    }
    plat::core::Wake(*q); // an outside loop learns the new time of the next timer
    return id;
}

BOOL KillTimer(plat::WindowHandle hwnd, UINT_PTR id)
{
    auto q = TimerQueue(hwnd);
    if (!q)
        return FALSE;
    std::lock_guard lock(q->mutex);
    return std::erase_if(q->timers, [&](const auto& t) { return t.hwnd == hwnd && t.id == id; }) > 0
               ? TRUE
               : FALSE;
}
