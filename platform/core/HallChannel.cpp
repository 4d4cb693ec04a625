#include "platform/core/HallChannel.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/core/ByteIo.h"
#include "platform/core/Tick.h"

namespace plat
{
namespace
{

// Milliseconds left of a time-out that began at `start`; -1 stays "no limit".
int Remaining(int timeoutMs, std::uint32_t start)
{
    if (timeoutMs < 0)
        return -1;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms, so a time-out of 100 has 68 left.
    const std::uint32_t spent = GetTickCount() - start;
    return spent >= static_cast<std::uint32_t>(timeoutMs) ? 0 : timeoutMs - static_cast<int>(spent);
}

bool ParseFd(const char* text, int& fd)
{
    if (text == nullptr || *text == '\0')
        return false;
    long value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // The limit is tested before the next digit is added, so the largest value that can pass
        // is 10,000,009, which fits an int. Signs and spaces are refused.
        if (*p < '0' || *p > '9' || value > 1'000'000)
            return false;
        value = value * 10 + (*p - '0');
    }
    fd = static_cast<int>(value);
    return true;
}

// The number came from the environment and could name any descriptor, so its type, its domain and
// the peer's user are checked before it is used.
bool IsOwnSeqPacketPeer(int fd)
{
    int type = 0;
    int domain = 0;
    socklen_t len = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_SEQPACKET)
        return false;
    len = sizeof domain;
    if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &len) != 0 || domain != AF_UNIX)
        return false;
    ucred cred{};
    len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

} // namespace

// The fifth word depends on the type: a record of 100 bytes gives a packet of 120 bytes with 100
// in that word, while a window message puts lParam there and ends at 20 bytes.
std::vector<std::uint8_t> EncodeHallPacket(const HallPacket& p)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    const bool copyData = p.type == HallPacket::Type::CopyData;
    out.WriteU32(static_cast<std::uint32_t>(p.type));
    out.WriteU32(p.target);
    out.WriteU32(p.message);
    out.WriteU32(p.wParam);
    out.WriteU32(copyData ? static_cast<std::uint32_t>(p.record.size())
                          : static_cast<std::uint32_t>(p.lParam));
    if (copyData)
        out.WriteBytes(p.record);
    return bytes;
}

bool DecodeHallPacket(std::span<const std::uint8_t> bytes, HallPacket& packet)
{
    // The fields go into a local packet, so the caller's stays unchanged when the bytes are
    // refused.
    ByteReader in(bytes);
    std::uint32_t type = 0;
    HallPacket p;
    std::uint32_t last = 0;
    in.ReadU32(type);
    in.ReadU32(p.target);
    in.ReadU32(p.message);
    in.ReadU32(p.wParam);
    in.ReadU32(last);
    if (!in.Ok())
        return false;
    if (type == static_cast<std::uint32_t>(HallPacket::Type::Message)) {
        if (in.Remaining() != 0)
            return false;
        p.type = HallPacket::Type::Message;
        p.lParam = static_cast<std::int32_t>(last);
    } else if (type == static_cast<std::uint32_t>(HallPacket::Type::CopyData)) {
        // The stated length must equal what follows the header, so neither a cut record nor
        // trailing bytes get through.
        if (last != in.Remaining() || last > HallPacket::kMaxRecord)
            return false;
        p.type = HallPacket::Type::CopyData;
        p.record.assign(in.Rest().begin(), in.Rest().end());
    } else {
        return false;
    }
    packet = std::move(p);
    return true;
}

HallChannel::HallChannel(int fd)
    : m_fd(fd)
    , m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

HallChannel::~HallChannel()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

std::unique_ptr<HallChannel> HallChannel::CreatePair(int& peerFd)
{
    int fds[2];
    // On failure peerFd is left untouched. On success it belongs to the caller, and while a copy
    // of it stays open the child's exit alone does not hang up our end.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0)
        return nullptr;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    peerFd = fds[1];
    return std::make_unique<HallChannel>(fds[0]);
}

