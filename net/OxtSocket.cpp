#include "net/OxtSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/OxtHeldBytes.h"
#include "net/OxtPeer.h"
#include "net/OxtSendQueue.h"
#include "net/OxtSocketShared.h"
#include "platform/core/Hold.h"
#include "platform/core/Payload.h"

namespace
{

std::atomic<std::uint32_t> g_nextConnectionId{0};

// The worker's set-up must answer within this time, or the connection is not made.
constexpr DWORD kThreadReadyMs = 5000;

std::string PeerKey(const char* host, int port)
{
    char key[160];
    std::snprintf(key, sizeof key, "%.127s:%d", host ? host : "", port);
    return key;
}

bool SetNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

using net::socket_detail::PollWithQuit;

bool net::socket_detail::PollWithQuit(int fd, short events, plat::Event* quit, int timeoutMs)
{
    plat::Event* quitEvent[] = {quit};
    const plat::WaitDescriptor socket[] = {{fd, events}};
    const DWORD ms = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    return plat::WaitWithHold(quitEvent, socket, ms) == 1;
}

void OxtFreeNotify(WPARAM wParam, LPARAM lParam)
{
    auto* info = plat::FromParam<OxtDeliveryInfo>(wParam);
    if (info && info->heldBytes != 0)
        net::ReleaseHeldBytes(info->connectionId, info->heldBytes);
    plat::FreePayload(info);
    plat::FreePayload(plat::FromParam<OxtMessage>(lParam));
}

std::uint32_t OxtNextConnectionId()
{
    return g_nextConnectionId.fetch_add(1) + 1;
}

bool OxtResolveAddress(const char* host, int port, sockaddr_in& out)
{
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<std::uint16_t>(port));
    if (!host || !*host) {
        out.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    if (std::strlen(host) > 127) {
        errno = EINVAL;
        return false;
    }
    if (::inet_pton(AF_INET, host, &out.sin_addr) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
        errno = EINVAL;
        return false;
    }
    out.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

std::shared_ptr<const COxtSocket::CodecSettings> COxtSocket::Codec() const
{
    std::lock_guard lock(m_codecLock);
    return m_codec;
}

COxtSocket::COxtSocket(std::span<const std::uint8_t> key, int keyBits, std::uint32_t encryptFlags,
                       std::uint32_t compressFlags, bool crcEveryFrame, std::size_t maxPartSize)
    : m_codec(std::make_shared<const CodecSettings>(
          CodecSettings{{key.begin(), key.end()}, keyBits, encryptFlags, compressFlags}))
    , m_crcEveryFrame(crcEveryFrame)
    , m_maxPartSize(std::min(maxPartSize, kOxtMaxPartSize))
{
}

COxtSocket::~COxtSocket()
{
    Close();
}

BOOL COxtSocket::Connect(const char* host, int port, int connectTimeoutS,
                         plat::WindowHandle ownerWindow, DWORD ownerThread, int mode,
                         std::span<const std::uint8_t> hello, DWORD waitMs)
{
    return Create(CreateSocket(), ownerWindow, ownerThread, mode, hello, waitMs, host, port,
                  connectTimeoutS, false);
}

BOOL COxtSocket::Attach(int socket, plat::WindowHandle ownerWindow, DWORD ownerThread, int mode,
                        std::span<const std::uint8_t> hello, DWORD waitMs, const char* host,
                        int port)
{
    return Create(socket, ownerWindow, ownerThread, mode, hello, waitMs, host, port, 0, true);
}

// Steps in order; any failure closes what was built and returns FALSE.
BOOL COxtSocket::Create(int socket, plat::WindowHandle ownerWindow, DWORD ownerThread, int mode,
                        std::span<const std::uint8_t> hello, DWORD waitMs, const char* host,
                        int port, int connectTimeoutS, bool skipConnect)
{
    Close();
    // 1. Owner, mode, events, socket and a new connection id.
    m_ownerWindow = ownerWindow;
    m_ownerThread = ownerWindow ? 0 : ownerThread;
    m_mode = mode;
    m_quit = std::make_unique<plat::Event>(plat::EventReset::Manual);
    m_ready = std::make_unique<plat::Event>(plat::EventReset::Manual);
    m_wake = std::make_unique<plat::Event>(plat::EventReset::Manual);
    m_workerOk = false;
    m_sendBroken = false;
    m_delivered = 0;
    m_held = false;
    m_sendQueue =
        m_sendQueueLimit > 0 ? std::make_unique<net::OxtSendQueue>(m_sendQueueLimit) : nullptr;
    m_helloPending = mode == OXT_MODE_ACCEPT;
    m_socket = socket;
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_workerWants = 0;
    m_callerWatching = false;
    m_applied = 0;
    SetConnectionId(OxtNextConnectionId());
    if (m_socket < 0 || m_epoll < 0 || !m_quit->IsValid() || !m_ready->IsValid() ||
        !m_wake->IsValid() || !SetNonBlocking(m_socket)) {
        Close();
        return FALSE;
    }
    const int one = 1;
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    // 2.-4. Connect, the peer, and in hello mode the greeting before the worker starts. Whether
    // the socket is connected is asked here once, not on every send.
    if (!ConnectSocket(host, port, connectTimeoutS, skipConnect)) {
        Close();
        return FALSE;
    }
    m_connected = true;
    if (!AddPeer(host, port) || (mode == OXT_MODE_HELLO && !SendHello(hello))) {
        Close();
        return FALSE;
    }
    // 5. The worker, and its real set-up result; a worker that ends before it was ready is seen
    // at once instead of at the time-out.
    m_worker = std::thread([this] {
        Run();
        m_ready->Set();
    });
    if (!WaitThreadReady()) {
        Close();
        return FALSE;
    }
    // 6. In server-first mode the server's handshake must arrive in time.
    if (mode == OXT_MODE_SERVER_FIRST && !WaitPeerSignal(waitMs, host, port)) {
        Close();
        return FALSE;
    }
    return TRUE;
}

// Wakes the worker and joins it before anything it uses is freed. Requests still running wake on
// the quit event and are waited for before the socket is closed: a descriptor number is reused at
// once, so a send after the close could reach someone else's file.
BOOL COxtSocket::Close()
{
    if (m_quit)
        m_quit->Set();
    if (m_worker.joinable())
        m_worker.join();
    DisablePeers();
    for (int n = m_requestsInFlight.load(); n > 0; n = m_requestsInFlight.load())
        m_requestsInFlight.wait(n);
    m_connected = false;
    {
        std::lock_guard lock(m_interestLock);
        if (m_epoll >= 0)
            ::close(m_epoll);
        m_epoll = -1;
    }
    if (m_socket >= 0) {
        // Replies still queued get one last chance, without waiting for a peer that reads slowly.
        if (m_sendQueue && !m_sendBroken)
            m_sendQueue->Flush(m_socket);
        ::close(m_socket);
        m_socket = -1;
    }
    m_sendQueue.reset();
    SetConnectionId(0);
    m_bytesReceived = 0;
    m_readEvents = 0;
    return RemoveAllPeers();
}

BOOL COxtSocket::IsConnected() const
{
    return m_socket >= 0 && m_connected.load(std::memory_order_relaxed);
}

void COxtSocket::MessageHandled(const OxtDeliveryInfo& info)
{
    if (m_deliveryLimit <= 0 || info.messageId == 0 || info.connectionId != GetConnectionId())
        return;
    // Only the step from full to not full has a sleeping worker to wake.
    if (m_delivered.fetch_sub(1) == m_deliveryLimit && m_wake)
        m_wake->Set();
}

bool COxtSocket::DeliveryFull() const
{
    return m_deliveryLimit > 0 && m_delivered.load() >= m_deliveryLimit;
}

BOOL COxtSocket::SetCodec(std::span<const std::uint8_t> key, int keyBits,
                          std::uint32_t encryptFlags, std::uint32_t compressFlags)
{
    auto codec = std::make_shared<const CodecSettings>(
        CodecSettings{{key.begin(), key.end()}, keyBits, encryptFlags, compressFlags});
    std::lock_guard lock(m_codecLock);
    m_codec = std::move(codec);
    return TRUE;
}

BOOL COxtSocket::OpenForFeed(plat::WindowHandle ownerWindow, DWORD ownerThread)
{
    Close();
    m_ownerWindow = ownerWindow;
    m_ownerThread = ownerWindow ? 0 : ownerThread;
    m_mode = OXT_MODE_HELLO;
    m_helloPending = false;
    SetConnectionId(OxtNextConnectionId());
    return AddPeer(nullptr, 0);
}

BOOL COxtSocket::Feed(std::span<const std::uint8_t> bytes)
{
    const PeerPtr peer = GetFirstPeer();
    if (!peer)
        return FALSE;
    m_readEvents.fetch_add(1);
    m_bytesReceived.fetch_add(bytes.size());
    peer->receive.Append(bytes);
    return ProcessReceived(*peer);
}

void COxtSocket::DisablePeers()
{
    net::LockGuard lock(m_lock);
    for (auto& [key, peer] : m_peers)
        peer->disableCount.fetch_add(1);
}

BOOL COxtSocket::RemoveAllPeers()
{
    net::LockGuard lock(m_lock);
    // The in-flight count is left alone: a request that starts now still counts itself down.
    m_peers.clear();
    return TRUE;
}

BOOL COxtSocket::AddPeer(const char* host, int port)
{
    auto peer = std::make_shared<OxtPeer>();
    if (!peer->replyEvent.IsValid())
        return FALSE;
    SetPeer(host, port, std::move(peer));
    return TRUE;
}

COxtSocket::PeerPtr COxtSocket::FindPeer(const char* host, int port, std::string* key)
{
    const std::string k = PeerKey(host, port);
    net::LockGuard lock(m_lock);
    const auto it = m_peers.find(k);
    if (it == m_peers.end())
        return nullptr;
    if (key)
        *key = k;
    return it->second;
}

COxtSocket::PeerPtr COxtSocket::GetFirstPeer(std::string* key)
{
    net::LockGuard lock(m_lock);
    if (m_peers.empty())
        return nullptr;
    if (key)
        *key = m_peers.begin()->first;
    return m_peers.begin()->second;
}

void COxtSocket::SetPeer(const char* host, int port, PeerPtr peer)
{
    net::LockGuard lock(m_lock);
    m_peers[PeerKey(host, port)] = std::move(peer);
}

COxtSocket::PeerPtr COxtSocket::PeerFor(const char* host, int port)
{
    PeerPtr peer = FindPeer(host, port);
    return peer ? peer : GetFirstPeer();
}

int COxtSocket::CreateSocket()
{
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
}

// Connects without blocking, so the time-out bounds the whole attempt, then asks the socket
// whether it really connected.
BOOL COxtSocket::ConnectSocket(const char* host, int port, int connectTimeoutS, bool skip)
{
    if (skip) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        return ::getpeername(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    }
    sockaddr_in address{};
    if (!OxtResolveAddress(host, port, address))
        return FALSE;
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return TRUE;
    if (errno != EINPROGRESS)
        return FALSE;
    const int timeoutMs = std::max(connectTimeoutS, 0) * 1000;
    if (!PollWithQuit(m_socket, POLLOUT, m_quit.get(), timeoutMs))
        return FALSE;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

BOOL COxtSocket::Bind(const char* host, int port)
{
    sockaddr_in address{};
    return OxtResolveAddress(host, port, address) &&
           ::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

BOOL COxtSocket::WaitThreadReady()
{
    plat::Event* events[] = {m_quit.get(), m_ready.get()};
    return plat::WaitWithHold(events, kThreadReadyMs) == 1 && m_workerOk.load();
}

// The worker: waits for bytes, the peer's close or an error on the socket, room for queued
// bytes, its wake event and the quit event. Once the stream has ended or failed it stops reading
// the socket, so a dead socket cannot spin it, and waits for Close. While the owner has as many
// messages to handle as the delivery limit allows, nothing more is read or delivered: the peer's
// bytes wait in its socket, and the kernel's flow control holds the peer back.
void COxtSocket::Run()
{
    const int socket = m_socket;
    const int quitFd = m_quit->Fd();
    const int wakeFd = m_wake->Fd();
    const auto add = [this](int fd) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        return ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &e) == 0;
    };
    m_workerOk = socket >= 0 && quitFd >= 0 && add(quitFd) && add(wakeFd);
    m_ready->Set();
    if (!m_workerOk)
        return;
    bool watching = true;
    for (;;) {
        const bool full = DeliveryFull();
        if (!full && m_held) {
            m_held = false;
            const PeerPtr peer = GetFirstPeer();
            if (peer && !ProcessReceived(*peer))
                PostError();
        }
        const bool reading = watching && !DeliveryFull();
        const bool writing = m_sendQueue && m_sendQueue->Pending() && !m_sendBroken;
        SetWorkerInterest((reading ? EPOLLIN | EPOLLRDHUP : 0u) | (writing ? EPOLLOUT : 0u));
        epoll_event ready[3];
        const int n = ::epoll_wait(m_epoll, ready, 3, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        std::uint32_t got = 0;
        bool woken = false;
        for (int i = 0; i < n; ++i) {
            if (ready[i].data.fd == quitFd)
                return;
            if (ready[i].data.fd == wakeFd)
                woken = true;
            else
                got = ready[i].events;
        }
        if (woken)
            m_wake->Reset();
        TakeCallerReadEnd(watching);
        if (writing && (got & (EPOLLOUT | EPOLLERR | EPOLLHUP)))
            FlushQueued();
        if (!reading || !watching || !(got & (EPOLLIN | EPOLLRDHUP | EPOLLERR | EPOLLHUP)))
            continue;
        // A request that reads its own reply holds the lock; it has taken the socket out of the
        // set meanwhile, so the next wait sleeps until it is done.
        std::unique_lock receiving(m_receiveLock, std::try_to_lock);
        if (!receiving.owns_lock())
            continue;
        if (m_callerReadEnd.load() != 0) {
            receiving.unlock();
            TakeCallerReadEnd(watching);
            continue;
        }
        ReadEnd end = ReadEnd::More;
        if (!OnReadable(end))
            PostError();
        receiving.unlock();
        if (end == ReadEnd::Closed)
            PostClosed();
        else if (end == ReadEnd::Failed)
            PostError();
        if (end != ReadEnd::More)
            watching = false;
        if (end == ReadEnd::Failed)
            m_connected = false;
    }
}

void COxtSocket::SetWorkerInterest(std::uint32_t events)
{
    std::lock_guard lock(m_interestLock);
    m_workerWants = events;
    ApplyInterest();
}

void COxtSocket::SetCallerWatching(bool watching)
{
    std::lock_guard lock(m_interestLock);
    m_callerWatching = watching;
    ApplyInterest();
}

// Under the interest lock: the socket's entry in the worker's set as the two sides want it. An
// entry with no events would still report a hang-up, so such a socket leaves the set.
void COxtSocket::ApplyInterest()
{
    const std::uint32_t want =
        m_callerWatching ? m_workerWants & ~std::uint32_t{EPOLLIN | EPOLLRDHUP} : m_workerWants;
    if (want == m_applied || m_epoll < 0)
        return;
    epoll_event e{};
    e.events = want;
    e.data.fd = m_socket;
    const int op = m_applied == 0 ? EPOLL_CTL_ADD : want == 0 ? EPOLL_CTL_DEL : EPOLL_CTL_MOD;
    if (::epoll_ctl(m_epoll, op, m_socket, &e) == 0)
        m_applied = want;
}

BOOL COxtSocket::WaitPeerSignal(DWORD waitMs, const char* host, int port)
{
    const PeerPtr peer = FindPeer(host, port);
    if (!peer)
        return FALSE;
    plat::Event* events[] = {m_quit.get(), &peer->replyEvent};
    if (plat::WaitWithHold(events, waitMs) != 1)
        return FALSE;
    std::lock_guard lock(peer->replyLock);
    peer->replyEvent.Reset();
    peer->eventSet = false;
    return TRUE;
}
