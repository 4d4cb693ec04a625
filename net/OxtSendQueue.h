#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace net
{

// The bytes a serving connection could not write at once, kept in order for its worker to write
// out, so that a thread that sends never waits for a slow peer. The queue is bounded: a peer that
// lets more than the limit pile up is to be dropped.
class OxtSendQueue
{
public:
    enum class Result {
        Done,    // written, or kept behind bytes that already wait
        Started, // kept in an empty queue: the worker must start watching the socket for room
        Full,    // over the limit: nothing of it was kept
        Failed,  // the socket failed
    };

    explicit OxtSendQueue(std::size_t limit)
        : m_limit(limit)
    {
    }
    OxtSendQueue(const OxtSendQueue&) = delete;
    OxtSendQueue& operator=(const OxtSendQueue&) = delete;

    // Writes what the socket takes at once when nothing waits, and keeps the rest.
    Result Push(int fd, std::span<const std::uint8_t> bytes);
    // Writes what waits as far as the socket takes it; Done or Failed.
    Result Flush(int fd);
    // Forgets what waits and gives its memory back.
    void Clear();
    bool Pending() const { return m_pending.load(std::memory_order_acquire); }
    std::size_t Waiting() const;

private:
    // Under the lock: writes from the front of what waits.
    bool WriteFront(int fd);

    const std::size_t m_limit;
    mutable std::mutex m_lock;
    std::vector<std::uint8_t> m_bytes; // m_bytes[m_sent..] wait
    std::size_t m_sent = 0;
    std::atomic<bool> m_pending{false};
};

} // namespace net
