// The client reaches the stand-in server through real proxy daemons, as the hall's PROXY settings
// tell it to.
#include <string>

#include <gtest/gtest.h>

#include "framework/GameConnection.h"
#include "standins/server/StandinServer.h"
#include "tests/framework/TestGameHost.h"
#include "tests/net/OxtTestPeer.h"
#include "tests/net/ProxyDaemon.h"
#include "tests/platform/core/TempDir.h"

namespace
{

plat::Key128 TestKey()
{
    // Zeroed first, so bytes that kKey does not fill are 0; kKey must not be longer than a Key128,
    // as the copy has no bound of its own.
    plat::Key128 key{};
    std::copy(oxttest::kKey.begin(), oxttest::kKey.end(), key.begin());
    return key;
}

// One kind of proxy: sock goes into the settings file as Sock, and start launches the matching
// daemon with the login, or returns null and puts the reason in why.
struct ProxyCase {
    const char* name;
    int sock;
    std::unique_ptr<proxytest::ProxyDaemon> (*start)(const proxytest::Login&, std::string&);
};

class ThroughProxy : public testing::TestWithParam<ProxyCase>
{
};

TEST_P(ThroughProxy, ConnectsAndChecksTheVersion)
{
    const ProxyCase& c = GetParam();
    const proxytest::Login login{"player", "s3cret"};
    std::string why;
    auto daemon = c.start(login, why);
    // A daemon that cannot be started skips the case instead of failing it.
    if (!daemon)
        GTEST_SKIP() << why;

    srv::StandinServer server({}, TestKey());
    ASSERT_TRUE(server.Start(0));
    TempDir dir;
    // Written only now because Port is known once the daemon runs.
    dir.Write("DedeVere.ini",
              "[PROXY]\nNeed=1\nHost=127.0.0.1\nPort=" + std::to_string(daemon->Port()) +
                  "\nSock=" + std::to_string(c.sock) + "\nUser=" + login.user +
                  "\npwd=" + login.password + "\n");
    TestGameHost host;
    CGameConnection client;
    client.SetApp(&host);
    client.ReadProxySettings(dir.File("DedeVere.ini"));
    ASSERT_TRUE(client.Init(TestKey()));
    int connectWhy = 0;
    ASSERT_TRUE(client.Connect("", "127.0.0.1", server.Port(), connectWhy)) << daemon->Log();
    EXPECT_EQ(connectWhy, 0);
    std::string text;
    int major = 0;
    int minor = 0;
    // This needs an answer from the server, so it shows that the proxy carries data both ways
    // after the connection opens.
    EXPECT_TRUE(client.CheckVersion(text, major, minor)) << text;
    client.Close();

    // A wrong password is the proxy's refusal: why names the proxy.
    dir.Write("DedeVere.ini",
              "[PROXY]\nNeed=1\nHost=127.0.0.1\nPort=" + std::to_string(daemon->Port()) +
                  "\nSock=" + std::to_string(c.sock) + "\nUser=" + login.user + "\npwd=wrong\n");
    // Read again so that the second Connect uses the wrong password.
    client.ReadProxySettings(dir.File("DedeVere.ini"));
    EXPECT_FALSE(client.Connect("", "127.0.0.1", server.Port(), connectWhy));
    // The first Connect left 0 here, so the 1 comes from this refusal.
    EXPECT_EQ(connectWhy, 1);
    server.Stop();
}

std::unique_ptr<proxytest::ProxyDaemon> StartSocks5(const proxytest::Login& login, std::string& why)
{
    return proxytest::ProxyDaemon::StartMicrosocks(login, why);
}

// Sock 3 goes with SOCKS5 and 4 with HTTP. The name ends the test's name, as in
// ConnectsAndChecksTheVersion/Socks5, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    CGameConnection, ThroughProxy,
    testing::Values(ProxyCase{"Socks5", 3, StartSocks5},
                    ProxyCase{"Http", 4, proxytest::ProxyDaemon::StartTinyproxy}),
    [](const testing::TestParamInfo<ProxyCase>& info) { return info.param.name; });

} // namespace
