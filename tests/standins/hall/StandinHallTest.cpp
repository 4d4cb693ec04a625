#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/core/TempDir.h"

extern char** environ;

namespace
{

struct HallRun {
    std::string output;
    int status = -1;
};

std::vector<std::string> WithClient(const TempDir& dir, std::vector<std::string> extra)
{
    std::vector<std::string> args = {"--client",       HALL_TEST_CHILD, "--hall-dir",
                                     dir.File("hall"), "--system-dir",  dir.File("system")};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Runs the stand-in hall to its end and takes all it and its client printed.
HallRun RunHall(const TempDir& dir, const std::vector<std::string>& hallArgs)
{
    ::setenv("RUVO_SETTINGS", dir.File("deployment.ini").c_str(), 1);
    ::setenv("HALL_SYSTEM_DIR", dir.File("system").c_str(), 1);
    std::vector<std::string> args = {STANDIN_HALL};
    args.insert(args.end(), hallArgs.begin(), hallArgs.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    HallRun run;
    if (::pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, STANDIN_HALL, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    if (spawned == 0)
        ::waitpid(pid, &run.status, 0);
    ::unsetenv("RUVO_SETTINGS");
    ::unsetenv("HALL_SYSTEM_DIR");
    return run;
}

TEST(StandinHall, StartsAClientThatReceivesTheRoomData)
{
    TempDir dir;
    const HallRun run =
        RunHall(dir, WithClient(dir, {"--user", "1001", "--table", "3", "--chair", "2", "--game",
                                      "9", "--room", "12", "--caption", "练习"}));
    SCOPED_TRACE(run.output);
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    const std::string hallDir = dir.File("hall") + "/";
    for (const std::string& line : std::vector<std::string>{
             "gamewnd window=81 table=3",
             "child: roomdata accepted chair=2 seated=4 hall=" + hallDir,
             "sign window=82 token=1",
             "child: sign length=32",
             "openurl window=81 user=1001 game=9 room=12 value=1 text=/security/calculate.html",
             "exit kind=2 window=81 user=1001 table=3 chair=2 major=0 lookon=0 dropped=0 game=9 "
             "minor=0",
             "client gone",
             "client exit=0",
         })
        EXPECT_NE(run.output.find(line + "\n"), std::string::npos) << line;
}

TEST(StandinHall, LookerOnIsDescribedAmongTheOthers)
{
    TempDir dir;
    const HallRun run =
        RunHall(dir, WithClient(dir, {"--user", "1001", "--chair", "1", "--lookon", "1"}));
    SCOPED_TRACE(run.output);
    EXPECT_NE(run.output.find("child: roomdata accepted chair=1 seated=4"), std::string::npos);
    EXPECT_NE(run.output.find("client exit=0"), std::string::npos);

    // Started without arguments, as a client without a command line starts the hall, it repeats
    // the last run.
    const HallRun again = RunHall(dir, {});
    SCOPED_TRACE(again.output);
    EXPECT_NE(again.output.find("child: roomdata accepted chair=1 seated=4"), std::string::npos);
    EXPECT_NE(again.output.find("client exit=0"), std::string::npos);
}

TEST(StandinHall, RefusesToRunWithoutAClient)
{
    TempDir dir;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(STANDIN_HALL, STANDIN_HALL, "--user", "1", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

} // namespace
