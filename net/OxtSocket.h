#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "net/OxtLock.h"
#include "net/OxtWire.h"
#include "net/OxtZlib.h"
#include "platform/core/Event.h"
#include "platform/core/WinTypes.h"
#include "platform/core/WindowHandle.h"

struct OxtPeer;
class CByteBuffer;
struct sockaddr_in;
namespace net
{
class OxtSendQueue;
}

// Modes of a connection: the connecting side sends the greeting before any frame; in server-first
// mode the first bytes that arrive are the server's handshake and are dropped. Accept mode is the
// serving side: it takes the client's greeting off the front of the stream.
constexpr int OXT_MODE_HELLO = 0;
constexpr int OXT_MODE_SERVER_FIRST = 1;
constexpr int OXT_MODE_ACCEPT = 2;

// kOxtMaxMessageSize (net/OxtZlib.h) bounds every message this side joins, decodes or sends.
// Longest greeting accepted in accept mode.
constexpr std::size_t kOxtMaxHelloSize = 256;

// Frees what one WM_OXT_NOTIFY carries: the OxtDeliveryInfo in wParam and the OxtMessage (with its
// body) in lParam. The receiver calls it when done; the library calls it when a post fails.
void OxtFreeNotify(WPARAM wParam, LPARAM lParam);

// Process-wide, first id 1: each connection gets a new one, so messages still queued from an
// earlier connection can be told apart.
std::uint32_t OxtNextConnectionId();

// Resolves an IPv4 address: "" is the any-address, then dotted form, then a name look-up. Names
// are at most 127 characters.
bool OxtResolveAddress(const char* host, int port, sockaddr_in& out);

// One TCP connection with its worker thread. The worker waits on the socket with poll() and on
// the quit event, reads, cuts frames, joins parts, decodes and delivers; the caller's thread
// connects, sends and waits for replies. Failures after creation arrive as WM_OXT_NOTIFY messages
// OXT_MSG_ERROR and OXT_MSG_CLOSED; the library never closes a connection by itself.
//
// Not here: a hidden socket window (CreateSocketWindow) and the
// writable notification (OnWritable): the worker polls the socket itself, and a sender that finds
// the socket full polls it for room.
class COxtSocket
{
public:
    // The key is copied; maxPartSize is at most 4000.
    COxtSocket(std::span<const std::uint8_t> key, int keyBits, std::uint32_t encryptFlags,
               std::uint32_t compressFlags, bool crcEveryFrame, std::size_t maxPartSize);
    virtual ~COxtSocket();
    COxtSocket(const COxtSocket&) = delete;
    COxtSocket& operator=(const COxtSocket&) = delete;

    // A new socket, connected within connectTimeoutS, then Create.
    virtual BOOL Connect(const char* host, int port, int connectTimeoutS,
                         plat::WindowHandle ownerWindow, DWORD ownerThread, int mode,
                         std::span<const std::uint8_t> hello, DWORD waitMs);
    // Stops the worker, closes the socket and frees the peers; safe on a closed connection.
    virtual BOOL Close();
    // Create on a socket that is already connected (accepted, or handed over by a proxy). The
    // connection owns the descriptor from now on, also when this fails.
    virtual BOOL Attach(int socket, plat::WindowHandle ownerWindow, DWORD ownerThread, int mode,
                        std::span<const std::uint8_t> hello, DWORD waitMs, const char* host,
                        int port);

    // Sends a message and, when send.replyExpected is 1, waits up to waitMs for its reply, which is
    // copied into *reply. Flags of 0 take the connection's. False with *timedOut = 1 when no reply
    // came (or the connection closed meanwhile); false with *timedOut = 0 when it could not send.
    virtual BOOL Request(const OxtDeliveryInfo& send, const OxtMessage& request, OxtMessage* reply,
                         int* timedOut, DWORD waitMs, std::uint32_t encryptFlags = 0,
                         std::uint32_t compressFlags = 0, BOOL crc = TRUE,
                         const char* host = nullptr, int port = 0);
    // The serving side's answer to a request: a type-2 message with the request's message id.
    virtual BOOL Reply(std::int32_t requestId, const OxtMessage& reply);

    virtual int GetSocket() const { return m_socket; }
    virtual std::uint32_t GetConnectionId() const { return m_connectionId.load(); }
    virtual void SetConnectionId(std::uint32_t id) { m_connectionId.exchange(id); }
    virtual BOOL IsConnected() const;
    virtual BOOL SetCodec(std::span<const std::uint8_t> key, int keyBits,
                          std::uint32_t encryptFlags, std::uint32_t compressFlags);

