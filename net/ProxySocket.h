#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/ProxyHandshake.h"
#include "platform/core/WinTypes.h"

struct sockaddr_in;

// A non-blocking TCP socket that can reach its target through a SOCKS4, SOCKS4A, SOCKS5 or HTTP
// CONNECT proxy and then behaves like a directly connected socket. The handshake itself is the
// byte-level net::ProxyHandshake; this class drives it from the socket's readiness, which
// PumpEvents waits for and turns into the On* notifications.
//
// Errors of the socket calls are left in errno (EWOULDBLOCK while a handshake runs, EINVAL for a
// name that cannot be used); GetProxyError() holds the PROXY_FAIL_* code of the last failure.
class CProxySocket
{
public:
    CProxySocket();
    virtual ~CProxySocket();
    CProxySocket(const CProxySocket&) = delete;
    CProxySocket& operator=(const CProxySocket&) = delete;

    // A new non-blocking stream socket on any local port (closing any earlier one).
    BOOL Create();
    // Takes ownership of a connected or listening descriptor and makes it non-blocking.
    BOOL Attach(int fd);
    // Hands the descriptor over, blocking again, and forgets it: the caller owns it from now on
    // and Close no longer touches it. -1 while a handshake runs or when there is none.
    [[nodiscard]] int Detach();
    int GetSocket() const { return m_fd; }

    void SetNoProxy();
    void SetProxy(int kind, const std::string& host, int port);
    void SetProxy(int kind, const std::string& host, int port, const std::string& user,
                  const std::string& password);

    int GetProxyError() const { return m_lastError; }
    int GetOperation() const { return m_operation; }
    int GetStep() const;
    // The target is reachable: directly connected, or the proxy reported the tunnel open.
    bool IsReady() const { return m_ready; }
    // The last connect failed: the TCP connect (to the proxy or the target) or the handshake.
    bool HasFailed() const { return m_failed; }

    virtual void Close();
    virtual int Receive(void* buffer, int length);
    virtual int Send(const void* buffer, int length);
    virtual BOOL ConnectAddr(const sockaddr_in& address);
    virtual BOOL Connect(const std::string& host, int port);
    virtual BOOL Accept(CProxySocket& connected);
    virtual BOOL ListenViaProxy(std::uint32_t address);
    virtual BOOL Listen();
    virtual void OnProxyFailed(int operation) = 0;
    // The address (network order) and port at which the proxy listens for the bind.
    virtual void OnProxyListenReady(std::uint32_t address, std::uint16_t port) = 0;

    // Waits at most timeoutMs for the socket and runs the notifications that are due. False when
    // there is no socket to wait for.
    bool PumpEvents(int timeoutMs);

protected:
    virtual void OnConnect(int error);
    virtual void OnReceive(int error);
    virtual void OnSend(int error);
    virtual void OnAccept(int error);
    // Finds an IPv4 address (network order) for a name on this machine; false when there is none.
    virtual bool ResolveLocally(const std::string& host, std::uint32_t& address);

private:
    bool StartProxyConnect(int operation);
    bool SendRequest();
    void FailOperation(int code);
    void ResetReceive();
    void ClearOperation();

    int m_fd = -1;
    bool m_connecting = false;  // a TCP connect is in progress
    bool m_listening = false;   // Listen() was called on a plain socket
    bool m_sendBlocked = false; // a Send hit EWOULDBLOCK: OnSend follows when writable
    bool m_ready = false;
    bool m_failed = false;
    int m_operation = PROXY_OP_NONE;
    int m_lastError = 0;
    net::ProxyTarget m_target;
    std::optional<net::ProxyHandshake> m_handshake;
    int m_kind = PROXY_KIND_DIRECT;
    std::string m_proxyHost;
    int m_proxyPort = 0;
    std::optional<net::ProxyLogin> m_login;
};
