/*
 * Drives the proxy sockets over loopback TCP, against real proxy daemons where one can be started
 * and against small scripted peers where an exact answer is needed. A typical test starts a peer
 * on its own thread, lets ConnectWait run the whole handshake, then takes the descriptor with
 * Detach and talks through it directly. The peer threads end when the client closes or a wait runs
 * out, and their destructors join them. Later tests drive the handshake by hand with PumpEvents,
 * cover the bind path and read the log that failures leave.
 */
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/OxtLog.h"
#include "net/ProxyConnectSocket.h"
#include "platform/core/ByteIo.h"
#include "platform/core/Paths.h"
#include "tests/net/ProxyDaemon.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;
using proxytest::Login;
using proxytest::ProxyDaemon;

// Limits one single wait for data or for a connection, not a whole test. ConnectWait counts in
// seconds, so there it is passed divided by 1000, which gives 10.
constexpr int kWaitMs = 10000;
// Longer than any test may take, so that a failure seen only at the time-out shows.
constexpr int kSlowTimeoutS = 60;
// The login the daemons are started with, so a case that offers it must get in and one that offers
// another password must not.
const Login kAlice{"alice", "s3cret"};

// The game connection's greeting on the wire: its length word, then the 21 bytes.
Bytes Greeting()
{
    // The size taken is that of the array, so the closing NUL is counted and sent: 20 characters
    // and the NUL make 21, and the whole greeting is 25 bytes.
    static constexpr char kText[] = "Hello! Diva Roreror.";
    Bytes out(4 + sizeof kText);
    plat::PutU32LE(out.data(), sizeof kText);
    std::memcpy(out.data() + 4, kText, sizeof kText);
    return out;
}

// One message frame: the length word, the 13-word header and one chunk.
Bytes Frame(const std::string& chunk)
{
    // The length word does not count itself. For the 18 characters of "through the tunnel" the
    // buffer is 4 + 52 + 4 + 18 = 78 bytes and the length word holds 74. The header fills offsets
    // 4 to 55, the chunk's own length stands at 56 and its text starts at 60; header words not set
    // below stay zero.
    Bytes out(4 + 52 + 4 + chunk.size(), 0);
    plat::PutU32LE(&out[0], static_cast<std::uint32_t>(56 + chunk.size()));
    plat::PutU32LE(&out[4], 1);      // type: message
    plat::PutU32LE(&out[4 + 4], 1);  // frame serial
    plat::PutU32LE(&out[4 + 24], 7); // message id
    plat::PutU32LE(&out[4 + 28], 1); // part 1
    plat::PutU32LE(&out[4 + 32], 1); // the last part
    plat::PutU32LE(&out[56], static_cast<std::uint32_t>(chunk.size()));
    std::memcpy(&out[60], chunk.data(), chunk.size());
    return out;
}

// Owns one descriptor and closes it at the end of the scope; a negative number means there is
// none. Copying is deleted because two owners would close the same number twice, the second time
// perhaps hitting a file opened since.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Collects n bytes over as many recv calls as the stream needs. The time limit starts anew with
// each piece, so a slow but steady sender can take longer than kWaitMs in total. A time-out, an
// error or the other side closing early gives false, and out then has size n with only its front
// filled. With n of 0 it succeeds without waiting.
bool ReadExactly(int fd, Bytes& out, std::size_t n)
{
    out.resize(n);
    for (std::size_t got = 0; got < n;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kWaitMs) != 1)
            return false;
        const ssize_t r = recv(fd, out.data() + got, n - got, 0);
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

