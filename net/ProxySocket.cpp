/*
 * Drives one non-blocking IPv4 TCP socket that connects directly or through a proxy. Connect and
 * ListenViaProxy merely start the TCP connect; the owner then calls PumpEvents repeatedly, which
 * leads to OnConnect, where the handshake begins, and to OnReceive, which feeds it replies until
 * it opens, accepts or fails. While m_operation is set the stream belongs to the handshake, and
 * Send and Receive turn callers away. The outcome is kept in m_ready, m_failed and m_lastError. A
 * descriptor from Create or Attach and the proxy settings must be in place before a connect
 * starts.
 */
#include "net/ProxySocket.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/OxtLog.h"
#include "platform/core/Hold.h"

namespace
{

constexpr int kListenBacklog = 5;
// Upper bound of one handshake read; a longer reply is taken in several passes of the loop in
// OnReceive.
constexpr std::size_t kReadPiece = 512;

bool SetNonBlocking(int fd, bool on)
{
    // The present flags are read first so that changing O_NONBLOCK leaves the others as they were.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    return fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

// The address is already in network order and goes in unchanged, while the port is in host order
// and is swapped here.
sockaddr_in MakeAddress(std::uint32_t address, int port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = address;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    return sa;
}

// A started non-blocking connect counts as success, as the asynchronous one did.
bool StartConnect(int fd, const sockaddr_in& sa)
{
    if (connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0)
        return true;
    return errno == EINPROGRESS || errno == EWOULDBLOCK;
}

} // namespace

CProxySocket::CProxySocket() = default;

CProxySocket::~CProxySocket()
{
    // A derived part is already gone at this point, so the call names this class's own Close.
    CProxySocket::Close();
}

BOOL CProxySocket::Create()
{
    Close();
    // Non-blocking from the start, so that connect returns at once and PumpEvents does the
    // waiting.
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    return m_fd >= 0;
}

// The socket owns fd only after a true return; on false the descriptor stays open and still
// belongs to the caller.
BOOL CProxySocket::Attach(int fd)
{
    Close();
    if (fd < 0 || !SetNonBlocking(fd, true))
        return false;
    m_fd = fd;
    return true;
}

int CProxySocket::Detach()
{
    // During a connect or handshake the stream is not yet the tunnel, so it cannot be handed over;
    // this also covers having no socket.
    if (m_fd < 0 || m_operation != PROXY_OP_NONE || m_connecting)
        return -1;
    // The new owner gets a blocking descriptor, the reverse of what Attach sets.
    SetNonBlocking(m_fd, false);
    // Setting m_fd to -1 gives up ownership, so a later Close or the destructor leaves the
    // descriptor open.
    const int fd = std::exchange(m_fd, -1);
    m_listening = false;
    m_sendBlocked = false;
    return fd;
}

void CProxySocket::SetNoProxy()
{
    m_kind = PROXY_KIND_DIRECT;
}

void CProxySocket::SetProxy(int kind, const std::string& host, int port)
{
    m_kind = kind;
    m_proxyHost = host;
    m_proxyPort = port;
    // A login from an earlier setting must not be sent to the new proxy.
    m_login.reset();
}

void CProxySocket::SetProxy(int kind, const std::string& host, int port, const std::string& user,
                            const std::string& password)
{
    // Comes first because it clears the login that the next line sets.
    SetProxy(kind, host, port);
    m_login = net::ProxyLogin{user, password};
}

int CProxySocket::GetStep() const
{
    return m_handshake ? m_handshake->Step() : 0;
}

void CProxySocket::ResetReceive()
{
    m_handshake.reset();
}

void CProxySocket::ClearOperation()
{
    m_operation = PROXY_OP_NONE;
}

// The proxy settings, m_failed and m_lastError survive, so the owner can still ask for the outcome
// and can call Create and connect again.
void CProxySocket::Close()
{
    ResetReceive();
    ClearOperation();
    if (m_fd >= 0)
        close(std::exchange(m_fd, -1));
    m_connecting = false;
    m_listening = false;
    m_sendBlocked = false;
    m_ready = false;
}

int CProxySocket::Receive(void* buffer, int length)
{
    m_lastError = 0;
    // Reply bytes belong to the handshake, and taking them here would break it. The caller sees
    // the same answer as for a socket with nothing to read.
    if (m_operation != PROXY_OP_NONE) {
        errno = EWOULDBLOCK;
        return -1;
    }
    const ssize_t n = recv(m_fd, buffer, length > 0 ? static_cast<std::size_t>(length) : 0, 0);
    return static_cast<int>(n);
}

int CProxySocket::Send(const void* buffer, int length)
{
    m_lastError = 0;
    if (m_operation != PROXY_OP_NONE) {
        errno = EWOULDBLOCK;
        return -1;
    }
    // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that could end the
    // program.
    const ssize_t n =
        send(m_fd, buffer, length > 0 ? static_cast<std::size_t>(length) : 0, MSG_NOSIGNAL);
    // Makes PumpEvents watch for room and call OnSend. A partly accepted send does not set this;
    // the caller sees the smaller count and has to offer the rest again.
    if (n < 0 && (errno == EWOULDBLOCK || errno == EAGAIN))
        m_sendBlocked = true;
    return static_cast<int>(n);
}

bool CProxySocket::ResolveLocally(const std::string& host, std::uint32_t& address)
{
    in_addr a{};
    // A dotted address is taken as it stands, without a name lookup.
    if (inet_pton(AF_INET, host.c_str(), &a) == 1) {
        address = a.s_addr;
        return true;
    }
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The lookup blocks the calling thread until it answers. An empty host never gets that far.
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

bool CProxySocket::StartProxyConnect(int operation)
{
    // Both are cleared so that an earlier outcome is not taken for this one.
    m_ready = false;
    m_failed = false;
    std::uint32_t proxy = 0;
    // The connect comes last in the chain, so nothing is started with a missing socket, an unknown
    // proxy or a port outside 1 to 65535.
    if (m_fd < 0 || !ResolveLocally(m_proxyHost, proxy) || m_proxyPort <= 0 ||
        m_proxyPort > 0xFFFF || !StartConnect(m_fd, MakeAddress(proxy, m_proxyPort))) {
        m_lastError = PROXY_FAIL_CONNECT;
        m_failed = true;
        return false;
    }
    // The callers fill m_target after this returns. That is early enough, as OnConnect reads it
    // from a later PumpEvents.
    m_connecting = true;
    m_operation = operation;
    ResetReceive();
    return true;
}

BOOL CProxySocket::ConnectAddr(const sockaddr_in& address)
{
    m_lastError = 0;
    // m_operation stays PROXY_OP_NONE here, which is how OnConnect recognises a direct connect and
    // reports ready without a handshake.
    if (m_kind == PROXY_KIND_DIRECT) {
        m_ready = false;
        m_failed = false;
        if (m_fd < 0 || !StartConnect(m_fd, address)) {
            m_failed = true;
            return false;
        }
        m_connecting = true;
        return true;
    }
    if (!StartProxyConnect(PROXY_OP_CONNECT))
        return false;
    m_target = {"", address.sin_addr.s_addr, ntohs(address.sin_port)};
    return true;
}

BOOL CProxySocket::Connect(const std::string& host, int port)
{
    m_lastError = 0;
    // Later casts keep 16 bits, so without this test 65616 would become port 80.
    if (port < 0 || port > 0xFFFF) {
        errno = EINVAL;
        m_failed = true;
        return false;
    }
    std::uint32_t address = 0;
    if (ResolveLocally(host, address)) {
        if (!ConnectAddr(MakeAddress(address, port)))
            return false;
        // Set after ConnectAddr, which replaces the whole target and leaves its name empty.
        m_target.name = host;
        return true;
    }
    // These two kinds need a numeric address; the others can pass the name on for the proxy to
    // resolve.
    if (m_kind == PROXY_KIND_DIRECT || m_kind == PROXY_KIND_SOCKS4) {
        if (m_kind == PROXY_KIND_SOCKS4)
            m_lastError = PROXY_FAIL_RESOLVE;
        m_failed = true;
        errno = EINVAL;
        return false;
    }
    if (!StartProxyConnect(PROXY_OP_CONNECT))
        return false;
    // Address 0 tells the handshake that just the name is known.
    m_target = {host, 0, static_cast<std::uint16_t>(port)};
    return true;
}

BOOL CProxySocket::ListenViaProxy(std::uint32_t address)
{
    m_lastError = 0;
    // Only the SOCKS kinds know a bind.
    if (m_kind < PROXY_KIND_SOCKS4 || m_kind > PROXY_KIND_SOCKS5) {
        errno = EINVAL;
        return false;
    }
    if (!StartProxyConnect(PROXY_OP_LISTEN))
        return false;
    // The address is the peer expected to come in, and no port is given for it.
    m_target = {"", address, 0};
    return true;
}

BOOL CProxySocket::Listen()
{
    if (m_fd < 0 || listen(m_fd, kListenBacklog) != 0)
        return false;
    // From now on PumpEvents reports a readable socket as a waiting connection and not as data.
    m_listening = true;
    return true;
}

BOOL CProxySocket::Accept(CProxySocket& connected)
{
    if (m_kind != PROXY_KIND_DIRECT) {
        // Through a proxy the bind's own connection is the accepted one.
        const int fd = Detach();
        return fd >= 0 && connected.Attach(fd);
    }
    // accept4 sets the flags in one step, so the descriptor is never without close-on-exec.
    const int fd = accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    return fd >= 0 && connected.Attach(fd);
}

// False means there was no socket on entry; a time-out also returns true, so the caller has to
// keep its own deadline. One call handles at most one round of events.
bool CProxySocket::PumpEvents(int timeoutMs)
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    // A pending connect shows its end by becoming writable, so reading is not watched until then.
    // A blocked send adds POLLOUT to the usual POLLIN.
    if (m_connecting || m_sendBlocked)
        p.events = m_connecting ? POLLOUT : POLLIN | POLLOUT;
    // A held wait: on the user-interface thread the wait window answers while the tunnel is
    // made.
    const plat::WaitDescriptor socket[] = {{m_fd, p.events}};
    const DWORD ms = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    // The second poll does not wait; it fills p.revents, which the branches below need.
    if (plat::WaitWithHold({}, socket, ms) != 0 || poll(&p, 1, 0) <= 0)
        return true; // time-out or a signal: the caller checks its deadline
    if (m_connecting) {
        int error = 0;
        socklen_t size = sizeof error;
        // A failed connect makes the socket ready too, and SO_ERROR is what tells success from
        // failure.
        if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
        // Cleared before the handler runs, since Detach refuses while it is set.
        m_connecting = false;
        OnConnect(error);
        return true;
    }
    if (m_listening) {
        if (p.revents & POLLIN)
            OnAccept(0);
        return true;
    }
    // A hang-up or error shows when the socket is read.
    if (p.revents & (POLLIN | POLLHUP | POLLERR))
        OnReceive(0);
    // OnReceive may have closed the socket, so the descriptor is tested again.
    if (m_fd >= 0 && m_sendBlocked && (p.revents & POLLOUT)) {
        // Cleared before OnSend, so a Send in there that blocks again can set it anew.
        m_sendBlocked = false;
        OnSend(0);
    }
    return true;
}

void CProxySocket::OnConnect(int error)
{
    m_lastError = 0;
    if (error != 0) {
        // Only the operation ends here; the owner learns it from HasFailed().
        if (m_operation != PROXY_OP_NONE) {
            m_lastError = PROXY_FAIL_CONNECT;
            OxtLogWrite("proxy %s:%d: connect failed: %s", m_proxyHost.c_str(), m_proxyPort,
                        std::strerror(error));
        }
        // The descriptor stays open here, unlike in FailOperation, which closes it.
        ClearOperation();
        ResetReceive();
        m_failed = true;
        return;
    }
    if (m_operation == PROXY_OP_NONE) {
        m_ready = m_kind == PROXY_KIND_DIRECT;
        return;
    }
    if (m_handshake)
        return; // past step 0
    // The handshake gets its own copy of target and login, so the connect's details must be
    // complete by now.
    m_handshake.emplace(m_kind, m_operation, m_target, m_login);
    if (!m_handshake->Start() || !SendRequest())
        FailOperation(PROXY_FAIL_REPLY);
}

bool CProxySocket::SendRequest()
{
    const std::vector<std::uint8_t> request = m_handshake->TakeOutput();
    // Usual while a reply is still arriving in pieces: no new request is due, and that is no
    // failure.
    if (request.empty())
        return true;
    const ssize_t n = send(m_fd, request.data(), request.size(), MSG_NOSIGNAL);
    // The request has to go out in one call. A short count is a failure because the unsent rest is
    // not kept.
    return n == static_cast<ssize_t>(request.size());
}

void CProxySocket::FailOperation(int code)
{
    // Saved because Close clears it; the log line also comes before Close, which would drop the
    // step.
    const int operation = m_operation;
    // Names only: the login never goes into the log.
    OxtLogWrite("proxy %s:%d (kind %d): handshake failed at step %d, error %d", m_proxyHost.c_str(),
                m_proxyPort, m_kind, GetStep(), code);
    Close();
    m_lastError = code;
    m_failed = true;
    // Called last, so the handler finds the socket closed and the error already set.
    OnProxyFailed(operation);
}

void CProxySocket::OnReceive(int error)
{
    // With no handshake running the data is left in the socket for Receive.
    if (m_operation == PROXY_OP_NONE)
        return;
    if (!m_handshake || error != 0) {
        FailOperation(PROXY_FAIL_REPLY);
        return;
    }
    std::array<std::uint8_t, kReadPiece> buffer;
    for (;;) {
        // Never asks for more than the handshake wants, so bytes that already belong to the tunnel
        // stay in the socket.
        const std::size_t want = std::min(m_handshake->Wanted(), buffer.size());
        const ssize_t n = recv(m_fd, buffer.data(), want, 0);
        // The handshake keeps its progress, and the next PumpEvents continues from there.
        if (n < 0 && (errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            // The SOCKS5 login reply has a code of its own for a reply that cannot be read.
            const bool login = m_kind == PROXY_KIND_SOCKS5 && m_handshake->Step() == 2;
            FailOperation(login ? PROXY_FAIL_LOGIN_REFUSED : PROXY_FAIL_REPLY);
            return;
        }
        const net::ProxyProgress progress =
            m_handshake->Feed({buffer.data(), static_cast<std::size_t>(n)});
        switch (progress.status) {
        case net::ProxyStatus::Reading:
            // Feed may have queued a follow-up, such as the SOCKS5 request after the method reply.
            if (!SendRequest()) {
                FailOperation(PROXY_FAIL_REPLY);
                return;
            }
            break;
        case net::ProxyStatus::Failed:
            FailOperation(m_handshake->Error());
            return;
        case net::ProxyStatus::ListenReady: {
            std::uint32_t address = m_handshake->ListenAddress();
            if (address == 0) {
                // 0 stands for the proxy's own address.
                sockaddr_in peer{};
                socklen_t size = sizeof peer;
                if (getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
                    FailOperation(PROXY_FAIL_REPLY);
                    return;
                }
                address = peer.sin_addr.s_addr;
            }
            OnProxyListenReady(address, m_handshake->ListenPort());
            // Closing destroys the handshake, which the next pass would use. If the socket is
            // still open, the loop goes on to the bind's second reply.
            if (m_fd < 0)
                return; // closed by the listener
            break;
        }
        case net::ProxyStatus::Accepted:
            // Must precede OnAccept: a handler that calls Accept gets here through Detach, which
            // refuses while an operation is set.
            ClearOperation();
            ResetReceive();
            m_ready = true;
            OnAccept(0);
            return;
        case net::ProxyStatus::Open:
            // Must precede OnSend, otherwise a Send from the handler would be turned away with
            // EWOULDBLOCK.
            ClearOperation();
            ResetReceive();
            m_ready = true;
            OxtLogWrite("proxy %s:%d (kind %d): tunnel to port %d open", m_proxyHost.c_str(),
                        m_proxyPort, m_kind, m_target.port);
            OnSend(0); // the tunnel is open
            return;
        }
    }
}

// Doing nothing loses nothing when the tunnel opens, as m_ready is set before the call.
void CProxySocket::OnSend(int) {}

// A connection not taken from a listening socket keeps it readable, so PumpEvents calls again.
void CProxySocket::OnAccept(int) {}
