#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "platform/core/WinTypes.h"

// Events for waits across threads, on eventfd so an outside loop can poll them beside its own
// descriptors. Set, Reset and the waits may be called from any thread.
namespace plat
{

enum class EventReset {
    Manual, // stays signalled until Reset; every waiter wakes
    Auto,   // one waiter takes the signal and the event is unsignalled again
};

inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2;

class Event
{
public:
    explicit Event(EventReset mode, bool signalled = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // False when no descriptor could be made; such an event never signals.
    bool IsValid() const { return m_fd >= 0; }
    void Set();
    void Reset();
    // True when signalled within ms (INFINITE: no limit); an auto event is taken.
    bool Wait(DWORD ms);
    // Without waiting: true when signalled, taking an auto event. For loops that poll Fd().
    bool TryAcquire();
    int Fd() const { return m_fd; }
    EventReset Mode() const { return m_mode; }

    // Called by a waiter that saw the event signalled: what the setter wrote before Set is
    // visible from here on (the descriptor alone says so only to the kernel).
    void Acquired() const { (void)m_sets.load(std::memory_order_acquire); }

private:
    int m_fd = -1;
    EventReset m_mode;
    std::atomic<std::uint32_t> m_sets{0};
};

// Index of the first signalled event (the lowest when several are), kWaitTimeout after ms, or
// kWaitFailed for an invalid event or an empty list with INFINITE. A null entry never signals.
int WaitForAny(std::span<Event* const> events, DWORD ms);

// A descriptor a wait watches beside its events: ready when poll reports one of `events` on it,
// or an error or hang-up.
struct WaitDescriptor {
    int fd = -1;
    short events = 0;
};
// As WaitForAny, also watching descriptors: descriptor i ready gives events.size() + i.
int WaitForAny(std::span<Event* const> events, std::span<const WaitDescriptor> descriptors,
               DWORD ms);
// Whether the descriptor is ready now.
bool IsReady(const WaitDescriptor& descriptor);

} // namespace plat
