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
    if (m_mode == EventReset::Auto) {
        std::uint64_t value;
        return read(m_fd, &value, sizeof value) == sizeof value;
    }
    pollfd p{m_fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

bool Event::Wait(DWORD ms)
{
    Event* self = this;
    return WaitForAny({&self, 1}, ms) == 0;
}

int WaitForAny(std::span<Event* const> events, DWORD ms)
{
    std::vector<pollfd> fds;
    std::vector<int> index;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!events[i])
            continue;
        if (!events[i]->IsValid())
            return kWaitFailed;
        fds.push_back({events[i]->Fd(), POLLIN, 0});
        index.push_back(static_cast<int>(i));
    }
    if (fds.empty() && ms == INFINITE)
        return kWaitFailed;
    const core::Deadline deadline(ms);
    for (;;) {
        const DWORD left = deadline.Remaining();
        const int timeout =
            left == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(left, 1 << 30));
        const int n = poll(fds.data(), fds.size(), timeout);
        if (n < 0 && errno != EINTR)
            return kWaitFailed;
        for (std::size_t i = 0; n > 0 && i < fds.size(); ++i) {
            // Another waiter may have taken an auto event between poll and here: wait on.
            if ((fds[i].revents & POLLIN) && events[index[i]]->TryAcquire())
                return index[i];
        }
        if (deadline.Expired())
            return kWaitTimeout;
    }
}

} // namespace plat
