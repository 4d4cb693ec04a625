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
#include <sys/socket.h>
#include <unistd.h>

#include "net/ByteBuffer.h"
#include "net/OxtChunks.h"
#include "net/OxtCodec.h"
#include "net/OxtPeer.h"
#include "platform/core/Hold.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"
#include "platform/core/Tick.h"

namespace
{

std::atomic<std::uint32_t> g_nextConnectionId{0};

// The worker's set-up must answer within this time, or the connection is not made.
constexpr DWORD kThreadReadyMs = 5000;
// Longest single wait for room in the socket's send buffer.
constexpr int kWritableWaitMs = 1000;
// Room for the layer headers and the cipher padding around the largest message.
constexpr std::size_t kMaxJoinedSize = kOxtMaxMessageSize + 4096;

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

// Polls fd for `events` and the quit descriptor together; true when fd is ready.
bool PollWithQuit(int fd, short events, int quitFd, int timeoutMs)
{
    pollfd fds[2] = {{fd, events, 0}, {quitFd, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, quitFd >= 0 ? 2 : 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || (fds[1].revents & POLLIN))
            return false;
        return (fds[0].revents & (events | POLLERR | POLLHUP)) != 0;
    }
}

// Ends a request's in-flight count and wakes a Close that waits for it.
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

} // namespace