Bytes T(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Sends with one call and counts a partial write as failure, which suits the short messages here
// on a blocking socket. MSG_NOSIGNAL turns a closed connection into a false result; without it
// SIGPIPE could end the whole test program.
bool WriteAll(int fd, const Bytes& bytes)
{
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// A loopback listener whose one connection is handled by a function on its own thread.
class LoopbackPeer
{
public:
    explicit LoopbackPeer(std::function<void(int)> serve)
        : m_listen(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // The port stays 0 in the address, so the kernel picks a free one and getsockname reads
        // back which. If a step fails, Port() stays 0.
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof sa;
        if (bind(m_listen.Get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
            listen(m_listen.Get(), 1) == 0 &&
            getsockname(m_listen.Get(), reinterpret_cast<sockaddr*>(&sa), &size) == 0)
            m_port = ntohs(sa.sin_port);
        // The thread uses this, so the object must stay where it was built. It can be neither
        // copied nor moved, and returning one from a function works only because the result is
        // built directly in the caller's variable. The poll keeps accept from blocking for ever
        // when no client comes.
        m_thread = std::thread([this, serve = std::move(serve)] {
            pollfd p{m_listen.Get(), POLLIN, 0};
            if (poll(&p, 1, kWaitMs) != 1)
                return;
            Fd conn(accept(m_listen.Get(), nullptr, nullptr));
            if (conn.Get() >= 0)
                serve(conn.Get());
        });
    }
    ~LoopbackPeer()
    {
        // Wakes a thread still polling for a client; accept then fails and serve is not called.
        // Without it, an unused peer would hold up the join for the rest of kWaitMs. A serve
        // already running is not interrupted, so it has to end by itself, usually because the
        // client has closed.
        shutdown(m_listen.Get(), SHUT_RDWR);
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    Fd m_listen;
    int m_port = 0;
    std::thread m_thread;
};

// The game server's side: takes the greeting, then echoes every frame back.
class EchoPeer
{
public:
    EchoPeer()
        : m_peer([this](int fd) {
            Bytes greeting;
            // The promise is set once, before the echo loop, and also when the greeting did not
            // arrive: an empty value then makes the comparison fail instead of leaving the test
            // waiting.
            m_greeting.set_value(ReadExactly(fd, greeting, ::Greeting().size()) ? greeting
                                                                                : Bytes{});
            Bytes length, rest;
            while (ReadExactly(fd, length, 4) &&
                   ReadExactly(fd, rest, plat::GetU32LE(length.data())) && WriteAll(fd, length) &&
                   WriteAll(fd, rest)) {
            }
        })
    {
    }
    int Port() const { return m_peer.Port(); }
    // May be called once per peer, since a promise hands out its future only once and a second
    // get_future throws.
    Bytes ReceivedGreeting()
    {
        auto f = m_greeting.get_future();
        return f.wait_for(std::chrono::milliseconds(kWaitMs)) == std::future_status::ready
                   ? f.get()
                   : Bytes{};
    }

private:
    // Must stay declared before m_peer: the thread started by m_peer sets this promise, and
    // members are destroyed in reverse order, so the thread is joined before the promise goes.
    std::promise<Bytes> m_greeting;
    LoopbackPeer m_peer;
};

// Talks through a connected descriptor as the transport would: greeting, one frame, its echo.
void ExpectGameTraffic(int fd, EchoPeer& peer)
{
    ASSERT_TRUE(WriteAll(fd, Greeting()));
    const Bytes frame = Frame("through the tunnel");
    ASSERT_TRUE(WriteAll(fd, frame));
    Bytes back;
    ASSERT_TRUE(ReadExactly(fd, back, frame.size()));
    EXPECT_EQ(back, frame);
    EXPECT_EQ(peer.ReceivedGreeting(), Greeting());
}

// The test name is unknown here, as it would be to a player's machine behind a proxy; asking the
// resolver would only wait for a DNS server.
class NameOnlySocket : public CProxyConnectSocket
{
protected:
    // Fails for that one name without asking the base class, while other hosts resolve as usual.
    // The name can then reach its target only if the proxy is given the name itself.
    bool ResolveLocally(const std::string& host, std::uint32_t& address) override
    {
        return host != proxytest::kProxyOnlyName &&
               CProxyConnectSocket::ResolveLocally(host, address);
    }
};

enum class Daemon { Dante, Microsocks, MicrosocksWithLogin, Tinyproxy };

// One row of the daemon tests. The login is what the client offers, not what the daemon demands;
// that is chosen by the daemon value in the test body.
struct RealCase {
    const char* name;
    Daemon daemon;
    int kind;
    const char* target;
    std::optional<Login> login;
    int error; // 0: the tunnel must open
};

void PrintTo(const RealCase& c, std::ostream* os)
{
    *os << c.name;
}

// The expected errors depend on the protocol. Over SOCKS5 a wrong password and a login that was
// required but not offered give different codes, while over HTTP both end in PROXY_FAIL_REPLY.
const RealCase kRealCases[] = {
    {"DanteSocks4", Daemon::Dante, PROXY_KIND_SOCKS4, "127.0.0.1", std::nullopt, 0},
    {"DanteSocks5WithoutLogin", Daemon::Dante, PROXY_KIND_SOCKS5, "127.0.0.1", std::nullopt, 0},
    {"DanteSocks5Login", Daemon::Dante, PROXY_KIND_SOCKS5, "127.0.0.1", kAlice, 0},
    {"DanteSocks5LoginByName", Daemon::Dante, PROXY_KIND_SOCKS5, proxytest::kProxyOnlyName, kAlice,
     0},
    {"DanteSocks5WrongPassword", Daemon::Dante, PROXY_KIND_SOCKS5, "127.0.0.1",
     Login{"alice", "guess"}, PROXY_FAIL_LOGIN_REFUSED},
    {"MicrosocksSocks5", Daemon::Microsocks, PROXY_KIND_SOCKS5, "127.0.0.1", std::nullopt, 0},
    {"MicrosocksSocks5ByName", Daemon::Microsocks, PROXY_KIND_SOCKS5, proxytest::kProxyOnlyName,
     std::nullopt, 0},
    {"MicrosocksSocks5Login", Daemon::MicrosocksWithLogin, PROXY_KIND_SOCKS5, "127.0.0.1", kAlice,
     0},
    {"MicrosocksRefusesMissingLogin", Daemon::MicrosocksWithLogin, PROXY_KIND_SOCKS5, "127.0.0.1",
     std::nullopt, PROXY_FAIL_SOCKS_VERSION},
    {"TinyproxyHttpBasic", Daemon::Tinyproxy, PROXY_KIND_HTTP, "127.0.0.1", kAlice, 0},
    {"TinyproxyHttpByName", Daemon::Tinyproxy, PROXY_KIND_HTTP, proxytest::kProxyOnlyName, kAlice,
     0},
    {"TinyproxyHttpWrongPassword", Daemon::Tinyproxy, PROXY_KIND_HTTP, "127.0.0.1",
     Login{"alice", "guess"}, PROXY_FAIL_REPLY},
    {"TinyproxyHttpWithoutLogin", Daemon::Tinyproxy, PROXY_KIND_HTTP, "127.0.0.1", std::nullopt,
     PROXY_FAIL_REPLY},
};

class RealProxy : public testing::TestWithParam<RealCase>
{
};

TEST_P(RealProxy, TunnelsTheGameTraffic)
{
    const RealCase& c = GetParam();
    std::string why;
    // Declared ahead of the peer and the socket so that it is destroyed after them, and the proxy
    // still runs while they shut down.
    std::unique_ptr<ProxyDaemon> daemon;
    switch (c.daemon) {
    case Daemon::Dante:
        daemon = ProxyDaemon::StartDante(kAlice, why);
        break;
    case Daemon::Microsocks:
        daemon = ProxyDaemon::StartMicrosocks(std::nullopt, why);
        break;
    case Daemon::MicrosocksWithLogin:
        daemon = ProxyDaemon::StartMicrosocks(kAlice, why);
        break;
    case Daemon::Tinyproxy:
        daemon = ProxyDaemon::StartTinyproxy(kAlice, why);
        break;
    }
    // A machine without the daemon skips the case and shows the reason, so a skipped row says
    // nothing about the socket code.
    if (!daemon)
        GTEST_SKIP() << "proxy daemon not available: " << why;

    EchoPeer peer;
    NameOnlySocket s;
    // No login is passed as an absent user, which is not the same as a user with an empty name.
    const std::optional<std::string> user =
        c.login ? std::optional<std::string>(c.login->user) : std::nullopt;
    const bool ok = s.ConnectWait(c.target, peer.Port(), c.kind, "127.0.0.1", daemon->Port(), user,
                                  c.login ? c.login->password : "", kWaitMs / 1000);
    ASSERT_EQ(ok, c.error == 0) << daemon->Log();
    EXPECT_EQ(s.GetProxyError(), c.error) << daemon->Log();
    // A refused handshake must already have let go of its socket, so there is nothing to detach
    // and the test ends here.
    if (!ok) {
        EXPECT_EQ(s.GetSocket(), -1);
        return;
    }
    // From here the Fd is the one to close the descriptor. It is destroyed before the peer, which
    // ends the echo loop and lets the peer's thread be joined without waiting out its time limit.
    Fd fd(s.Detach());
    ASSERT_GE(fd.Get(), 0);
    EXPECT_EQ(fcntl(fd.Get(), F_GETFL) & O_NONBLOCK, 0) << "handed over in blocking mode";
    ExpectGameTraffic(fd.Get(), peer);
}

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Daemons, RealProxy, testing::ValuesIn(kRealCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A scripted HTTP proxy that reads the request head and answers with the given bytes.
LoopbackPeer HttpProxy(std::string answer, std::promise<std::string>* request = nullptr)
{
    return LoopbackPeer([answer, request](int fd) {
        std::string head;
        char c;
        while (head.find("\r\n\r\n") == std::string::npos && recv(fd, &c, 1, 0) == 1)
            head += c;
        if (request)
            request->set_value(head);
        send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        Bytes rest;
        ReadExactly(fd, rest, 1); // hold the connection until the client is done
    });
}

// The reply and "Hello" leave in a single send, so both may lie in the receive buffer together.
// The handshake must stop reading right after the blank line: the test reads the bare descriptor
// afterwards, and a byte taken too many would be lost. The target address is never contacted, as
// the scripted proxy answers by itself.
TEST(CProxyConnectSocket, TunnelBytesArrivingWithTheReplyStayForTheConnection)
{
    LoopbackPeer proxy = HttpProxy("HTTP/1.1 200 Connection established\r\n\r\nHello");
    CProxyConnectSocket s;
    ASSERT_TRUE(s.ConnectWait("10.9.8.7", 21211, PROXY_KIND_HTTP, "127.0.0.1", proxy.Port(),
                              std::nullopt, "", 10));
    Fd fd(s.Detach());
    Bytes first;
    ASSERT_TRUE(ReadExactly(fd.Get(), first, 5));
    EXPECT_EQ(std::string(first.begin(), first.end()), "Hello");
}

TEST(CProxyConnectSocket, RefusalIsReportedAtOnceNotAtTheTimeOut)
{
    std::promise<std::string> request;
    // The answer is a status line without the blank line that ends a head, so the refusal has to
    // be judged from the status line alone.
    LoopbackPeer proxy = HttpProxy("HTTP/1.1 407 Proxy Authentication Required\r\n", &request);
    CProxyConnectSocket s;
    // The proxy keeps the connection open: only the state machine's report can end the wait.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.ConnectWait("10.9.8.7", 21211, PROXY_KIND_HTTP, "127.0.0.1", proxy.Port(), "bob",
                               "pw", kSlowTimeoutS));
    // Half of 60 seconds is a wide margin for a loopback answer, yet a wait that ran to its
    // time-out would miss it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(kSlowTimeoutS / 2));
    EXPECT_EQ(s.GetProxyError(), PROXY_FAIL_REPLY);
    EXPECT_EQ(s.GetSocket(), -1);
    // The login travels as the Base64 form of user, colon and password; these 6 bytes give 8
    // characters with no padding.
    EXPECT_NE(request.get_future().get().find("Proxy-Authorization: Basic Ym9iOnB3\r\n"),
              std::string::npos);
}

TEST(CProxyConnectSocket, UnreachableProxyFailsWithConnectError)
{
    int port;
    {
        // The peer exists only to obtain a port number that was free a moment ago. Its destructor
        // closes the listener, so the connection attempt is refused.
        LoopbackPeer closed([](int) {});
        port = closed.Port();
    } // nobody listens there any more
    CProxyConnectSocket s;
    EXPECT_FALSE(s.ConnectWait("127.0.0.1", 21211, PROXY_KIND_SOCKS5, "127.0.0.1", port,
                               std::nullopt, "", kSlowTimeoutS));
    EXPECT_EQ(s.GetProxyError(), PROXY_FAIL_CONNECT);
}

// A SOCKS4 request carries an IPv4 address, so a name has to be resolved on this side first.
// Expecting the resolve error and not the connect error shows that the name is judged before the
// outcome of reaching the proxy, for which no listener is set up. Clearing errno first proves that
// EINVAL comes from this call.
TEST(CProxyConnectSocket, Socks4CannotPassAnUnknownName)
{
    NameOnlySocket s;
    errno = 0;
    EXPECT_FALSE(s.ConnectWait(proxytest::kProxyOnlyName, 21211, PROXY_KIND_SOCKS4, "127.0.0.1",
                               1080, std::nullopt, "", kSlowTimeoutS));
    EXPECT_EQ(s.GetProxyError(), PROXY_FAIL_RESOLVE);
    EXPECT_EQ(errno, EINVAL);
}

TEST(CProxyConnectSocket, UnknownKindIsRefused)
{
    CProxyConnectSocket s;
    EXPECT_FALSE(
        s.ConnectWait("127.0.0.1", 21211, 5, "127.0.0.1", 1080, std::nullopt, "", kSlowTimeoutS));
}

// With the direct kind the proxy host and port are only placeholders; the socket goes straight to
// the peer and is ready without any handshake.
TEST(CProxyConnectSocket, DirectKindIsReadyOnceConnected)
{
    EchoPeer peer;
    CProxyConnectSocket s;
    ASSERT_TRUE(
        s.ConnectWait("127.0.0.1", peer.Port(), PROXY_KIND_DIRECT, "", 0, std::nullopt, "", 10));
    Fd fd(s.Detach());
    ExpectGameTraffic(fd.Get(), peer);
}

// After the hand-over the proxy object never touches the descriptor again, even when the
// number is reused at once by another file.
TEST(CProxyConnectSocket, HandOverLeavesExactlyOneOwner)
{
    EchoPeer peer;
    int fd;
    {
        CProxyConnectSocket s;
        ASSERT_TRUE(s.ConnectWait("127.0.0.1", peer.Port(), PROXY_KIND_DIRECT, "", 0, std::nullopt,
                                  "", 10));
        fd = s.Detach();
        // The second Detach must find nothing, and neither Close nor the destructor at the end of
        // the block may close the number already given away.
        EXPECT_EQ(s.Detach(), -1);
        s.Close();
    }
    // F_GETFD fails on a closed descriptor, which makes it a cheap test for whether the number is
    // still open. The Fd takes over only after this check.
    EXPECT_NE(fcntl(fd, F_GETFD), -1) << "the descriptor was closed behind the new owner";
    Fd owner(fd);
    ExpectGameTraffic(owner.Get(), peer);
}

TEST(CProxyConnectSocket, SendAndReceiveWaitWhileTheHandshakeRuns)
{
    std::atomic<bool> requestSeen{false};
    LoopbackPeer proxy([&](int fd) {
        // Without a login the SOCKS5 greeting is 3 bytes: version, method count and one method.
        Bytes greeting;
        requestSeen = ReadExactly(fd, greeting, 3);
        ReadExactly(fd, greeting, 1); // no answer: the handshake stays at its first reply
    });
    struct Probe : CProxyConnectSocket {
    } s;
    ASSERT_TRUE(s.Create());
    s.SetProxy(PROXY_KIND_SOCKS5, "127.0.0.1", proxy.Port());
    ASSERT_TRUE(s.Connect("127.0.0.1", 21211));
    // Pumps until the greeting has moved the handshake off its first step; a failure ends the loop
    // too, so it cannot spin on a dead socket.
    while (s.GetStep() == 0 && !s.HasFailed())
        s.PumpEvents(kWaitMs);
    EXPECT_EQ(s.GetStep(), 1);
    char byte = 0;
    errno = 0;
    // While the tunnel is not open, game data must neither go out among the handshake bytes nor be
    // read from them, so both calls ask the caller to try again later. Detach refuses for the same
    // reason.
    EXPECT_EQ(s.Send(&byte, 1), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_EQ(s.Receive(&byte, 1), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_EQ(s.Detach(), -1);
    // Closing the client side ends the peer's last read, so its thread can be joined without
    // waiting out the time limit.
    s.Close();
}

// The bind path, which the game does not use, against a real SOCKS daemon: the proxy listens,
// reports where, and hands over the connection that arrives there.
class BindSocket : public CProxySocket
{
public:
    void OnProxyFailed(int operation) override { failedOperation = operation; }
    void OnProxyListenReady(std::uint32_t address, std::uint16_t port) override
    {
        listenAddress = address;
        listenPort = port;
    }
    void OnAccept(int) override { accepted = true; }

    int failedOperation = PROXY_OP_NONE;
    std::uint32_t listenAddress = 0;
    std::uint16_t listenPort = 0;
    bool accepted = false;
};

TEST(CProxySocket, BindThroughDanteAcceptsTheIncomingPeer)
{
    std::string why;
    const auto daemon = ProxyDaemon::StartDante(kAlice, why);
    if (!daemon)
        GTEST_SKIP() << "proxy daemon not available: " << why;
    for (int kind : {PROXY_KIND_SOCKS4, PROXY_KIND_SOCKS5}) {
        SCOPED_TRACE(kind == PROXY_KIND_SOCKS4 ? "socks4" : "socks5");
        BindSocket s;
        ASSERT_TRUE(s.Create());
        s.SetProxy(kind, "127.0.0.1", daemon->Port());
        ASSERT_TRUE(s.ListenViaProxy(inet_addr("127.0.0.1")));
        while (s.listenPort == 0 && !s.HasFailed())
            ASSERT_TRUE(s.PumpEvents(kWaitMs));
        ASSERT_FALSE(s.HasFailed()) << s.GetProxyError() << daemon->Log();
        // SOCKS5 agrees on a login method before the bind request, so its step counter stands
        // further on than that of SOCKS4 at the same point.
        EXPECT_EQ(s.GetStep(), kind == PROXY_KIND_SOCKS4 ? 2 : 4);

        // The test plays the incoming peer itself and connects to the place the proxy reported. It
        // sends at once, before the bind has been accepted, so the text may arrive right behind
        // the proxy's second reply and must not be swallowed with it.
        Fd incoming(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = s.listenAddress;
        at.sin_port = htons(s.listenPort);
        ASSERT_EQ(connect(incoming.Get(), reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        ASSERT_TRUE(WriteAll(incoming.Get(), T("ping")));
        while (!s.accepted && !s.HasFailed())
            ASSERT_TRUE(s.PumpEvents(kWaitMs));
        ASSERT_TRUE(s.accepted) << s.GetProxyError() << daemon->Log();

        struct Accepted : BindSocket {
        } conn;
        // Accept hands the proxy connection itself to conn, since the tunnel runs over the same
        // TCP connection as the bind request. The listening object is therefore left with no
        // socket.
        ASSERT_TRUE(s.Accept(conn));
        EXPECT_EQ(s.GetSocket(), -1);
        Fd fd(conn.Detach());
        Bytes got;
        ASSERT_TRUE(ReadExactly(fd.Get(), got, 4));
        EXPECT_EQ(got, T("ping"));
    }
}

// The daily log tells why a proxy failed, and never with the login.
TEST(CProxyConnectSocket, FailuresAreLoggedWithoutTheLogin)
{
    TempDir dir;
    plat::SetProgramDir(dir.Path());
    OxtLogInit("Proxy", 0);
    {
        LoopbackPeer http = HttpProxy("HTTP/1.1 407 Proxy Authentication Required\r\n");
        CProxyConnectSocket s;
        EXPECT_FALSE(s.ConnectWait("10.9.8.7", 21211, PROXY_KIND_HTTP, "127.0.0.1", http.Port(),
                                   "bob", "pw-secret", kSlowTimeoutS));
    }
    {
        // Plays a SOCKS5 proxy that asks for a login and refuses it. The client's greeting is 4
        // bytes because it offers two methods, and {5, 2} picks the one with user and password.
        // The login follows as a version byte, a length and 3 letters, then a length and 9
        // letters. A second answer byte other than 0 means refusal.
        LoopbackPeer socks([](int fd) {
            Bytes in;
            if (ReadExactly(fd, in, 4) && WriteAll(fd, {5, 2}) && ReadExactly(fd, in, 1 + 1 + 3) &&
                ReadExactly(fd, in, 1 + 9))
                WriteAll(fd, {1, 1});
            ReadExactly(fd, in, 1);
        });
        CProxyConnectSocket s;
        EXPECT_FALSE(s.ConnectWait("10.9.8.7", 21211, PROXY_KIND_SOCKS5, "127.0.0.1", socks.Port(),
                                   "bob", "pw-secret", kSlowTimeoutS));
        EXPECT_EQ(s.GetProxyError(), PROXY_FAIL_LOGIN_REFUSED);
    }
    // The sockets and peers are gone by now, since each lived in its own block, and the log is
    // closed before its files are read.
    OxtLogClose();
    plat::SetProgramDir("");
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        log += dir.Read(entry.path().filename().string());
    EXPECT_NE(log.find("error 2"), std::string::npos) << log;
    EXPECT_NE(log.find("error 5"), std::string::npos) << log;
    // The Base64 form is searched without its padding, so it is found whether or not the log would
    // hold the closing equals signs.
    for (const char* secret : {"pw-secret", "Ym0dPmN3SSChS7MbeW", "bob"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in " << log;
}

} // namespace
