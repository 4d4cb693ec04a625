// The standin-server program: its options, and one run as a child process on a free port.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "framework/GameConnection.h"
#include "platform/core/Random.h"
#include "standins/server/ServerOptionsParse.h"
#include "tests/framework/TestGameHost.h"
#include "tests/standins/server/ServerChild.h"

namespace
{

TEST(ServerCommandLine, Options)
{
    std::string error;
    auto line =
        srv::ParseCommandLine({"--port", "0", "--version", "5.3", "--protect-password", "42",
                               "--room-options", "16388", "--tables", "2", "--stake", "3"},
                              error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->port, 0);
    EXPECT_EQ(line->options.versionMajor, 5);
    EXPECT_EQ(line->options.versionMinor, 3);
    EXPECT_EQ(line->options.protectPassword, 42);
    EXPECT_EQ(line->options.roomOptions, 16388);
    EXPECT_EQ(line->game.roomOptions, 16388);
    EXPECT_EQ(line->game.stake, 3);
    EXPECT_EQ(line->options.tables, 2);
    EXPECT_TRUE(line->dealLog.empty());
    line = srv::ParseCommandLine({"--deal-log", "/run/deals.log"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->dealLog, "/run/deals.log");
    line = srv::ParseCommandLine({}, error);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->port, 21211);
    EXPECT_FALSE(line->options.protectPassword);
    EXPECT_EQ(line->game.stake, 1);

    const std::vector<std::vector<std::string>> refused = {
        {"--port", "70000"},     {"--port"},        {"--version", "4"},
        {"--version", "4.x"},    {"--tables", "0"}, {"--silver", "-1"},
        {"--listen", "0.0.0.0"}, {"--port", "12a"}, {"--protect-password", "-5"},
        {"--deal-log", ""},      {"--deal-log"},    {"--stake", "0"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args[0]);
        EXPECT_FALSE(srv::ParseCommandLine(args, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ServerProgram, RefusesToStartWithADealLogItCannotWrite)
{
    TempDir dir;
    // Nothing creates the folder "missing" inside the temporary directory, so the log's path
    // cannot be opened for writing.
    srvtest::ServerChild server(plat::Key128{}, {"--deal-log", dir.File("missing/deals.log")});
    EXPECT_EQ(server.Port(), 0) << server.FirstOutput();
    EXPECT_EQ(server.Stop(), 1);
}

TEST(ServerProgram, HelpPrintsTheUsageAndEnds)
{
    srvtest::ServerChild server(plat::Key128{}, {"--help"});
    EXPECT_EQ(server.FirstOutput(), "usage: standin-server [options]");
    EXPECT_EQ(server.Port(), 0);
    EXPECT_EQ(server.Wait(), 0);
}

TEST(ServerProgram, ListensOnLoopbackAndServesTheVersionCheck)
{
    // A connection key of this run's own, handed to the program through its settings file.
    plat::Key128 key{};
    // Client and server must hold the same key, so these bytes go both to the child and to
    // client.Init below.
    plat::FillRandom(key);
    srvtest::ServerChild server(key, {"--version", "4.1"});
    const int port = server.Port();
    // Port 0 marks a child that did not start listening, so the test ends here and shows its
    // output.
    ASSERT_NE(port, 0) << server.FirstOutput();

    TestGameHost host;
    CGameConnection client;
    client.SetApp(&host);
    ASSERT_TRUE(client.Init(key));
    int why = 0;
    ASSERT_TRUE(client.Connect("", "127.0.0.1", port, why));
    std::string text;
    int major = 0;
    int minor = 0;
    EXPECT_TRUE(client.CheckVersion(text, major, minor)) << text;
    EXPECT_TRUE(client.EnterGame(text)) << text;
    client.Close();

    // An orderly stop ends with status 0, unlike the 1 of the refused start above.
    EXPECT_EQ(server.Stop(), 0);
}

// "Max open files  <soft>  <hard>  files" of /proc/<pid>/limits.
std::pair<std::string, std::string> OpenFileLimits(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Max open files", 0) == 0) {
            std::istringstream fields(line.substr(14));
            std::string soft, hard;
            fields >> soft >> hard;
            return {soft, hard};
        }
    }
    return {};
}

TEST(ServerProgram, RaisesItsDescriptorLimitToTheHardOne)
{
    rlimit ours{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &ours), 0);
    if (ours.rlim_max <= 64)
        GTEST_SKIP() << "the hard limit leaves nothing to raise";
    // The child inherits a low soft limit; ours is restored at once.
    rlimit low = ours;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    srvtest::ServerChild server(plat::Key128{}, {});
    ::setrlimit(RLIMIT_NOFILE, &ours);
    ASSERT_NE(server.Port(), 0) << server.FirstOutput();
    const auto [soft, hard] = OpenFileLimits(server.Pid());
    EXPECT_FALSE(hard.empty());
    EXPECT_EQ(soft, hard);
}

} // namespace
