#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/OxtSocket.h"

// What the connection's three source files share; not for use outside the connection.
namespace net::socket_detail
{

// Longest single wait for room in the socket's send buffer.
constexpr int kWritableWaitMs = 1000;
// Room for the layer headers and the cipher padding around the largest message.
constexpr std::size_t kMaxJoinedSize = kOxtMaxMessageSize + 4096;

// Waits for fd to be ready for `events`, or for quit (may be null); true when fd is ready. A held
// wait, so on the user-interface thread the wait window keeps answering meanwhile.
bool PollWithQuit(int fd, short events, plat::Event* quit, int timeoutMs);

// Counts a request or reply in flight for its scope and wakes a Close that waits for it.
class InFlightGuard
{
public:
    explicit InFlightGuard(std::atomic<int>& counter)
        : m_counter(counter)
    {
        m_counter.fetch_add(1);
    }
    ~InFlightGuard()
    {
        m_counter.fetch_sub(1);
        m_counter.notify_all();
    }
    InFlightGuard(const InFlightGuard&) = delete;
    InFlightGuard& operator=(const InFlightGuard&) = delete;

private:
    std::atomic<int>& m_counter;
};

} // namespace net::socket_detail

// The codec settings one message is encoded or decoded with, taken whole.
struct COxtSocket::CodecSettings {
    std::vector<std::uint8_t> key;
    int keyBits;
    std::uint32_t encryptFlags;
    std::uint32_t compressFlags;
};
