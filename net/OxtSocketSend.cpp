// The sending half of the connection, on the caller's thread: requests and their replies,
// replies of the serving side, frames, the greeting and the reply expectation.
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/socket.h>

#include "net/ByteBuffer.h"
#include "net/OxtChunks.h"
#include "net/OxtCodec.h"
#include "net/OxtPeer.h"
#include "net/OxtSendQueue.h"
#include "net/OxtSocket.h"
#include "net/OxtSocketShared.h"
#include "platform/core/Hold.h"
#include "platform/core/Tick.h"

using net::socket_detail::InFlightGuard;
using net::socket_detail::kWritableWaitMs;
using net::socket_detail::PollWithQuit;

namespace
{

// How long a request that may read its own reply waits on the socket itself before it leaves
// the reading to the worker and sleeps on the reply event. A reply on a near server comes within
// this time and wakes the requesting thread alone, as a plain read would; a far one costs this
// much of the wait, held, and no CPU.
constexpr auto kReplyWatch = std::chrono::milliseconds(2);

// Where the worker must read (the serving side), how long a request looks for its reply awake.
constexpr auto kReplySpin = std::chrono::microseconds(100);

// Spinning helps only where the worker has a processor of its own meanwhile.
const bool g_spinHelps = std::thread::hardware_concurrency() > 1;

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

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
    if (CallerMayRead() ? WatchForReply(*peer, id, waitMs) : SpinForReply(*peer, id, waitMs)) {
        std::lock_guard lock(peer->replyLock);
        if (TakeReply(*peer, id, reply))
            return TRUE;
    }
    for (;;) {
        {
            // Announced under the lock, so the worker sets the event for a reply stored after
            // the check.
            std::lock_guard lock(peer->replyLock);
            if (TakeReply(*peer, id, reply))
                return TRUE;
            peer->waiterAsleep = true;
        }
        const DWORD elapsed = GetTickCount() - start;
        plat::Event* events[] = {m_quit.get(), &peer->replyEvent};
        const bool woken = elapsed <= waitMs && plat::WaitWithHold(events, waitMs - elapsed) == 1;
        std::lock_guard lock(peer->replyLock);
        peer->waiterAsleep = false;
        if (!woken) {
            if (timedOut)
                *timedOut = 1;
            return FALSE;
        }
        if (TakeReply(*peer, id, reply))
            return TRUE;
        // Not the reply to this request: forget it and wait on.
        OxtFreeMessage(peer->reply);
        peer->replyId = 0;
        peer->replyEvent.Reset();
        peer->eventSet = false;
    }
}

// True when the reply to `id` was stored within the spin (bounded by the request's own wait).
bool COxtSocket::SpinForReply(OxtPeer& peer, std::int32_t id, DWORD waitMs)
{
    if (!g_spinHelps || waitMs == 0)
        return false;
    const auto limit =
        std::min<std::chrono::microseconds>(kReplySpin, std::chrono::milliseconds(waitMs));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (peer.replyId.load(std::memory_order_acquire) == id)
                return true;
            CpuRelax();
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

// True when the reply to `id` was stored within the watch (bounded by the request's own wait).
// The request reads the socket itself meanwhile; the worker keeps off it, and what the worker
// had already read before is seen in the stored reply. The end of the stream or the quit event
// ends the watch early, and the wait that follows reports it.
bool COxtSocket::WatchForReply(OxtPeer& peer, std::int32_t id, DWORD waitMs)
{
    using Clock = std::chrono::steady_clock;
    if (waitMs == 0)
        return false;
    const auto deadline =
        Clock::now() + std::min<Clock::duration>(kReplyWatch, std::chrono::milliseconds(waitMs));
    plat::Event* quit[] = {m_quit.get()};
    const plat::WaitDescriptor socket[] = {{m_socket, POLLIN | POLLRDHUP}};
    SetCallerWatching(true);
    bool got = false;
    {
        std::lock_guard lock(m_receiveLock);
        for (;;) {
            if (peer.replyId.load(std::memory_order_acquire) == id) {
                got = true;
                break;
            }
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero() || m_callerReadEnd.load() != 0)
                break;
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
            const int r = plat::WaitWithHold(quit, socket, static_cast<DWORD>((us + 999) / 1000));
            if (r != 1)
                break;
            ReadForReply();
        }
    }
    SetCallerWatching(false);
    return got;
}

