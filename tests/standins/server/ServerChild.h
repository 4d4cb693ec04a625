#pragma once

#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "net/OxtUtil.h"
#include "platform/core/Random.h"
#include "tests/platform/core/TempDir.h"

extern char** environ;

namespace srvtest
{

// The standin-server program (STANDIN_SERVER) as a child process on a free port, reading a
// settings file with the connection key it is given and a hall key made for the run. It is killed
// however its owner leaves, unless Stop ended it first.
class ServerChild
{
public:
    ServerChild(const plat::Key128& key, std::vector<std::string> options)
    {
        plat::Key128 hallKey{};
        plat::FillRandom(hallKey);
        std::string keyHex, hallHex;
        BytesToHex(key, keyHex);
        BytesToHex(hallKey, hallHex);
        const std::string settings = m_dir.File("deployment.ini");
        m_dir.Write("deployment.ini", "ConnectionKey=" + keyHex + "\nHallKey=" + hallHex + "\n");
        if (::chmod(settings.c_str(), 0600) != 0)
            return;

        // Our settings file replaces any the environment names.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            if (std::string(*e).rfind("RUVO_SETTINGS=", 0) != 0)
                env.emplace_back(*e);
        }
        env.push_back("RUVO_SETTINGS=" + settings);
        std::vector<std::string> args = {STANDIN_SERVER, "--port", "0"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> envp, argv;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (::posix_spawn(&m_pid, STANDIN_SERVER, &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_firstLine = FirstLine(out[0]);
        ::close(out[0]);
        const std::string prefix = "listening on 127.0.0.1:";
        if (m_firstLine.rfind(prefix, 0) == 0)
            m_port = std::stoi(m_firstLine.substr(prefix.size()));
    }
    ~ServerChild()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ServerChild(const ServerChild&) = delete;
    ServerChild& operator=(const ServerChild&) = delete;

    // The port it listens on; 0 when it did not start.
    int Port() const { return m_port; }
    pid_t Pid() const { return m_pid; }
    // What it printed first (the listening line when it started).
    const std::string& FirstOutput() const { return m_firstLine; }
    // SIGTERM, then its exit status; -1 when it did not exit normally.
    int Stop()
    {
        if (m_pid <= 0)
            return -1;
        ::kill(m_pid, SIGTERM);
        return Wait();
    }
    // Its exit status once it ends by itself; -1 when it did not exit normally or was still
    // running after 10 s (it is killed then).
    int Wait()
    {
        if (m_pid <= 0)
            return -1;
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
        pollfd p{pidfd, POLLIN, 0};
        const bool ended = pidfd >= 0 && ::poll(&p, 1, 10000) == 1;
        if (pidfd >= 0)
            ::close(pidfd);
        if (!ended)
            ::kill(m_pid, SIGKILL);
        int status = 0;
        const pid_t reaped = ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return ended && reaped > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // The child's first line, waiting at most 10 s for it.
    static std::string FirstLine(int fd)
    {
        std::string line;
        char ch = 0;
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 10000) == 1 && ::read(fd, &ch, 1) == 1 && ch != '\n')
            line += ch;
        return line;
    }

    TempDir m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_firstLine;
};

} // namespace srvtest
