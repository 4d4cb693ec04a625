#include "standins/server/StandinServer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/OxtLog.h"
#include "net/OxtSocket.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"
#include "platform/core/Timer.h"
#include "standins/server/KeyedSocket.h"

namespace srv
{
namespace
{

// wParam: an accepted connection, attached and reading, which the server thread takes over.
constexpr UINT kMsgAccepted = WM_USER + 1;
constexpr UINT kTickMs = 100;
// Messages handled before what they sent is let go, however many more wait.
constexpr int kCorkedRun = 32;
// Out of descriptors the pending connection stays readable: wait this long before trying again.
constexpr int kAcceptBackoffMs = 100;
// Hundreds of players may connect at once; a connection the backlog cannot hold waits a second or
// more for its retried handshake. The system cuts this to its own maximum.
constexpr int kListenBacklog = 4096;
// What one connection may hold of the server's work and memory: requests waiting for this thread
// (its socket is not read meanwhile) and bytes of replies and notices its peer has not taken yet
// (a peer that leaves more is dropped). A flood from one peer then only slows that peer.
constexpr int kRequestsInFlight = 4;
constexpr std::size_t kUnsentBytes = 512 * 1024;

// Copies the body, so the caller's bytes need not outlive the call. An empty body leaves the
// pointer null with length 0, a case Received allows for.
OxtMessage MakeMessage(int number, std::span<const std::uint8_t> body)
{
    OxtMessage m;
    m.head.SetNumber(static_cast<std::uint32_t>(number));
    m.bodyLength = static_cast<std::int32_t>(body.size());
    if (!body.empty()) {
        m.body = std::make_unique<std::uint8_t[]>(body.size());
        std::memcpy(m.body.get(), body.data(), body.size());
    }
    return m;
}

void CloseAccepted(WPARAM socket, LPARAM)
{
    auto* s = plat::FromParam<COxtSocket>(socket);
    s->Close();
    plat::FreePayload(s);
}

} // namespace

// Lives on the server thread only, but for Open, which the acceptor calls.
struct StandinServer::Impl : ServerOutbox {
    // The game server receives this object as its outbox while `sockets`, declared after it, is
    // not yet constructed. Its constructor may therefore keep the reference but must not send
    // through it.
    Impl(ServerOptions options, const plat::Key128& key)
        : key(key)
        , server(std::move(options), *this)
    {
    }

    void Reply(ClientId client, std::int32_t messageId, int code,
               std::span<const std::uint8_t> data) override
    {
        if (COxtSocket* s = Find(client)) {
            Cork(client, *s);
            s->Reply(messageId, MakeMessage(code, data));
        }
    }
    void Notify(ClientId client, int id, std::span<const std::uint8_t> body) override
    {
        COxtSocket* s = Find(client);
        if (!s)
            return;
        Cork(client, *s);
        OxtDeliveryInfo send;
        send.socket = static_cast<std::uint32_t>(s->GetSocket());
        int timedOut = 0;
        s->Request(send, MakeMessage(id, body), nullptr, &timedOut, 0);
    }
    // What one request or tick sends to a peer (a reply and the notices after it, a whole trick
    // of the computers) leaves in one piece: each frame sent alone would wake the peer for itself,
    // and those wake-ups were most of this thread's time under load.
    void Cork(ClientId client, COxtSocket& s)
    {
        if (std::find(corked.begin(), corked.end(), client) != corked.end())
            return;
        const int on = 1;
        if (::setsockopt(s.GetSocket(), IPPROTO_TCP, TCP_CORK, &on, sizeof on) == 0)
            corked.push_back(client);
    }
    void Uncork()
    {
        const int off = 0;
        for (const ClientId client : corked) {
            if (COxtSocket* s = Find(client))
                ::setsockopt(s->GetSocket(), IPPROTO_TCP, TCP_CORK, &off, sizeof off);
        }
        corked.clear();
    }

    COxtSocket* Find(ClientId client)
    {
        const auto it = sockets.find(client);
        return it == sockets.end() ? nullptr : it->second.get();
    }

    // On the acceptor thread: making the connection's worker takes a while, and hundreds of
    // players may connect at once while the server thread serves the tables.
    std::unique_ptr<COxtSocket> Open(int fd, DWORD serverThread) const
    {
        auto socket =
            std::make_unique<KeyedSocket>(key, 128, OXT_FLAG_AES, 0, true, kOxtMaxPartSize);
        socket->SetDeliveryLimit(kRequestsInFlight);
        socket->SetSendQueueLimit(kUnsentBytes);
        if (!socket->Attach(fd, 0, serverThread, OXT_MODE_ACCEPT, {}, 0, nullptr, 0))
            return nullptr;
        return socket;
    }

    // The acceptor attaches in the order of the connection ids, so a message of a later id than
    // the last one taken belongs to a connection on its way here and waits for it (a few at most:
    // the delivery limit holds the rest in the socket); one of an earlier id is from a connection
    // that has ended, or whose attach failed.
    void Take(std::unique_ptr<COxtSocket> socket)
    {
        const ClientId id = socket->GetConnectionId();
        lastTaken = id;
        sockets.emplace(id, std::move(socket));
        server.OnConnected(id);
        std::vector<MSG> early;
        while (!waiting.empty() && waiting.begin()->first <= id) {
            auto node = waiting.extract(waiting.begin());
            for (const MSG& msg : node.mapped()) {
                if (node.key() == id)
                    early.push_back(msg);
                else
                    OxtFreeNotify(msg.wParam, msg.lParam);
            }
        }
        for (const MSG& msg : early)
            OnNotify(msg);
    }

