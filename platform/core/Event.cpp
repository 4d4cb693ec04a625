#include "platform/core/Event.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/core/QueueCore.h"

namespace plat
{

// The eventfd counter is non-zero exactly while the event is signalled; one read empties it,
// which is how an auto event is taken by one waiter only.
Event::Event(EventReset mode, bool signalled)
    : m_fd(eventfd(signalled ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC))
    , m_mode(mode)
{
}

Event::~Event()
{
    if (m_fd >= 0)
        close(m_fd);
}

void Event::Set()
{
    const std::uint64_t one = 1;
    m_sets.fetch_add(1, std::memory_order_release);
    if (m_fd >= 0)
        (void)!write(m_fd, &one, sizeof one);
}

void Event::Reset()
{
    std::uint64_t value;
    if (m_fd >= 0)
        (void)!read(m_fd, &value, sizeof value);
}

bool Event::TryAcquire()
{
    if (m_fd < 0)
        return false;
    bool signalled;
    if (m_mode == EventReset::Auto) {
        std::uint64_t value;
        signalled = read(m_fd, &value, sizeof value) == sizeof value;
    } else {
        pollfd p{m_fd, POLLIN, 0};
        signalled = poll(&p, 1, 0) == 1;
    }
    if (signalled)
        Acquired();
    return signalled;
}

bool Event::Wait(DWORD ms)
{
    Event* self = this;
    return WaitForAny({&self, 1}, ms) == 0;
}

// Waits on the stack for the usual few events. A manual event that poll reports is signalled and
// is returned without asking again; an auto event must still be taken, and another waiter may
// have taken it first, in which case the wait goes on.
int WaitForAny(std::span<Event* const> events, DWORD ms)
{
    return WaitForAny(events, {}, ms);
}

int WaitForAny(std::span<Event* const> events, std::span<const WaitDescriptor> descriptors,
               DWORD ms)
{
    constexpr std::size_t kOnStack = 8;
    const std::size_t watched = events.size() + descriptors.size();
    pollfd stackFds[kOnStack];
    int stackIndex[kOnStack];
    std::vector<pollfd> heapFds;
    std::vector<int> heapIndex;
    if (watched > kOnStack) {
        heapFds.resize(watched);
        heapIndex.resize(watched);
    }
    pollfd* fds = heapFds.empty() ? stackFds : heapFds.data();
    int* index = heapIndex.empty() ? stackIndex : heapIndex.data();
    std::size_t count = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!events[i])
            continue;
        if (!events[i]->IsValid())
            return kWaitFailed;
        fds[count] = {events[i]->Fd(), POLLIN, 0};
        index[count++] = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        fds[count] = {descriptors[i].fd, descriptors[i].events, 0};
        index[count++] = static_cast<int>(events.size() + i);
    }
    if (count == 0 && ms == INFINITE)
        return kWaitFailed;
    const core::Deadline deadline(ms);
    for (;;) {
        const DWORD left = deadline.Remaining();
        const int timeout =
            left == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(left, 1 << 30));
        const int n = poll(fds, count, timeout);
        if (n < 0 && errno != EINTR)
            return kWaitFailed;
        for (std::size_t i = 0; n > 0 && i < count; ++i) {
            if (static_cast<std::size_t>(index[i]) >= events.size()) {
                if (fds[i].revents != 0)
                    return index[i];
                continue;
            }
            if (!(fds[i].revents & POLLIN))
                continue;
            Event* event = events[static_cast<std::size_t>(index[i])];
            if (event->Mode() == EventReset::Manual) {
                event->Acquired();
                return index[i];
            }
            if (event->TryAcquire())
                return index[i];
        }
        if (deadline.Expired())
            return kWaitTimeout;
    }
}

bool IsReady(const WaitDescriptor& descriptor)
{
    pollfd p{descriptor.fd, descriptor.events, 0};
    return poll(&p, 1, 0) == 1 && p.revents != 0;
}

} // namespace plat
