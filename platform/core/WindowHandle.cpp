#include "platform/core/WindowHandle.h"

#include <algorithm>

#include "platform/core/QueueCore.h"

namespace plat
{

WindowHandle CreateWindowHandle(Receiver* receiver)
{
    if (!receiver)
        return 0;
    // Fetched before the lock, because a thread's first call registers its queue under the same
    // table mutex and would deadlock.
    auto owner = core::CurrentQueueShared();
    core::Table& table = core::TheTable();
    std::lock_guard lock(table.mutex);
    // Values are not reused while the counter lasts, so a stale handle stays invalid.
    for (std::uint64_t tries = 0; tries < 0xFFFFFFFFull; ++tries) {
        const WindowHandle candidate = ++table.lastHandle;
        // Skips 0 when the counter wraps, and values already taken, including those registered for
        // foreign windows.
        if (candidate != 0 && !table.handles.contains(candidate)) {
            table.handles[candidate] = core::HandleEntry{receiver, std::move(owner), nullptr};
            return candidate;
        }
    }
    return 0;
}

void DestroyWindowHandle(WindowHandle handle)
{
    std::shared_ptr<core::Queue> owner;
    {
        core::Table& table = core::TheTable();
        std::lock_guard lock(table.mutex);
        auto it = table.handles.find(handle);
        if (handle == 0 || it == table.handles.end() || it->second.foreign)
            return;
        owner = std::move(it->second.owner);
        table.handles.erase(it);
    }
    std::vector<MSG> dropped;
    std::vector<std::shared_ptr<core::SentRecord>> released;
    bool quit = false;
    {
        std::lock_guard lock(owner->mutex);
        std::erase_if(owner->timers, [&](const core::Timer& t) { return t.hwnd == handle; });
        std::erase(owner->runsDuringHolds, handle);
        if (owner->mainWindow == handle) {
            owner->mainWindow = 0;
            owner->quitPending = true;
            owner->quitCode = 0;
            quit = true;
        }
        // Lanes are ordered by window: the handle's lanes stand together.
        auto lane = owner->posted.lower_bound({handle, 0});
        while (lane != owner->posted.end() && lane->first.first == handle) {
            for (const core::Posted& p : lane->second)
                dropped.push_back(p.msg);
            lane = owner->posted.erase(lane);
        }
        for (auto it = owner->sent.begin(); it != owner->sent.end();) {
            if ((*it)->hwnd == handle) {
                released.push_back(std::move(*it));
                it = owner->sent.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const MSG& msg : dropped)
        core::FreePayload(msg);
    for (const auto& record : released)
        core::Finish(*record, false, 0);
    if (quit)
        core::Wake(*owner);
}

namespace
{

// The calling thread's queue when it owns the handle.
std::shared_ptr<core::Queue> OwnQueue(WindowHandle handle)
{
    auto entry = core::FindHandle(handle);
    auto self = core::CurrentQueueShared();
    return entry && entry->owner == self ? self : nullptr;
}

} // namespace

bool SetRunsDuringHolds(WindowHandle handle, bool runs)
{
    auto q = OwnQueue(handle);
    if (!q)
        return false;
    {
        std::lock_guard lock(q->mutex);
        // Removing first keeps at most one entry for the window, however often it is switched on.
        std::erase(q->runsDuringHolds, handle);
        if (runs)
            q->runsDuringHolds.push_back(handle);
    }
    core::RewakeIfPending(*q); // work already queued for it may run in the current hold
    return true;
}

bool SetMainWindow(WindowHandle handle)
{
    // Handle 0 clears the main window and needs no ownership check.
    auto q = handle == 0 ? core::CurrentQueueShared() : OwnQueue(handle);
    if (!q)
        return false;
    std::lock_guard lock(q->mutex);
    q->mainWindow = handle;
    return true;
}

WindowHandle GetMainWindow()
{
    core::Queue& q = core::CurrentQueue();
    std::lock_guard lock(q.mutex);
    return q.mainWindow;
}

bool RegisterForeignWindow(WindowHandle value, std::shared_ptr<ForeignWindow> window)
{
    if (value == 0 || !window)
        return false;
    core::Table& table = core::TheTable();
    std::lock_guard lock(table.mutex);
    // A value already in the table, own or foreign, is left as it is and gives false.
    return table.handles.try_emplace(value, core::HandleEntry{nullptr, nullptr, std::move(window)})
        .second;
}

void UnregisterForeignWindow(WindowHandle value)
{
    std::shared_ptr<ForeignWindow> window; // released outside the lock
    core::Table& table = core::TheTable();
    std::lock_guard lock(table.mutex);
    auto it = table.handles.find(value);
    // Own windows are passed over here; they have to go through DestroyWindowHandle, which also
    // clears their queue.
    if (it != table.handles.end() && it->second.foreign) {
        window = std::move(it->second.foreign);
        table.handles.erase(it);
    }
}

DWORD WindowThreadId(WindowHandle handle)
{
    auto entry = core::FindHandle(handle);
    // Foreign windows have no owner queue, so they give 0 just as unknown handles do.
    return entry && entry->owner ? entry->owner->threadId : 0;
}

} // namespace plat

BOOL IsWindow(plat::WindowHandle handle)
{
    return plat::core::FindHandle(handle) ? TRUE : FALSE;
}