    void OnNotify(const MSG& msg)
    {
        const auto* info = plat::FromParam<OxtDeliveryInfo>(msg.wParam);
        const auto* message = plat::FromParam<OxtMessage>(msg.lParam);
        const ClientId id = info->connectionId;
        if (id > lastTaken && !Find(id)) {
            waiting[id].push_back(msg);
            return;
        }
        Received(*info, *message);
        if (COxtSocket* socket = Find(id))
            socket->MessageHandled(*info);
        OxtFreeNotify(msg.wParam, msg.lParam);
    }

    void Received(const OxtDeliveryInfo& info, const OxtMessage& message)
    {
        const ClientId id = info.connectionId;
        COxtSocket* socket = Find(id);
        // Messages may still be queued for a connection whose entry has been erased; they end
        // here.
        if (!socket)
            return;
        const std::uint32_t number = message.head.Number();
        // The library's own reports carry no message id.
        if (info.messageId == 0 && (number == OXT_MSG_CLOSED || number == OXT_MSG_ERROR)) {
            // The game server is told while the entry still exists. The erase destroys the socket,
            // so `socket` must not be used after it.
            server.OnDisconnected(id);
            socket->Close();
            sockets.erase(id);
            return;
        }
        const std::span<const std::uint8_t> body(
            message.body.get(), message.body ? static_cast<std::size_t>(message.bodyLength) : 0);
        server.OnRequest(id, static_cast<std::int32_t>(info.messageId), info.replyExpected != 0,
                         static_cast<int>(number), body);
    }

    void CloseAll()
    {
        for (const auto& [id, messages] : waiting) {
            for (const MSG& msg : messages)
                OxtFreeNotify(msg.wParam, msg.lParam);
        }
        waiting.clear();
        for (auto& [id, socket] : sockets) {
            server.OnDisconnected(id);
            socket->Close();
        }
        sockets.clear();
    }

    plat::Key128 key;
    GameServer server;
    std::map<ClientId, std::unique_ptr<COxtSocket>> sockets;
    ClientId lastTaken = 0;
    std::vector<ClientId> corked;
    std::map<ClientId, std::vector<MSG>> waiting;
};

StandinServer::StandinServer(ServerOptions options, const plat::Key128& connectionKey)
    : m_impl(std::make_unique<Impl>(std::move(options), connectionKey))
{
}

// The threads use this object's members, and destroying a std::thread that is still joinable ends
// the program, so both must be joined first.
StandinServer::~StandinServer()
{
    Stop();
}

bool StandinServer::Start(int port)
{
    if (m_listenFd >= 0 || !m_stop.IsValid())
        return false;
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return false;
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never reachable from outside the machine
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t n = sizeof a;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listenFd, kListenBacklog) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    m_port = ntohs(a.sin_port);
    m_server = std::thread([this] { Serve(); });
    m_serving.Wait(INFINITE);
    m_acceptor = std::thread([this] { Accept(); });
    return true;
}

// The acceptor is joined first so that it posts nothing after WM_QUIT, and the listening
// descriptor is closed only when no thread polls it any more. A second call finds -1 and does
// nothing.
void StandinServer::Stop()
{
    if (m_listenFd < 0)
        return;
    m_stop.Set();
    m_acceptor.join();
    PostThreadMessage(m_serverThread, WM_QUIT, 0, 0);
    m_server.join();
    ::close(m_listenFd);
    m_listenFd = -1;
}

void StandinServer::Accept()
{
    bool outOfDescriptors = false;
    for (;;) {
        pollfd stop{m_stop.Fd(), POLLIN, 0};
        if (outOfDescriptors && ::poll(&stop, 1, kAcceptBackoffMs) != 0)
            return;
        pollfd p[2] = {{m_listenFd, POLLIN, 0}, stop};
        if (::poll(p, 2, -1) < 0 || (p[1].revents & POLLIN) != 0)
            return;
        if ((p[0].revents & POLLIN) == 0)
            continue;
        const int fd = m_acceptCall ? m_acceptCall(m_listenFd)
                                    : ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            outOfDescriptors = false;
            if (std::unique_ptr<COxtSocket> socket = m_impl->Open(fd, m_serverThread))
                plat::PostThreadOwned(m_serverThread, kMsgAccepted,
                                      plat::ToWParam(socket.release()), 0, CloseAccepted);
            continue;
        }
        const bool limit =
            errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
        if (limit && !outOfDescriptors) {
            // The daily log may have no descriptor to open either.
            const char* why = std::strerror(errno);
            std::fprintf(stderr, "standin-server: accept: %s; new connections wait\n", why);
            OxtLogWrite("accept: %s; new connections wait while the ones there are served", why);
        }
        outOfDescriptors = limit;
    }
}

void StandinServer::Serve()
{
    plat::EnsureMessageQueue();
    m_serverThread = GetCurrentThreadId();
    m_serving.Set();
    // The tables' turn clocks and computer players run on this thread timer.
    const UINT_PTR tick = SetTimer(0, 0, kTickMs);
    int corkedRun = 0;
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (msg.message == WM_TIMER && msg.hwnd == 0 && msg.wParam == tick) {
            m_impl->server.Tick();
        } else if (msg.message == kMsgAccepted) {
            m_impl->Take(std::unique_ptr<COxtSocket>(plat::FromParam<COxtSocket>(msg.wParam)));
        } else if (msg.message == WM_OXT_NOTIFY) {
            m_impl->OnNotify(msg);
        } else {
            plat::DiscardMessage(msg);
        }
        // Under load requests queue up: what they make for one peer leaves together, once the
        // queue is empty or after a bounded run of them.
        MSG next;
        if (++corkedRun >= kCorkedRun || !PeekMessage(&next, 0, 0, 0, PM_NOREMOVE)) {
            m_impl->Uncork();
            corkedRun = 0;
        }
    }
    m_impl->CloseAll();
}

} // namespace srv
