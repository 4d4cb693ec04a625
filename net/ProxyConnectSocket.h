#pragma once

#include <optional>
#include <string>

#include "net/ProxySocket.h"

// The blocking connect of the game connection: connects directly or through the proxy and waits
// until the tunnel is open, the proxy has refused, or the time-out has passed. The connected
// descriptor then goes to the transport connection with Detach().
class CProxyConnectSocket : public CProxySocket
{
public:
    // kind 0 connects directly; 1 and 2 never send a login; 3 and 4 send one whenever a user is
    // given, even an empty one. Returns as soon as the outcome is known; on failure the socket is
    // closed and GetProxyError() tells why (0 for a time-out or a failed direct connect).
    BOOL ConnectWait(const std::string& host, int port, int kind, const std::string& proxyHost,
                     int proxyPort, const std::optional<std::string>& user,
                     const std::string& password, int timeoutSeconds);

    void OnProxyFailed(int) override {}
    void OnProxyListenReady(std::uint32_t, std::uint16_t) override {}
};