std::unique_ptr<HallChannel> HallChannel::FromEnvironment()
{
    int fd = -1;
    // Parsed before unsetenv, after which the string from getenv may no longer be used.
    const bool named = ParseFd(std::getenv(kHallFdVariable), fd);
    ::unsetenv(kHallFdVariable);
    if (!named || !IsOwnSeqPacketPeer(fd))
        return nullptr;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return std::make_unique<HallChannel>(fd);
}

int HallChannel::DupForChild() const
{
    // The lowest number allowed is 3, which keeps the copy clear of the standard streams. F_DUPFD
    // leaves close-on-exec off, so the copy survives exec.
    return ::fcntl(m_fd, F_DUPFD, 3);
}

// Tries at once and waits only when the socket is full, so a time-out of 0 means a single attempt.
bool HallChannel::Send(const HallPacket& packet, int timeoutMs)
{
    if (m_closed)
        return false;
    const std::vector<std::uint8_t> bytes = EncodeHallPacket(packet);
    const std::uint32_t start = GetTickCount();
    for (;;) {
        // MSG_NOSIGNAL turns a lost peer into EPIPE instead of a SIGPIPE that would end the
        // process.
        const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent == static_cast<ssize_t>(bytes.size()))
            return true;
        if (sent >= 0 || (errno != EAGAIN && errno != EINTR)) {
            if (errno == EPIPE || errno == ECONNRESET)
                m_closed = true;
            return false;
        }
        pollfd pfd{m_fd, POLLOUT, 0};
        // Counted from the first attempt, so repeated wake-ups do not stretch the time-out.
        const int left = Remaining(timeoutMs, start);
        if (left == 0 || ::poll(&pfd, 1, left) == 0)
            return false;
    }
}

HallChannel::Receive HallChannel::ReceivePacket(HallPacket& packet, int timeoutMs, bool orWritable)
{
    const std::uint32_t start = GetTickCount();
    std::vector<std::uint8_t>& buffer = m_buffer;
    buffer.resize(HallPacket::kHeaderSize + HallPacket::kMaxRecord);
    for (;;) {
        if (m_closed)
            return Receive::Closed;
        const auto events = static_cast<short>(POLLIN | POLLRDHUP | (orWritable ? POLLOUT : 0));
        pollfd pfds[2] = {{m_fd, events, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = ::poll(pfds, m_wakeFd >= 0 ? 2 : 1, Remaining(timeoutMs, start));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ready == 0 ? Receive::Timeout : Receive::Closed;
        if (m_wakeFd >= 0 && (pfds[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
            return Receive::Interrupted;
        }
        if ((pfds[0].revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0)
            return Receive::Writable;
        // MSG_TRUNC reports the packet's real length, so an oversized one is seen and dropped.
        const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // A packet of no bytes also reads 0; only a hang-up means the peer has gone.
        if (n == 0 && (pfds[0].revents & (POLLHUP | POLLRDHUP)) == 0)
            return Receive::Dropped;
        if (n <= 0) {
            m_closed = true;
            return Receive::Closed;
        }
        if (static_cast<std::size_t>(n) > buffer.size() ||
            !DecodeHallPacket(std::span(buffer).first(static_cast<std::size_t>(n)), packet))
            return Receive::Dropped;
        return Receive::Packet;
    }
}

// The eventfd keeps its count, so a call made while no thread is waiting is not lost: the next
// ReceivePacket returns Interrupted, unless the channel is closed.
void HallChannel::Interrupt()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

bool HallChannel::IsOpen() const
{
    if (m_closed)
        return false;
    // No events are requested because poll reports hang-up and errors regardless, and waiting
    // packets then do not affect the answer.
    pollfd pfd{m_fd, 0, 0};
    return ::poll(&pfd, 1, 0) == 0 || (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void HallChannel::Close()
{
    // Set before the wake-up, so a receiver that returns Interrupted finds the channel closed on
    // its next call. The descriptor itself stays open until the destructor, so its number cannot
    // be reused while another thread still polls it.
    m_closed = true;
    ::shutdown(m_fd, SHUT_RDWR);
    Interrupt();
}

} // namespace plat