// Under the reply lock: moves the stored reply out when it answers `id`.
bool COxtSocket::TakeReply(OxtPeer& peer, std::int32_t id, OxtMessage* reply)
{
    if (peer.replyId.load(std::memory_order_relaxed) != id)
        return false;
    if (reply)
        *reply = std::move(peer.reply);
    OxtFreeMessage(peer.reply);
    peer.replyId = 0;
    return true;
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

// Builds every frame of the message first, so that it goes out in one write.
BOOL COxtSocket::SendChunks(const CByteBuffer& chunks, std::uint32_t type, std::int32_t messageId,
                            bool replyExpected, BOOL crc, OxtPeer& peer)
{
    if (peer.disableCount.load() > 0 || m_sendBroken || !IsConnected())
        return FALSE;
    OxtFrameHeader header;
    header.type = type;
    header.replyExpected = replyExpected ? 1 : 0;
    header.messageId = messageId;
    const std::span<const std::uint8_t> all = chunks.Bytes();
    std::vector<std::uint8_t> frames;
    frames.reserve(all.size() + (all.size() / m_maxPartSize + 1) * (4 + kOxtFrameOverhead));
    std::size_t offset = 0;
    while (all.size() - offset > 4) {
        const std::uint32_t n = plat::GetU32LE(all.data() + offset);
        if (all.size() - offset - 4 < n)
            return FALSE;
        header.serial = peer.frameSerialCounter.fetch_add(1) + 1;
        header.partNo += 1;
        header.lastPart = all.size() - offset - 4 - n <= 4 ? 1 : 0;
        if (!net::BuildFrame(header, all.subspan(offset + 4, n), crc || m_crcEveryFrame, frames))
            return FALSE;
        offset += 4 + n;
    }
    return SendFrames(frames);
}

BOOL COxtSocket::SendFrame(std::span<const std::uint8_t> chunk, OxtFrameHeader& header, BOOL crc)
{
    if (m_sendBroken || !IsConnected())
        return FALSE;
    std::vector<std::uint8_t> frame;
    if (!net::BuildFrame(header, chunk, crc || m_crcEveryFrame, frame))
        return FALSE;
    return SendFrames(frame);
}

// Frames that go out only in part leave the stream out of step for good: the connection is
// reported broken and sends nothing more. So is a peer that lets its queue overflow.
BOOL COxtSocket::SendFrames(std::span<const std::uint8_t> frames)
{
    if (m_sendBroken || !IsConnected())
        return FALSE;
    if (m_sendQueue) {
        switch (m_sendQueue->Push(m_socket, frames)) {
        case net::OxtSendQueue::Result::Started:
            m_wake->Set();
            [[fallthrough]];
        case net::OxtSendQueue::Result::Done:
            return TRUE;
        case net::OxtSendQueue::Result::Full:
        case net::OxtSendQueue::Result::Failed:
            break;
        }
    } else if (SendAll(frames) == frames.size()) {
        return TRUE;
    }
    BreakSending();
    return FALSE;
}

// Once only: what waits is dropped and the owner is told.
void COxtSocket::BreakSending()
{
    if (m_sendBroken.exchange(true))
        return;
    if (m_sendQueue)
        m_sendQueue->Clear();
    PostError();
}

// Worker: writes queued bytes as the socket makes room.
void COxtSocket::FlushQueued()
{
    if (m_sendQueue->Flush(m_socket) == net::OxtSendQueue::Result::Failed)
        BreakSending();
}

std::size_t COxtSocket::SendAll(std::span<const std::uint8_t> bytes)
{
    std::size_t total = 0;
    while (total < bytes.size()) {
        const std::ptrdiff_t n = Send(bytes.subspan(total));
        if (n > 0) {
            total += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            PollWithQuit(m_socket, POLLOUT, m_quit.get(), kWritableWaitMs))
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
    if (peer.eventSet) {
        peer.replyEvent.Reset();
        peer.eventSet = false;
    }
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
