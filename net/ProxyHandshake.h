#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Proxy kinds as the hall's [PROXY] Sock key stores them.
constexpr int PROXY_KIND_DIRECT = 0;
constexpr int PROXY_KIND_SOCKS4 = 1;
constexpr int PROXY_KIND_SOCKS4A = 2;
constexpr int PROXY_KIND_SOCKS5 = 3;
constexpr int PROXY_KIND_HTTP = 4;

constexpr int PROXY_OP_NONE = 0;
constexpr int PROXY_OP_CONNECT = 1;
constexpr int PROXY_OP_LISTEN = 2;

// Failure codes of a proxy operation (0 = none).
constexpr int PROXY_FAIL_CONNECT = 1;       // the TCP connect to the proxy could not be started
constexpr int PROXY_FAIL_REPLY = 2;         // a request could not be built or sent, or a bad reply
constexpr int PROXY_FAIL_SOCKS_VERSION = 3; // SOCKS5 method reply not version 5, or method 0xFF
constexpr int PROXY_FAIL_AUTH_METHOD = 4;   // SOCKS5 chose a method other than 0, 2 or 0xFF
constexpr int PROXY_FAIL_LOGIN_REFUSED = 5; // SOCKS5 login refused
constexpr int PROXY_FAIL_NO_LOGIN = 6;      // SOCKS5 asks for a login and none is set
constexpr int PROXY_FAIL_RESOLVE = 7;       // name unknown locally and SOCKS4 cannot pass one

namespace net
{

struct ProxyLogin {
    std::string user;
    std::string password;
};

// Where the proxy is asked to connect (or, for a bind, whom to expect). The address is IPv4 in
// network order, 0 when only the name is known; the port is in host order.
struct ProxyTarget {
    std::string name;
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

enum class ProxyStatus {
    Reading,     // more reply bytes are needed; send TakeOutput() first if it holds a request
    Open,        // connect done: every later byte belongs to the tunnel
    ListenReady, // bind: the proxy listens at ListenAddress():ListenPort(); a second reply follows
    Accepted,    // bind: the expected peer has connected through the proxy
    Failed,      // Error() tells why; nothing more is sent
};

struct ProxyProgress {
    ProxyStatus status;
    std::size_t consumed; // bytes of the input taken by the handshake
};

// The client side of one SOCKS4, SOCKS4A, SOCKS5 or HTTP CONNECT handshake, without any I/O.
// Replies may arrive split anywhere: Feed takes what it needs and reports how much, and reading no
// more than Wanted() bytes from a socket never takes a byte that belongs to the tunnel.
//
// Steps: 0 before Start, 1 first reply (SOCKS4 reply, SOCKS5 method reply, HTTP status), 2 the
// SOCKS4 bind's second reply or the SOCKS5 login reply, 3 the SOCKS5 request reply, 4 the SOCKS5
// bind's second reply.
class ProxyHandshake
{
public:
    ProxyHandshake(int kind, int operation, ProxyTarget target, std::optional<ProxyLogin> login);

    // Builds the first request into TakeOutput(). False (error 2) when it cannot be built: a
    // name that is empty, longer than 255 bytes or holds controls or spaces is never sent.
    bool Start();
    ProxyProgress Feed(std::span<const std::uint8_t> bytes);
    // The request(s) to send now; empty when none is due.
    std::vector<std::uint8_t> TakeOutput();

    std::size_t Wanted() const;
    int Step() const { return m_step; }
    int Error() const { return m_error; }
    std::uint32_t ListenAddress() const { return m_listenAddress; }
    std::uint16_t ListenPort() const { return m_listenPort; }

private:
    ProxyStatus OnReplyComplete();
    ProxyStatus OnSocks4Reply();
    ProxyStatus OnSocks5Method();
    ProxyStatus OnSocks5Login();
    ProxyStatus OnSocks5Reply();
    ProxyStatus OnHttpByte();
    ProxyStatus Fail(int code);
    ProxyStatus ListenReady(std::uint32_t address, std::uint16_t port, int nextStep,
                            std::size_t nextReply);
    ProxyStatus Finished();
    bool StartFailed();
    void ExpectReply(std::size_t length);
    ProxyStatus QueueSocks5Request();

    int m_kind;
    int m_operation;
    ProxyTarget m_target;
    std::optional<ProxyLogin> m_login;
    int m_step = 0;
    int m_error = 0;
    bool m_finished = false;
    std::vector<std::uint8_t> m_reply; // bytes of the current reply so far
    std::size_t m_wanted = 0;          // length of the current reply, as far as known
    bool m_statusChecked = false;      // HTTP: the status line has passed its check
    std::vector<std::uint8_t> m_out;
    std::uint32_t m_listenAddress = 0;
    std::uint16_t m_listenPort = 0;
};

} // namespace net
