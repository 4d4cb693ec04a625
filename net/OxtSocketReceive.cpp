// The receiving half of the connection, on its worker thread: reading, cutting frames, joining
// parts, replies against the expectation, decoding and delivery.
#include <algorithm>
#include <cerrno>
#include <mutex>

#include <poll.h>
#include <sys/socket.h>

#include "net/ByteBuffer.h"
#include "net/OxtCodec.h"
#include "net/OxtHeldBytes.h"
#include "net/OxtLog.h"
#include "net/OxtPeer.h"
#include "net/OxtSocket.h"
#include "net/OxtSocketShared.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"

using net::socket_detail::kMaxJoinedSize;

namespace
{

// The codec's outermost layer is the cipher's; true when it is on, with nothing but its bit.
bool IsEnciphered(const CByteBuffer& coded)
{
    plat::ByteReader in(coded.Bytes());
    OxtLayerHeader cipher;
    return cipher.Read(in) && (cipher.flags & ~(OXT_ENCODE | OXT_DECODE)) == OXT_FLAG_AES;
}

} // namespace

// A client's request may read its own reply: the serving side's limits and greeting, and the
// server's handshake in server-first mode, stay with the worker.
bool COxtSocket::CallerMayRead() const
{
    return (m_mode == OXT_MODE_HELLO || (m_mode == OXT_MODE_SERVER_FIRST && m_readEvents > 0)) &&
           m_deliveryLimit == 0 && m_callerReadEnd.load() == 0;
}

// What the worker would do on a read event, on the requesting thread, which holds the receive
// lock. The reply then needs no thread to be woken.
void COxtSocket::ReadForReply()
{
    // Only reads that found bytes count as read events.
    ReadEnd end = ReadEnd::More;
    const std::size_t n = ReadSocket(end);
    if (n > 0) {
        m_readEvents.fetch_add(1);
        m_bytesReceived.fetch_add(n);
        const PeerPtr peer = GetFirstPeer();
        if (peer && !ProcessReceived(*peer))
            PostError();
    }
    if (end != ReadEnd::More) {
        m_callerReadEnd = static_cast<int>(end);
        m_wake->Set();
    }
}

// Worker: reports the end of the stream a request saw, as if it had read it itself.
void COxtSocket::TakeCallerReadEnd(bool& watching)
{
    const int seen = m_callerReadEnd.exchange(0);
    if (seen == 0 || !watching)
        return;
    watching = false;
    if (seen == static_cast<int>(ReadEnd::Closed)) {
        PostClosed();
    } else {
        m_connected = false;
        PostError();
    }
}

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
// receive buffer grow without limit: the rest waits for the next poll. A read that does not fill
// the block has emptied the socket, so no further read is made to hear that.
std::size_t COxtSocket::ReadSocket(ReadEnd& end)
{
    constexpr int kMaxReadsPerEvent = 4;
    std::uint8_t block[16384];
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
            if (static_cast<std::size_t>(n) < chunk)
                break;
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
        if (DeliveryFull()) {
            m_held = true; // the worker goes on once the owner has handled one
            return TRUE;
        }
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
    // A connection that enciphers takes nothing else: a message with the cipher layer off may
    // come from anyone on the path, not from the peer that holds the key.
    if ((settings->encryptFlags & OXT_FLAG_AES) != 0 && !IsEnciphered(decoded))
        return false;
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
    // Counted until the receiver frees it. Reading on is what lets a synchronous reply behind a
    // held receiver through, so past the cap a notification is dropped rather than waited for.
    const std::size_t held = sizeof(OxtDeliveryInfo) + sizeof(OxtMessage) +
                             static_cast<std::size_t>(message->bodyLength);
    if (!net::ChargeHeldBytes(info->connectionId, held, kOxtMaxHeldNotifyBytes)) {
        OxtLogWrite("notify dropped! held = %lu, len = %ld",
                    static_cast<unsigned long>(net::HeldBytes(info->connectionId)),
                    static_cast<long>(message->bodyLength));
        OxtFreeNotify(plat::ToWParam(info), plat::ToLParam(message));
        return FALSE;
    }
    info->heldBytes = static_cast<std::uint32_t>(held);
    // Counted before the post: the owner may handle it before the post returns.
    if (m_deliveryLimit > 0)
        m_delivered.fetch_add(1);
    if (Deliver(info, message))
        return TRUE;
    if (m_deliveryLimit > 0)
        m_delivered.fetch_sub(1);
    return FALSE;
}

// Called under the expectation lock. An undecodable reply is dropped and the expectation stays,
// so the request runs into its time-out.
BOOL COxtSocket::DeliverReply(std::span<const std::uint8_t> joined, OxtPeer& peer)
{
    OxtDeliveryInfo info;
    OxtMessage message;
    if (!DecodeJoined(joined, info, message))
        return FALSE;
    peer.expectedReplyId = 0;
    peer.lastReplyPart = 0;
    peer.replyBuffer.Reset();
    // A request that is still awake sees the id; only a sleeping one needs the event.
    std::lock_guard lock(peer.replyLock);
    peer.reply = std::move(message);
    peer.replyId.store(static_cast<std::int32_t>(info.messageId), std::memory_order_release);
    if (peer.waiterAsleep && !peer.eventSet) {
        peer.replyEvent.Set();
        peer.eventSet = true;
    }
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
    std::lock_guard lock(peer.replyLock);
    peer.replyEvent.Set();
    peer.eventSet = true;
    return TRUE;
}
