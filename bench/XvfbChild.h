#pragma once

#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace benchx
{

// An Xvfb of its own: -displayfd lets the server pick a free display number and say it once it
// accepts clients, so parallel runs never race for one. Ended with its owner.
class XvfbChild
{
public:
    explicit XvfbChild(const std::string& screen = "1024x768x24")
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        std::string fd = std::to_string(ready[1]);
        std::string program = "Xvfb", displayfd = "-displayfd", screenFlag = "-screen",
                    screenNo = "0", size = screen, nolisten = "-nolisten", tcp = "tcp";
        char* argv[] = {program.data(),    displayfd.data(), fd.data(),
                        screenFlag.data(), screenNo.data(),  size.data(),
                        nolisten.data(),   tcp.data(),       nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The write end stays open in the child only; -displayfd names it by number.
        posix_spawn_file_actions_adddup2(&actions, ready[1], ready[1]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (::posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        std::string number;
        char ch = 0;
        pollfd p{ready[0], POLLIN, 0};
        while (m_pid > 0 && ::poll(&p, 1, 10000) == 1 && ::read(ready[0], &ch, 1) == 1 &&
               ch != '\n')
            number += ch;
        ::close(ready[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~XvfbChild()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    XvfbChild(const XvfbChild&) = delete;
    XvfbChild& operator=(const XvfbChild&) = delete;

    // ":N" once the server accepts clients; empty when it did not start.
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace benchx
