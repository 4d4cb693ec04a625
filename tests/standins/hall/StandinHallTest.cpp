#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/core/TempDir.h"

extern char** environ;

namespace
{

struct HallRun {
    std::string output;
    // Raw waitpid status, to be taken apart with WIFEXITED and WEXITSTATUS. It is -1 when no hall
    // was reaped, and WIFEXITED is false for that value.
    int status = -1;
};

std::vector<std::string> WithClient(const TempDir& dir, std::vector<std::string> extra)
{
    // The fixed options come first and the test's own after them, so a test can give an option a
    // second time.
    std::vector<std::string> args = {"--client",       HALL_TEST_CHILD, "--hall-dir",
                                     dir.File("hall"), "--system-dir",  dir.File("system")};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The stand-in hall started with its standard output on a pipe.
class HallProcess
{
public:
    // The hall gets `environ` as it stands at the spawn, so both variables are set before it and
    // can be removed right after.
    HallProcess(const TempDir& dir, const std::vector<std::string>& hallArgs)
    {
        ::setenv("RUVO_SETTINGS", dir.File("deployment.ini").c_str(), 1);
        ::setenv("HALL_SYSTEM_DIR", dir.File("system").c_str(), 1);
        std::vector<std::string> args = {STANDIN_HALL};
        args.insert(args.end(), hallArgs.begin(), hallArgs.end());
        // These pointers lead into the strings of `args`, which must not change or go away before
        // the spawn. The closing null marks the end of the list.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) == 0) {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // Only standard output goes to the pipe; standard error stays that of the test.
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
            posix_spawn_file_actions_addclose(&actions, out[0]);
            if (::posix_spawn(&m_pid, STANDIN_HALL, &actions, nullptr, argv.data(), environ) != 0)
                m_pid = -1;
            // The spawn is done with the actions. The write end has to go as well: a copy left
            // open here would keep ReadUntil from ever seeing the end of the output.
            posix_spawn_file_actions_destroy(&actions);
            ::close(out[1]);
            m_out = out[0];
        }
        ::unsetenv("RUVO_SETTINGS");
        ::unsetenv("HALL_SYSTEM_DIR");
    }
    ~HallProcess()
    {
        if (m_out >= 0)
            ::close(m_out);
        // Reached with a live pid only when Wait has not reaped the hall, as when an assertion
        // left the test early. SIGKILL cannot be ignored, so the waitpid after it does not hang on
        // a stubborn hall.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // A copy would close the same descriptor and kill the same pid a second time.
    HallProcess(const HallProcess&) = delete;
    HallProcess& operator=(const HallProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    const std::string& Output() const { return m_output; }

    // Reads until the output holds the text or ends (every writer gone); false after 20 s.
    bool ReadUntil(const std::string& text = {})
    {
        char buffer[4096];
        // The text gathered so far is searched before more is read, so a line that came in with an
        // earlier call is found at once.
        while (text.empty() || m_output.find(text) == std::string::npos) {
            pollfd p{m_out, POLLIN, 0};
            // The 20 s start anew with each poll: they limit the silence between two pieces of
            // output, not the whole call.
            if (m_out < 0 || ::poll(&p, 1, 20000) != 1)
                return false;
            const ssize_t n = ::read(m_out, buffer, sizeof buffer);
            // The end of the output is what an empty `text` waits for. With a text it means that
            // the text can no longer come.
            if (n <= 0)
                return text.empty();
            m_output.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    int Wait()
    {
        int status = -1;
        // Once reaped, the pid may be given to another process, so it is forgotten here and the
        // destructor sends no signal to it.
        if (m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid)
            m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_output;
};

// Runs the stand-in hall to its end and takes all it and its client printed.
HallRun RunHall(const TempDir& dir, const std::vector<std::string>& hallArgs)
{
    HallProcess hall(dir, hallArgs);
    HallRun run;
    // Wait has no time limit, so the pipe is emptied first; a hall stuck on a full pipe would
    // never exit.
    hall.ReadUntil();
    run.output = hall.Output();
    run.status = hall.Wait();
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
    // The window numbers are the test child's, printed in decimal: 0x51 is 81 and 0x52 is 82. Each
    // line is sought with its line break, so "table=3" is not satisfied by "table=30".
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
    // Both runs use this directory. The second gets no options, only the environment variables
    // that HallProcess sets from it.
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
    // Started without HallProcess, as the exit status is all that counts here. One option is
    // given, so this is not the start without arguments that repeats a last run.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(STANDIN_HALL, STANDIN_HALL, "--user", "1", static_cast<char*>(nullptr));
        // Reached only when the exec fails. _Exit keeps the forked copy from going on with the
        // tests, and 127 cannot be taken for the expected 2.
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(StandinHall, HelpPrintsTheUsageAndStartsNothing)
{
    TempDir dir;
    const HallRun run = RunHall(dir, WithClient(dir, {"--help"}));
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(run.output.rfind("usage: standin-hall --client PATH", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("--player CHAIR:USER"), std::string::npos);
    EXPECT_EQ(run.output.find("started pid="), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("system/hmlq.ini")));
}

TEST(StandinHall, RefusesBadArgumentsBeforeWritingAnything)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // 70000 is above the highest port, 65535. /dev/null exists but cannot be executed, and chairs
    // count from 0, so 4 is a fifth one.
    const Case cases[] = {
        {"port not a number", {"--port", "abc"}},
        {"port with a tail", {"--port", "21211x"}},
        {"port out of range", {"--port", "70000"}},
        {"table not a number", {"--table", "one"}},
        {"client missing", {"--client", "/nonexistent/ruvo"}},
        {"client not a program", {"--client", "/dev/null"}},
        {"script missing", {"--script", "/nonexistent/script.txt"}},
        {"player without a chair", {"--player", "1001"}},
        {"player at a fifth chair", {"--player", "4:1001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so files left by one case cannot fail the next.
        TempDir dir;
        // A later --client overrides the test child.
        const HallRun run = RunHall(dir, WithClient(dir, c.args));
        ASSERT_TRUE(WIFEXITED(run.status));
        EXPECT_EQ(WEXITSTATUS(run.status), 2);
        EXPECT_FALSE(std::filesystem::exists(dir.File("hall")));
        EXPECT_FALSE(std::filesystem::exists(dir.File("system/hmlq.ini")));
    }
}

TEST(StandinHall, EndsItsClientWhenTold)
{
    struct Case {
        const char* name;
        const char* client;
        // A death by signal shows as 128 plus the signal's number: 143 for SIGTERM (15), 137 for
        // SIGKILL (9).
        const char* exitLine;
    };
    // The second client ignores SIGTERM and must be killed after the grace time.
    const Case cases[] = {
        {"client ends on SIGTERM", "#!/bin/sh\necho client ready\nexec sleep 600\n",
         "client exit=143"},
        {"client ignores SIGTERM", "#!/bin/sh\ntrap '' TERM\necho client ready\nexec sleep 600\n",
         "client exit=137"},
    };
    for (const Case& c : cases) {
        for (const int signal : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(testing::Message() << c.name << ", signal " << signal);
            TempDir dir;
            // Both scripts end in exec, so sleep keeps the pid of the shell, and a SIGTERM ignored
            // by the shell stays ignored in sleep.
            dir.Write("client.sh", c.client);
            ASSERT_EQ(::chmod(dir.File("client.sh").c_str(), 0700), 0);
            HallProcess hall(dir, WithClient(dir, {"--client", dir.File("client.sh")}));
            // Either line may come first.
            ASSERT_TRUE(hall.ReadUntil("started pid=") && hall.ReadUntil("client ready"));
            // A reference to the growing buffer, so the checks at the end also see what is read
            // after the signal.
            const std::string& out = hall.Output();
            const pid_t client =
                std::atoi(out.c_str() + out.find("started pid=") + std::strlen("started pid="));
            ASSERT_GT(client, 0);
            ::kill(hall.Pid(), signal);
            // The output ends only when every writer is gone, the client included.
            const bool ended = hall.ReadUntil();
            const int status = hall.Wait();
            // Signal 0 delivers nothing and only asks whether the pid exists. A leftover client is
            // killed before the first ASSERT, which could leave the test and the client running
            // for its 600 s.
            const bool clientLeft = ::kill(client, 0) == 0;
            if (clientLeft)
                ::kill(client, SIGKILL);
            ASSERT_TRUE(ended) << out;
            EXPECT_FALSE(clientLeft);
            EXPECT_TRUE(WIFEXITED(status)) << out;
            EXPECT_NE(out.find(c.exitLine), std::string::npos) << out;
        }
    }
}

} // namespace
