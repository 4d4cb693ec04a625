#include "net/OxtSendQueue.h"

#include <cerrno>

#include <sys/socket.h>

namespace net
{
namespace
{

// A queue that held a burst gives its memory back once it is empty again.
constexpr std::size_t kKeptCapacity = 64 * 1024;

// One non-blocking send: bytes written, 0 when the socket is full, -1 when it failed.
std::ptrdiff_t SendSome(int fd, std::span<const std::uint8_t> bytes)
{
    for (;;) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

} // namespace

OxtSendQueue::Result OxtSendQueue::Push(int fd, std::span<const std::uint8_t> bytes)
{
    std::lock_guard lock(m_lock);
    const bool wasEmpty = m_sent == m_bytes.size();
    std::size_t written = 0;
    if (wasEmpty) {
        while (written < bytes.size()) {
            const std::ptrdiff_t n = SendSome(fd, bytes.subspan(written));
            if (n < 0)
                return Result::Failed;
            if (n == 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        if (written == bytes.size())
            return Result::Done;
    }
    const std::size_t rest = bytes.size() - written;
    if ((m_bytes.size() - m_sent) + rest > m_limit)
        return Result::Full;
    // Written bytes at the front go once they outweigh the waiting ones, so a peer that reads
    // slowly but never catches up cannot grow the storage past twice the limit.
    if (m_sent > 0 && m_sent >= m_bytes.size() - m_sent) {
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_sent));
        m_sent = 0;
    }
    m_bytes.insert(m_bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(written),
                   bytes.end());
    m_pending.store(true, std::memory_order_release);
    return wasEmpty ? Result::Started : Result::Done;
}

OxtSendQueue::Result OxtSendQueue::Flush(int fd)
{
    std::lock_guard lock(m_lock);
    return WriteFront(fd) ? Result::Done : Result::Failed;
}

bool OxtSendQueue::WriteFront(int fd)
{
    while (m_sent < m_bytes.size()) {
        const std::ptrdiff_t n =
            SendSome(fd, std::span<const std::uint8_t>(m_bytes).subspan(m_sent));
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        m_sent += static_cast<std::size_t>(n);
    }
    m_bytes.clear();
    if (m_bytes.capacity() > kKeptCapacity)
        m_bytes.shrink_to_fit();
    m_sent = 0;
    m_pending.store(false, std::memory_order_release);
    return true;
}

void OxtSendQueue::Clear()
{
    std::lock_guard lock(m_lock);
    std::vector<std::uint8_t>().swap(m_bytes);
    m_sent = 0;
    m_pending.store(false, std::memory_order_release);
}

std::size_t OxtSendQueue::Waiting() const
{
    std::lock_guard lock(m_lock);
    return m_bytes.size() - m_sent;
}

} // namespace net
