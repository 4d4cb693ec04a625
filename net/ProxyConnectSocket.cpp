/*
 * Turns the event-driven proxy socket into one blocking call. It picks the proxy settings, creates
 * the socket, starts the connect and then pumps events until the socket is ready, has failed or
 * the time is up. The settings come first, so an unknown kind returns before a socket is created.
 */
#include "net/ProxyConnectSocket.h"

#include <chrono>

#include "net/OxtLog.h"

BOOL CProxyConnectSocket::ConnectWait(const std::string& host, int port, int kind,
                                      const std::string& proxyHost, int proxyPort,
                                      const std::optional<std::string>& user,
                                      const std::string& password, int timeoutSeconds)
{
    switch (kind) {
    case PROXY_KIND_DIRECT:
        SetNoProxy();
        break;
    case PROXY_KIND_SOCKS4:
    case PROXY_KIND_SOCKS4A:
        SetProxy(kind, proxyHost, proxyPort);
        break;
    case PROXY_KIND_SOCKS5:
    case PROXY_KIND_HTTP:
        if (user)
            SetProxy(kind, proxyHost, proxyPort, *user, password);
        else
            SetProxy(kind, proxyHost, proxyPort);
        break;
    default:
        return FALSE;
    }
    if (!Create())
        return FALSE;
    if (!Connect(host, port)) {
        Close();
        return FALSE;
    }
    // The state machine reports the outcome itself; only silence runs into the time-out.
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once on a clock that never jumps, so each round waits only for what is
    // left: 3 s into a 10 s limit, the next pump gets 7000 ms.
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    while (!IsReady() && !HasFailed()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !PumpEvents(static_cast<int>(left)))
            break;
    }
    // Asked again after the loop, so a tunnel that opened during the last pump still counts.
    if (IsReady())
        return TRUE;
    if (!HasFailed())
        OxtLogWrite("proxy %s:%d (kind %d): no tunnel within %d s", proxyHost.c_str(), proxyPort,
                    kind, timeoutSeconds);
    Close();
    return FALSE;
}