void OxtFreeNotify(WPARAM wParam, LPARAM lParam)
{
    plat::FreePayload(plat::FromParam<OxtDeliveryInfo>(wParam));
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

struct COxtSocket::CodecSettings {
    std::vector<std::uint8_t> key;
    int keyBits;
    std::uint32_t encryptFlags;
    std::uint32_t compressFlags;
};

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
    m_workerOk = false;
    m_sendBroken = false;
    m_helloPending = mode == OXT_MODE_ACCEPT;
    m_socket = socket;
    SetConnectionId(OxtNextConnectionId());
    if (m_socket < 0 || !m_quit->IsValid() || !m_ready->IsValid() || !SetNonBlocking(m_socket)) {
        Close();
        return FALSE;
    }
    const int one = 1;
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    // 2.-4. Connect, the peer, and in hello mode the greeting before the worker starts.
    if (!ConnectSocket(host, port, connectTimeoutS, skipConnect) || !AddPeer(host, port) ||
        (mode == OXT_MODE_HELLO && !SendHello(hello))) {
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
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    SetConnectionId(0);
    m_bytesReceived = 0;
    m_readEvents = 0;
    return RemoveAllPeers();
}

BOOL COxtSocket::IsConnected() const
{
    if (m_socket < 0)
        return FALSE;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    return ::getpeername(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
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
    if (skip)
        return TRUE;
    sockaddr_in address{};
    if (!OxtResolveAddress(host, port, address))
        return FALSE;
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return TRUE;
    if (errno != EINPROGRESS)
        return FALSE;
    const int timeoutMs = std::max(connectTimeoutS, 0) * 1000;
    if (!PollWithQuit(m_socket, POLLOUT, m_quit ? m_quit->Fd() : -1, timeoutMs))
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
    return plat::WaitForAny(events, kThreadReadyMs) == 1 && m_workerOk.load();
}

// The worker: waits for bytes, the peer's close or an error on the socket, and for the quit event.
// Once the stream has ended or failed it stops watching the socket, so a dead socket cannot spin
// it, and waits for Close.
void COxtSocket::Run()
{
    const int socket = m_socket;
    const int quitFd = m_quit->Fd();
    m_workerOk = socket >= 0 && quitFd >= 0;
    m_ready->Set();
    if (!m_workerOk)
        return;
    bool watching = true;
    for (;;) {
        pollfd fds[2] = {{quitFd, POLLIN, 0}, {watching ? socket : -1, POLLIN | POLLRDHUP, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents & POLLIN)
            return;
        if (!fds[1].revents)
            continue;
        ReadEnd end = ReadEnd::More;
        if (!OnReadable(end))
            PostError();
        if (end == ReadEnd::Closed)
            PostClosed();
        else if (end == ReadEnd::Failed)
            PostError();
        if (end != ReadEnd::More)
            watching = false;
    }
}

BOOL COxtSocket::WaitPeerSignal(DWORD waitMs, const char* host, int port)
{
    const PeerPtr peer = FindPeer(host, port);
    if (!peer)
        return FALSE;
    plat::Event* events[] = {m_quit.get(), &peer->replyEvent};
    if (plat::WaitForAny(events, waitMs) != 1)
        return FALSE;
    peer->replyEvent.Reset();
    return TRUE;
}

// ---- Receiving (worker thread) ----

BOOL COxtSocket::OnReadable(ReadEnd& end)
{
    const std::uint32_t event = m_readEvents.fetch_add(1) + 1;
    const std::size_t n = ReadSocket(end);
    m_bytesReceived.fetch_add(n);
    const PeerPtr peer = GetFirstPeer();
    if (!peer || n == 0)
        return TRUE;
    if (event == 1 && SignalPeer(*peer)) {
        peer->receive.Reset(); // the server's handshake carries no frame
        return TRUE;
    }
    return ProcessReceived(*peer);
}

// Reads what the socket holds, up to a bound per event so that a flooding peer cannot make the
// receive buffer grow without limit: the rest waits for the next poll.
std::size_t COxtSocket::ReadSocket(ReadEnd& end)
{
    constexpr int kMaxReadsPerEvent = 16;
    std::uint8_t block[4096];
    const std::size_t chunk = std::min(GetReadChunkSize(), sizeof block);
    const PeerPtr peer = GetFirstPeer();
    std::size_t total = 0;
    end = ReadEnd::More;
    for (int i = 0; i < kMaxReadsPerEvent; ++i) {
        const std::ptrdiff_t n = Receive({block, chunk});
        if (n > 0) {
            total += static_cast<std::size_t>(n);
            const std::span<const std::uint8_t> data(block, static_cast<std::size_t>(n));
            if (peer && !OnReceiveHook(*peer, data))
                peer->receive.Append(data);
            continue;
        }
        if (n == 0)
            end = ReadEnd::Closed;
        else if (errno == EINTR)
            continue;
        else if (errno != EAGAIN && errno != EWOULDBLOCK)
            end = ReadEnd::Failed;
        break;
    }
    return total;
}

// Cuts the peer's buffered bytes into frames. A length word that no frame can have leaves the
// stream out of step: it stays and the stream is reported broken on every read, without waiting
// for the bytes such a length would claim. What follows it can never be cut into frames, so it is
// not kept: a peer that goes on sending cannot make the buffer grow.
BOOL COxtSocket::ProcessReceived(OxtPeer& peer)
{
    if (m_helloPending) {
        std::span<const std::uint8_t> greeting;
        std::size_t size = 0;
        switch (net::ParseHello(peer.receive.Bytes(), kOxtMaxHelloSize, greeting, size)) {
        case net::HelloStatus::NeedMore:
            return TRUE;
        case net::HelloStatus::Refused:
            return FALSE;
        case net::HelloStatus::Ok:
            peer.receive.Discard(size);
            m_helloPending = false;
            break;
        }
    }
    while (peer.receive.GetSize() > 4) {
        const std::span<const std::uint8_t> bytes = peer.receive.Bytes();
        const auto length = static_cast<std::int32_t>(plat::GetU32LE(bytes.data()));
        if (net::CheckFrameLength(length, m_maxPartSize) != net::FrameStatus::Ok) {
            peer.receive.Truncate(4);
            return FALSE;
        }
        net::FrameView frame;
        const net::FrameStatus status = CheckFrame(bytes, frame);
        if (status == net::FrameStatus::NeedMore)
            return TRUE;
        const std::size_t size = static_cast<std::size_t>(length) + 4;
        if (status == net::FrameStatus::Ignored) {
            peer.receive.Discard(size);
            continue;
        }
        const BOOL ok = status == net::FrameStatus::Ok && DispatchFrame(frame, peer);
        peer.receive.Discard(size);
        if (!ok)
            return FALSE;
    }
    return TRUE;
}

std::ptrdiff_t COxtSocket::Receive(std::span<std::uint8_t> buffer)
{
    return ::recv(m_socket, buffer.data(), buffer.size(), 0);
}

net::FrameStatus COxtSocket::CheckFrame(std::span<const std::uint8_t> stream, net::FrameView& frame)
{
    return net::CheckFrame(stream, m_maxPartSize, frame);
}

BOOL COxtSocket::DispatchFrame(const net::FrameView& frame, OxtPeer& peer)
{
    const OxtFrameHeader& h = frame.header;
    if (h.type == OXT_TYPE_MESSAGE) {
        const auto reset = [&] {
            peer.currentMessageId = 0;
            peer.lastMessagePart = 0;
            peer.message.Reset();
        };
        if (peer.currentMessageId == 0) {
            if (h.partNo != 1)
                return TRUE; // a part of a message whose start was lost
            peer.currentMessageId = h.messageId;
        } else if (h.messageId != peer.currentMessageId || h.partNo != peer.lastMessagePart + 1) {
            reset(); // a gap: the message being joined is lost, and so is this frame
            return TRUE;
        }
        peer.lastMessagePart = h.partNo;
        if (!AppendPart(peer.message, frame)) {
            reset();
            return FALSE;
        }
        if (h.lastPart) {
            DeliverMessage(peer.message.Bytes());
            reset();
        }
        return TRUE;
    }

    // A reply part is checked against the expectation and appended in one step.
    std::lock_guard lock(peer.expectationLock);
    const auto clear = [&] {
        peer.expectedReplyId = 0;
        peer.lastReplyPart = 0;
        peer.replyBuffer.Reset();
    };
    if (peer.expectedReplyId == 0)
        return FALSE;
    if (h.messageId < peer.expectedReplyId)
        return TRUE; // a part of an older reply
    if (h.messageId > peer.expectedReplyId) {
        clear();
        return FALSE;
    }
    if (h.partNo < peer.lastReplyPart + 1)
        return TRUE; // a repeated part
    if (h.partNo > peer.lastReplyPart + 1 || !AppendPart(peer.replyBuffer, frame)) {
        clear();
        return FALSE;
    }
    peer.lastReplyPart = h.partNo;
    if (h.lastPart)
        DeliverReply(peer.replyBuffer.Bytes(), peer);
    return TRUE;
}

// [OxtDeliveryInfo] in front of the first part, then [u32 n][n bytes] per part; false when the
// message would grow past the largest this side takes.
BOOL COxtSocket::AppendPart(CByteBuffer& buffer, const net::FrameView& frame)
{
    const OxtFrameHeader& h = frame.header;
    std::vector<std::uint8_t> bytes;
    plat::ByteWriter out(bytes);
    if (h.partNo == 1) {
        buffer.Reset();
        OxtDeliveryInfo info;
        info.socket = static_cast<std::uint32_t>(m_socket);
        info.messageId = static_cast<std::uint32_t>(h.messageId);
        info.replyExpected = h.replyExpected;
        info.connectionId = GetConnectionId();
        info.Write(out);
    }
    if (buffer.GetSize() + bytes.size() + 4 + frame.chunk.size() > kMaxJoinedSize)
        return FALSE;
    out.WriteU32(static_cast<std::uint32_t>(frame.chunk.size()));
    out.WriteBytes(frame.chunk);
    buffer.Append(bytes);
    return TRUE;
}

bool COxtSocket::DecodeJoined(std::span<const std::uint8_t> joined, OxtDeliveryInfo& info,
                              OxtMessage& message)
{
    plat::ByteReader in(joined);
    if (!info.Read(in))
        return false;
    CByteBuffer decoded;
    if (JoinChunks(in.Rest(), decoded) <= 0)
        return false;
    const auto settings = Codec();
    COxtCodec codec(settings->key, settings->keyBits, settings->encryptFlags,
                    settings->compressFlags);
    if (decoded.GetSize() > kMaxJoinedSize || !codec.Process(decoded, OXT_DECODE))
        return false;
    return net::ReadPlainMessage(decoded.Bytes(), message);
}

// An undecodable message is dropped without a report.
BOOL COxtSocket::DeliverMessage(std::span<const std::uint8_t> joined)
{
    auto* info = plat::NewPayload<OxtDeliveryInfo>();
    auto* message = plat::NewPayload<OxtMessage>();
    if (!DecodeJoined(joined, *info, *message)) {
        OxtFreeNotify(plat::ToWParam(info), plat::ToLParam(message));
        return FALSE;
    }
    return Deliver(info, message);
}

// Called under the expectation lock. An undecodable reply is dropped and the expectation stays,
// so the request runs into its time-out.
BOOL COxtSocket::DeliverReply(std::span<const std::uint8_t> joined, OxtPeer& peer)
{
    OxtDeliveryInfo info;
    OxtMessage message;
    if (!DecodeJoined(joined, info, message))
        return FALSE;
    {
        std::lock_guard lock(peer.replyLock);
        peer.reply = std::move(message);
        peer.replyId = static_cast<std::int32_t>(info.messageId);
    }
    peer.expectedReplyId = 0;
    peer.lastReplyPart = 0;
    peer.replyBuffer.Reset();
    peer.replyEvent.Set();
    return TRUE;
}

bool COxtSocket::Deliver(OxtDeliveryInfo* info, OxtMessage* message)
{
    const WPARAM w = plat::ToWParam(info);
    const LPARAM l = plat::ToLParam(message);
    if (m_ownerWindow)
        return plat::PostOwned(m_ownerWindow, WM_OXT_NOTIFY, w, l, OxtFreeNotify);
    if (m_ownerThread)
        return plat::PostThreadOwned(m_ownerThread, WM_OXT_NOTIFY, w, l, OxtFreeNotify);
    OxtFreeNotify(w, l);
    return false;
}

void COxtSocket::Post(std::uint32_t number)
{
    if (!m_ownerWindow && !m_ownerThread)
        return;
    auto* info = plat::NewPayload<OxtDeliveryInfo>();
    info->socket = static_cast<std::uint32_t>(m_socket);
    info->connectionId = GetConnectionId();
    auto* message = plat::NewPayload<OxtMessage>();
    message->head.SetNumber(number);
    Deliver(info, message);
}

BOOL COxtSocket::PostError()
{
    Post(OXT_MSG_ERROR);
    return TRUE;
}

BOOL COxtSocket::PostClosed()
{
    Post(OXT_MSG_CLOSED);
    return TRUE;
}

BOOL COxtSocket::SignalPeer(OxtPeer& peer)
{
    if (m_mode != OXT_MODE_SERVER_FIRST)
        return FALSE;
    peer.replyEvent.Set();
    return TRUE;
}

// ---- Sending (caller's thread) ----

BOOL COxtSocket::Request(const OxtDeliveryInfo& send, const OxtMessage& request, OxtMessage* reply,
                         int* timedOut, DWORD waitMs, std::uint32_t encryptFlags,
                         std::uint32_t compressFlags, BOOL crc, const char* host, int port)
{
    InFlightGuard inFlight(m_requestsInFlight);
    const PeerPtr peer = PeerFor(host, port);
    if (!peer || peer->disableCount.load() > 0 || !m_quit)
        return FALSE;
    if (timedOut)
        *timedOut = 0;
    const bool wantReply = send.replyExpected != 0;
    std::int32_t id = 0;
    if (!SendMessageFrames(request, OXT_TYPE_MESSAGE, 0, wantReply, encryptFlags, compressFlags,
                           crc, *peer, &id))
        return FALSE;
    if (!wantReply)
        return TRUE;

    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        plat::Event* events[] = {m_quit.get(), &peer->replyEvent};
        if (elapsed > waitMs || plat::WaitWithHold(events, waitMs - elapsed) != 1) {
            if (timedOut)
                *timedOut = 1;
            return FALSE;
        }
        std::lock_guard lock(peer->replyLock);
        if (peer->replyId == id) {
            if (reply)
                *reply = std::move(peer->reply);
            OxtFreeMessage(peer->reply);
            peer->replyId = 0;
            return TRUE;
        }
        // Not the reply to this request: forget it and wait on.
        OxtFreeMessage(peer->reply);
        peer->replyId = 0;
        peer->replyEvent.Reset();
    }
}

BOOL COxtSocket::Reply(std::int32_t requestId, const OxtMessage& reply)
{
    InFlightGuard inFlight(m_requestsInFlight);
    const PeerPtr peer = GetFirstPeer();
    return peer && requestId > 0 &&
           SendMessageFrames(reply, OXT_TYPE_REPLY, requestId, false, 0, 0, TRUE, *peer, nullptr);
}

BOOL COxtSocket::SendMessageFrames(const OxtMessage& message, std::uint32_t type,
                                   std::int32_t replyToId, bool replyExpected,
                                   std::uint32_t encryptFlags, std::uint32_t compressFlags,
                                   BOOL crc, OxtPeer& peer, std::int32_t* messageId)
{
    if (peer.disableCount.load() > 0 || m_sendBroken || message.bodyLength < 0 ||
        static_cast<std::size_t>(message.bodyLength) > kOxtMaxMessageSize ||
        (message.bodyLength > 0 && !message.body))
        return FALSE;
    CByteBuffer encoded;
    net::WritePlainMessage(message.head,
                           std::span<const std::uint8_t>(
                               message.body.get(), static_cast<std::size_t>(message.bodyLength)),
                           encoded);
    const auto settings = Codec();
    COxtCodec codec(settings->key, settings->keyBits,
                    encryptFlags ? encryptFlags : settings->encryptFlags,
                    compressFlags ? compressFlags : settings->compressFlags);
    CByteBuffer chunks;
    if (!codec.Process(encoded, OXT_ENCODE) || SplitChunks(encoded.Bytes(), chunks) <= 0)
        return FALSE;
    const std::int32_t id =
        type == OXT_TYPE_REPLY ? replyToId : peer.messageIdCounter.fetch_add(1) + 1;
    if (messageId)
        *messageId = id;
    if (replyExpected)
        SetExpectedReply(id, peer);
    return SendChunks(chunks, type, id, replyExpected, crc, peer);
}

BOOL COxtSocket::SendChunks(const CByteBuffer& chunks, std::uint32_t type, std::int32_t messageId,
                            bool replyExpected, BOOL crc, OxtPeer& peer)
{
    if (peer.disableCount.load() > 0 || !IsConnected())
        return FALSE;
    OxtFrameHeader header;
    header.type = type;
    header.replyExpected = replyExpected ? 1 : 0;
    header.messageId = messageId;
    const std::span<const std::uint8_t> all = chunks.Bytes();
    std::size_t offset = 0;
    while (all.size() - offset > 4) {
        const std::uint32_t n = plat::GetU32LE(all.data() + offset);
        if (all.size() - offset - 4 < n)
            return FALSE;
        header.serial = peer.frameSerialCounter.fetch_add(1) + 1;
        header.partNo += 1;
        header.lastPart = all.size() - offset - 4 - n <= 4 ? 1 : 0;
        if (!SendFrame(all.subspan(offset + 4, n), header, crc))
            return FALSE;
        offset += 4 + n;
    }
    return TRUE;
}

// A frame that goes out only in part leaves the stream out of step for good: the connection is
// reported broken and sends nothing more.
BOOL COxtSocket::SendFrame(std::span<const std::uint8_t> chunk, OxtFrameHeader& header, BOOL crc)
{
    if (m_sendBroken || !IsConnected())
        return FALSE;
    std::vector<std::uint8_t> frame;
    if (!net::BuildFrame(header, chunk, crc || m_crcEveryFrame, frame))
        return FALSE;
    if (SendAll(frame) == frame.size())
        return TRUE;
    m_sendBroken = true;
    PostError();
    return FALSE;
}

std::size_t COxtSocket::SendAll(std::span<const std::uint8_t> bytes)
{
    std::size_t total = 0;
    const int quitFd = m_quit ? m_quit->Fd() : -1;
    while (total < bytes.size()) {
        const std::ptrdiff_t n = Send(bytes.subspan(total));
        if (n > 0) {
            total += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            PollWithQuit(m_socket, POLLOUT, quitFd, kWritableWaitMs))
            continue;
        break;
    }
    return total;
}

std::ptrdiff_t COxtSocket::Send(std::span<const std::uint8_t> bytes)
{
    return ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// [u32 length][bytes], without a frame; an empty greeting sends the game's own text with its NUL.
BOOL COxtSocket::SendHello(std::span<const std::uint8_t> hello)
{
    if (!IsConnected())
        return FALSE;
    std::vector<std::uint8_t> bytes;
    if (hello.empty()) {
        bytes = net::BuildHello();
    } else {
        plat::ByteWriter out(bytes);
        out.WriteU32(static_cast<std::uint32_t>(hello.size()));
        out.WriteBytes(hello);
    }
    return SendAll(bytes) == bytes.size();
}

void COxtSocket::SetExpectedReply(std::int32_t messageId, OxtPeer& peer)
{
    std::lock_guard lock(peer.expectationLock);
    peer.replyBuffer.Reset();
    peer.expectedReplyId = messageId;
    peer.lastReplyPart = 0;
    if (messageId == 0)
        return;
    std::lock_guard replyLock(peer.replyLock);
    OxtFreeMessage(peer.reply);
    peer.replyId = 0;
    peer.replyEvent.Reset();
}

void COxtSocket::GetExpectedReply(std::int32_t& messageId, std::int32_t& lastPart, OxtPeer& peer)
{
    std::lock_guard lock(peer.expectationLock);
    messageId = peer.expectedReplyId;
    lastPart = peer.lastReplyPart;
}

int COxtSocket::SplitChunks(std::span<const std::uint8_t> in, CByteBuffer& out)
{
    return OxtSplitChunks(in, out, m_maxPartSize);
}

int COxtSocket::JoinChunks(std::span<const std::uint8_t> in, CByteBuffer& out)
{
    return OxtJoinChunks(in, out, m_maxPartSize);
}
