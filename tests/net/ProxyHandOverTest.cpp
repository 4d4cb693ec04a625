#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>

#include "net/OxtSocket.h"
#include "net/ProxyConnectSocket.h"
#include "tests/net/OxtTestPeer.h"
#include "tests/net/ProxyDaemon.h"

namespace
{

using proxytest::ProxyDaemon;

constexpr char kGreeting[] = "Hello! Diva Roreror.";

// The game connection's road through a proxy: the tunnel is made, the descriptor moves to the
// transport connection, and a request gets its reply from the server behind the proxy.
TEST(ProxyHandOver, RequestThroughTheTunnelAfterAttach)
{
    std::string why;
    const auto daemon = ProxyDaemon::StartMicrosocks(std::nullopt, why);
    if (!daemon)
        GTEST_SKIP() << "proxy daemon not available: " << why;

    oxttest::Listener listener;
    oxttest::ServingPeer server(listener, [](COxtSocket& s, const oxttest::Notify& n) {
        if (n.info.replyExpected)
            s.Reply(static_cast<std::int32_t>(n.info.messageId),
                    oxttest::MakeMessage(10, oxttest::BodyOf(n.message)));
    });

    CProxyConnectSocket proxy;
    ASSERT_TRUE(proxy.ConnectWait("127.0.0.1", listener.Port(), PROXY_KIND_SOCKS5, "127.0.0.1",
                                  daemon->Port(), std::nullopt, "", 10));
    const int fd = proxy.Detach();
    ASSERT_GE(fd, 0);

    plat::EnsureMessageQueue();
    auto connection = oxttest::GameSocket();
    const auto* hello = reinterpret_cast<const std::uint8_t*>(kGreeting);
    ASSERT_TRUE(connection->Attach(fd, 0, GetCurrentThreadId(), OXT_MODE_HELLO,
                                   {hello, sizeof kGreeting}, 10000, nullptr, 0));
    ASSERT_TRUE(server.Attached());

    OxtDeliveryInfo send;
    send.replyExpected = 1;
    OxtMessage reply;
    int timedOut = -1;
    const std::vector<std::uint8_t> body{1, 2, 3, 4};
    ASSERT_TRUE(
        connection->Request(send, oxttest::MakeMessage(201130, body), &reply, &timedOut, 5000));
    EXPECT_EQ(reply.head.Number(), 10u);
    EXPECT_EQ(oxttest::BodyOf(reply), body);

    // Both owners close; only the connection may close the descriptor.
    proxy.Close();
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    connection->Close();
}

} // namespace