    // The receive path without a socket: one peer ":0", messages delivered to the owner. Feed
    // hands it bytes as one read would; false where the worker would post OXT_MSG_ERROR.
    BOOL OpenForFeed(plat::WindowHandle ownerWindow, DWORD ownerThread);
    BOOL Feed(std::span<const std::uint8_t> bytes);

    // Bounds for the serving side, set before Attach (0, the default: no bound). With a delivery
    // limit the worker stops reading once that many messages wait to be handled, and goes on when
    // the owner reports one handled. With a send-queue limit sends never wait for the socket: what
    // it cannot take at once waits in a queue the worker writes out, and a peer that lets more
    // than the limit pile up is dropped (sending refused, OXT_MSG_ERROR posted).
    void SetDeliveryLimit(int messages) { m_deliveryLimit = messages; }
    void SetSendQueueLimit(std::size_t bytes) { m_sendQueueLimit = bytes; }
    // The owner is done with a message this connection delivered; others are ignored.
    void MessageHandled(const OxtDeliveryInfo& info);

    // Bytes and read events since creation.
    std::uint64_t BytesReceived() const { return m_bytesReceived.load(); }
    std::uint32_t ReadEvents() const { return m_readEvents.load(); }

protected:
    using PeerPtr = std::shared_ptr<OxtPeer>;

    virtual BOOL Create(int socket, plat::WindowHandle ownerWindow, DWORD ownerThread, int mode,
                        std::span<const std::uint8_t> hello, DWORD waitMs, const char* host,
                        int port, int connectTimeoutS, bool skipConnect);
    virtual void DisablePeers();
    virtual BOOL RemoveAllPeers();
    virtual BOOL AddPeer(const char* host, int port);
    virtual PeerPtr FindPeer(const char* host, int port, std::string* key = nullptr);
    virtual PeerPtr GetFirstPeer(std::string* key = nullptr);
    virtual void SetPeer(const char* host, int port, PeerPtr peer);
    virtual int CreateSocket();
    virtual BOOL ConnectSocket(const char* host, int port, int connectTimeoutS, bool skip);
    virtual BOOL Bind(const char* host, int port);
    virtual BOOL WaitThreadReady();
    virtual void Run();
    virtual BOOL WaitPeerSignal(DWORD waitMs, const char* host, int port);

    // Receiving (worker thread). A read ends when the socket has nothing more, when the peer
    // closed the stream or when the socket failed.
    enum class ReadEnd { More, Closed, Failed };
    virtual BOOL OnReadable(ReadEnd& end);
    virtual std::size_t ReadSocket(ReadEnd& end);
    // One recv on the socket: its result, with errno set on -1.
    virtual std::ptrdiff_t Receive(std::span<std::uint8_t> buffer);
    virtual BOOL ProcessReceived(OxtPeer& peer);
    virtual net::FrameStatus CheckFrame(std::span<const std::uint8_t> stream,
                                        net::FrameView& frame);
    virtual BOOL DispatchFrame(const net::FrameView& frame, OxtPeer& peer);
    virtual BOOL AppendPart(CByteBuffer& buffer, const net::FrameView& frame);
    virtual BOOL DeliverMessage(std::span<const std::uint8_t> joined);
    virtual BOOL DeliverReply(std::span<const std::uint8_t> joined, OxtPeer& peer);
    virtual BOOL PostError();
    virtual BOOL PostClosed();
    virtual BOOL SignalPeer(OxtPeer& peer);
    virtual std::size_t GetReadChunkSize() const { return 16384; }
    // A derived class may consume raw data instead of having it buffered.
    virtual BOOL OnReceiveHook(OxtPeer&, std::span<const std::uint8_t>) { return FALSE; }

    // Sending (caller's thread).
    virtual BOOL SendMessageFrames(const OxtMessage& message, std::uint32_t type,
                                   std::int32_t replyToId, bool replyExpected,
                                   std::uint32_t encryptFlags, std::uint32_t compressFlags,
                                   BOOL crc, OxtPeer& peer, std::int32_t* messageId);
    virtual BOOL SendChunks(const CByteBuffer& chunks, std::uint32_t type, std::int32_t messageId,
                            bool replyExpected, BOOL crc, OxtPeer& peer);
    virtual BOOL SendFrame(std::span<const std::uint8_t> chunk, OxtFrameHeader& header, BOOL crc);
    // Every frame of a message in one write (or into the send queue); a part written breaks the
    // connection.
    virtual BOOL SendFrames(std::span<const std::uint8_t> frames);
    virtual std::size_t SendAll(std::span<const std::uint8_t> bytes);
    // One send on the socket, never raising SIGPIPE: its result, with errno set on -1.
    virtual std::ptrdiff_t Send(std::span<const std::uint8_t> bytes);
    virtual BOOL SendHello(std::span<const std::uint8_t> hello);
    // Sets the expectation, empties the reply being joined, forgets a stored reply and resets the
    // reply event, all in one step before the request goes out. Id 0 clears it.
    virtual void SetExpectedReply(std::int32_t messageId, OxtPeer& peer);
    virtual void GetExpectedReply(std::int32_t& messageId, std::int32_t& lastPart, OxtPeer& peer);

