// The standin-server program: its options, and one run as a child process on a free port.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/GameConnection.h"
#include "net/OxtUtil.h"
#include "platform/core/Random.h"
#include "standins/server/ServerOptionsParse.h"
#include "tests/framework/TestGameHost.h"
#include "tests/platform/core/TempDir.h"

extern char** environ;

namespace
{

TEST(ServerCommandLine, Options)
{
    std::string error;
    auto line = srv::ParseCommandLine({"--port", "0", "--version", "5.3", "--protect-password",
                                       "42", "--room-options", "16388", "--tables", "2"},
                                      error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->port, 0);
    EXPECT_EQ(line->options.versionMajor, 5);
    EXPECT_EQ(line->options.versionMinor, 3);
    EXPECT_EQ(line->options.protectPassword, 42);
    EXPECT_EQ(line->options.roomOptions, 16388);
    EXPECT_EQ(line->options.tables, 2);
    line = srv::ParseCommandLine({}, error);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->port, 21211);
    EXPECT_FALSE(line->options.protectPassword);

    const std::vector<std::vector<std::string>> refused = {
        {"--port", "70000"},     {"--port"},        {"--version", "4"},
        {"--version", "4.x"},    {"--tables", "0"}, {"--silver", "-1"},
        {"--listen", "0.0.0.0"}, {"--port", "12a"}, {"--protect-password", "-5"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args[0]);
        EXPECT_FALSE(srv::ParseCommandLine(args, error));
        EXPECT_FALSE(error.empty());
    }
}

// Ends the child however the test leaves.
struct Child {
    pid_t pid = -1;
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // SIGTERM, then its exit status; -1 when it did not exit normally.
    int Stop()
    {
        ::kill(pid, SIGTERM);
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, 0);
        pid = -1;
        return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Reads the child's first line within 10 s.
std::string FirstLine(int fd)
{
    std::string line;
    char ch = 0;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 10000) == 1 && ::read(fd, &ch, 1) == 1 && ch != '\n')
        line += ch;
    return line;
}

TEST(ServerProgram, ListensOnLoopbackAndServesTheVersionCheck)
{
    TempDir dir;
    // Keys of this run's own, handed to the program through its settings file.
    plat::Key128 key{}, hallKey{};
    plat::FillRandom(key);
    plat::FillRandom(hallKey);
    std::string keyHex, hallKeyHex;
    BytesToHex(key, keyHex);
    BytesToHex(hallKey, hallKeyHex);
    const std::string settings = dir.File("deployment.ini");
    dir.Write("deployment.ini", "ConnectionKey=" + keyHex + "\nHallKey=" + hallKeyHex + "\n");
    ASSERT_EQ(::chmod(settings.c_str(), 0600), 0);

    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("RUVO_SETTINGS=", 0) != 0)
            env.emplace_back(*e);
    }
    env.push_back("RUVO_SETTINGS=" + settings);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = STANDIN_SERVER;
    std::vector<std::string> args = {program, "--port", "0", "--version", "4.1"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Child child;
    ASSERT_EQ(posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()),
              0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    const std::string line = FirstLine(out[0]);
    ::close(out[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const int port = std::stoi(line.substr(prefix.size()));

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

    EXPECT_EQ(child.Stop(), 0);
}

} // namespace