    // The chunk steps at the connection's maximum part size (net/OxtChunks.h).
    virtual int SplitChunks(std::span<const std::uint8_t> in, CByteBuffer& out);
    virtual int JoinChunks(std::span<const std::uint8_t> in, CByteBuffer& out);

private:
    bool DecodeJoined(std::span<const std::uint8_t> joined, OxtDeliveryInfo& info,
                      OxtMessage& message);
    void Post(std::uint32_t number);
    bool Deliver(OxtDeliveryInfo* info, OxtMessage* message);
    PeerPtr PeerFor(const char* host, int port);
    bool SpinForReply(OxtPeer& peer, std::int32_t id, DWORD waitMs);
    bool CallerMayRead() const;
    bool WatchForReply(OxtPeer& peer, std::int32_t id, DWORD waitMs);
    void ReadForReply();
    void SetWorkerInterest(std::uint32_t events);
    void SetCallerWatching(bool watching);
    void ApplyInterest();
    void TakeCallerReadEnd(bool& watching);
    bool TakeReply(OxtPeer& peer, std::int32_t id, OxtMessage* reply);
    bool DeliveryFull() const;
    void BreakSending();
    void FlushQueued();

    int m_socket = -1;
    std::atomic<std::uint32_t> m_connectionId{0};
    // The codec key (copied, so a caller's buffer may go) and flags. SetCodec may come while the
    // worker decodes, so each message takes the current settings whole and keeps them to its end.
    struct CodecSettings;
    std::shared_ptr<const CodecSettings> Codec() const;
    mutable std::mutex m_codecLock;
    std::shared_ptr<const CodecSettings> m_codec;
    bool m_crcEveryFrame;
    std::size_t m_maxPartSize;
    int m_mode = OXT_MODE_HELLO;
    plat::WindowHandle m_ownerWindow = 0;
    DWORD m_ownerThread = 0;

    std::thread m_worker;
    std::unique_ptr<plat::Event> m_quit;  // manual; wakes every wait of the connection
    std::unique_ptr<plat::Event> m_ready; // manual; the worker's set-up is done
    std::unique_ptr<plat::Event> m_wake;  // manual; the worker looks at its limits again
    std::atomic<bool> m_workerOk{false};
    std::atomic<bool> m_sendBroken{false}; // a frame went out in part: nothing more is sent
    bool m_helloPending = false;           // accept mode: the greeting is still to come
    std::atomic<bool> m_connected{false};  // set once connected, cleared by a failed socket

    int m_deliveryLimit = 0;
    std::atomic<int> m_delivered{0}; // delivered messages the owner has not handled yet
    bool m_held = false;             // worker: bytes wait in the buffer for room to deliver
    std::size_t m_sendQueueLimit = 0;
    std::unique_ptr<net::OxtSendQueue> m_sendQueue;

    // The socket's reading and the receive state are the worker's, except while a request
    // watches for its reply: then whichever of the two holds this lock reads. An end of the
    // stream the request saw is left to the worker to report.
    std::mutex m_receiveLock;
    // The worker waits on the socket through this epoll set; while a request watches for its
    // reply the socket's read events are taken out of it, so the reply wakes one thread only.
    int m_epoll = -1;
    std::mutex m_interestLock;       // guards the three below and the set's socket entry
    std::uint32_t m_workerWants = 0; // epoll events the worker asks for
    bool m_callerWatching = false;
    std::uint32_t m_applied = 0;         // the socket's entry in the set, 0 = not in it
    std::atomic<int> m_callerReadEnd{0}; // a ReadEnd the worker has yet to report, as int

    std::atomic<std::uint64_t> m_bytesReceived{0};
    std::atomic<std::uint32_t> m_readEvents{0};

    net::CriticalSection m_lock; // guards m_peers
    std::unordered_map<std::string, PeerPtr> m_peers;
    std::atomic<int> m_requestsInFlight{0};
};
